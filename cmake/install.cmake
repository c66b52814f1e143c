# SPDX-License-Identifier: MIT
# Install rules and the Debian package. `cmake --install BUILD` puts the two programs in bin/, the
# desktop entry in share/applications/ and the documents in share/doc/kvo-visu/; `cpack -G DEB`
# in the build directory makes a .deb of the same files. Included at the end of the top
# CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(KVO_PACKAGE kvo-visu)   # Debian package names take no underscore
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KVO_PACKAGE})

foreach(program kvo_visu kvo_pose)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kvo_visu.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)

# The documents and the pictures they show, laid out as in the source tree so that the README's
# links to docs/NAME still hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB kvo_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${kvo_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.1.0)
endif()
set(CPACK_PACKAGE_NAME ${KVO_PACKAGE})
set(CPACK_PACKAGE_CONTACT "KVO_Visu maintainers" CACHE STRING "Maintainer field of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "viewer for a six-joint robot arm, with a command-line pose explainer")
set(CPACK_PACKAGE_DESCRIPTION
    "kvo_visu draws a six-joint robot arm with a two-finger gripper in an OpenGL window and moves it joint by joint or by Cartesian jogs solved with an iterative Jacobian inverse. kvo_pose explains a pose with the same kinematics: tool pose, Jacobian, singular values, nearby singular configurations, and the viewer's overlay after a key sequence.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The run-time dependencies come from the programs themselves (dpkg-shlibdeps, from dpkg-dev):
# freeglut, GLU and GL for the viewer, the C and C++ libraries for both.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
