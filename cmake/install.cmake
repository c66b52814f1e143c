# SPDX-License-Identifier: MIT
# Install rules and the Debian package. `cmake --install BUILD` puts the three programs in bin/,
# the Python module kvo where the interpreter imports it from (lib/python3/dist-packages/ under
# /usr), their manual pages in share/man/man1/, the desktop entry in share/applications/, the
# icon in share/icons/hicolor/ and the documents, copyright file and changelog in
# share/doc/kvo-visu/;
# `cpack -G DEB` in the build directory makes a .deb of the same files. Included at the end of
# the top CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(KVO_PACKAGE kvo-visu)   # Debian package names take no underscore
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KVO_PACKAGE})
set(kvo_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(kvo_generated ${PROJECT_BINARY_DIR}/packaging)

# The release date is the one of the changelog's latest entry: the manual pages carry it, so that
# two builds of one release make the same files. dpkg-parsechangelog comes with dpkg-dev, which
# build-essential brings.
execute_process(COMMAND dpkg-parsechangelog -l ${kvo_packaging}/changelog -S Timestamp
                OUTPUT_VARIABLE kvo_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE kvo_parsed ERROR_QUIET)
if(NOT kvo_parsed EQUAL 0 OR NOT kvo_release_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "Cannot read the release date of packaging/changelog (dpkg-dev missing?)")
endif()
set(kvo_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${kvo_release_epoch})
string(TIMESTAMP KVO_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${kvo_saved_epoch}")

# kvo_gzip(OUT IN): OUT is IN compressed as Debian wants it: best compression, and no name or
# time stamp in the header, so the bytes depend on the content alone.
function(kvo_gzip out in)
  add_custom_command(OUTPUT ${out} COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${in} ${out}
                     DEPENDS ${in} VERBATIM)
endfunction()

# Manual pages. kvo_visu(1) is written by hand; kvo_pose(1) is made by help2man from the
# program's own --help and --version, with the sections --help does not hold in
# packaging/man/kvo_pose.h2m, so the page follows the options as they are added. help2man makes
# every heading of --help but "Options:" a subsection; the exit statuses get a section of their
# own. Without help2man the build goes on without that page (the tests require it).
configure_file(${kvo_packaging}/man/kvo_visu.1.in ${kvo_generated}/kvo_visu.1 @ONLY)
set(kvo_man_pages ${kvo_generated}/kvo_visu.1)
find_program(KVO_HELP2MAN help2man)
if(KVO_HELP2MAN)
  # PROGRAM(1) from PROGRAM --help and packaging/man/PROGRAM.h2m, WHAT its NAME line.
  function(kvo_man_page program what)
    add_custom_command(
      OUTPUT ${kvo_generated}/${program}.1
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${kvo_release_epoch} LC_ALL=C.UTF-8
              sh -c "\"$1\" --no-info --section=1 --name=\"$2\" --include=\"$3\" --output=\"$5\" \"$4\" && sed -i 's/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/' \"$5\""
              sh ${KVO_HELP2MAN} "${what}" ${kvo_packaging}/man/${program}.h2m
              $<TARGET_FILE:${program}> ${kvo_generated}/${program}.1
      DEPENDS ${program} ${kvo_packaging}/man/${program}.h2m VERBATIM)
    set(kvo_man_pages ${kvo_man_pages} ${kvo_generated}/${program}.1 PARENT_SCOPE)
  endfunction()
  kvo_man_page(kvo_pose "explains a pose of the KVO_Visu robot arm, without a display")
  kvo_man_page(kvo_shot "pictures of the KVO_Visu robot arm, without a display")
else()
  message(STATUS "help2man not found: kvo_pose(1) and kvo_shot(1) are not made (Debian package "
                 "help2man)")
endif()

set(kvo_compressed ${kvo_generated}/changelog.gz)
kvo_gzip(${kvo_generated}/changelog.gz ${kvo_packaging}/changelog)
foreach(page ${kvo_man_pages})
  kvo_gzip(${page}.gz ${page})
  list(APPEND kvo_compressed ${page}.gz)
endforeach()
add_custom_target(kvo_package_files ALL DEPENDS ${kvo_compressed})

# A stripping install (--strip, and CPack's) also drops the compiler's version notes from the
# installed binary at path (under the prefix), as Debian's own packaging tools do.
function(kvo_strip_notes path)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()

foreach(program kvo_visu kvo_pose kvo_shot)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  kvo_strip_notes(${CMAKE_INSTALL_BINDIR}/${program})
endforeach()
# The Python module, where the interpreter imports it from under the prefix given at install time
# (kvo_python_install_dir: see cmake/python.cmake).
if(TARGET kvo)
  kvo_python_install_dir(kvo_python_dir)
  install(TARGETS kvo LIBRARY DESTINATION ${kvo_python_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/python/kvo.pyi DESTINATION ${kvo_python_dir})
  # kvo.view's page, when the browser build made it (python/CMakeLists.txt copies it beside the
  # module in the build tree): in share/kvo-visu/, which the module finds from its own folder. Its
  # name is a page's, which lintian takes for documentation: the override says it is not.
  set(kvo_page ${PROJECT_BINARY_DIR}/python/kvo_visu.html)
  set(kvo_override ${kvo_generated}/lintian-override)
  file(WRITE ${kvo_override} "${KVO_PACKAGE}: package-contains-documentation-outside-usr-share-doc "
                             "[usr/${CMAKE_INSTALL_DATAROOTDIR}/kvo-visu/kvo_visu.html]\n")
  install(CODE "
    if(EXISTS \"${kvo_page}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/kvo-visu\"
           TYPE FILE FILES \"${kvo_page}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides\"
           TYPE FILE RENAME ${KVO_PACKAGE} FILES \"${kvo_override}\")
    endif()")
  kvo_strip_notes(${kvo_python_dir}/$<TARGET_FILE_NAME:kvo>)
  # kvo.picture's and kvo.movie's drawing, which the module loads from its own folder.
  install(TARGETS _kvo_shot LIBRARY DESTINATION ${kvo_python_dir})
  kvo_strip_notes(${kvo_python_dir}/$<TARGET_FILE_NAME:_kvo_shot>)
endif()
foreach(page ${kvo_man_pages})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${kvo_packaging}/kvo_visu.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size 48 128 256)
  install(FILES ${kvo_packaging}/icons/kvo_visu-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME kvo_visu.png)
endforeach()

# The documents and the pictures they show, laid out as in the source tree so that the README's
# links to docs/NAME still hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${kvo_packaging}/copyright
              ${kvo_generated}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB kvo_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${kvo_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_NAME ${KVO_PACKAGE})
# A role at a reserved domain: the package names no person, and .invalid never routes mail. A
# distribution sets its own with -DKVO_MAINTAINER="Name <address>".
set(KVO_MAINTAINER "KVO_Visu maintainers <maintainers@kvo-visu.invalid>"
    CACHE STRING "Maintainer field of the package: a name and an address in angle brackets")
set(CPACK_PACKAGE_CONTACT ${KVO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "viewer for a six-joint robot arm, with a command-line pose explainer")
# One line per line of the control file; CPack indents them.
set(CPACK_PACKAGE_DESCRIPTION
    "kvo_visu draws a six-joint robot arm with a two-finger gripper in an OpenGL
window. The arm moves joint by joint from the keyboard, or by Cartesian jogs
of the tool solved with an iterative Jacobian inverse; a status overlay shows
the tool pose, the solver's result and the joint values.

kvo_pose explains a pose with the same kinematics, without a display: tool
pose, Jacobian, singular values, distance to the singular configurations, the
twelve jogs, and the viewer's overlay after a sequence of keys.

kvo_shot writes the viewer's frames as PNG pictures and GIF animations without
a display (Mesa's EGL), pixel for pixel what the window shows.

The Python 3 module kvo gives the same arm to NumPy users: forward kinematics
and Jacobian, the inverse solver, the jog, kvo_pose's records as dicts, and
the viewer's pictures as arrays.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The run-time dependencies come from the programs themselves (dpkg-shlibdeps, from dpkg-dev):
# freeglut, GLU and GL for the viewer, EGL, libpng and giflib for kvo_shot, the C and C++
# libraries for all. EGL's Mesa driver is loaded by EGL, not linked: it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl-mesa0")
# The Python module loads only into the Python version it is built for, and returns NumPy arrays
# made through NumPy's C interface: it needs a NumPy of the binary interface of the headers it is
# built with, which Debian's python3-numpy provides as python3-numpy-abiN (what dh_numpy3 adds).
# CPack adds the libraries dpkg-shlibdeps finds to these.
if(TARGET kvo)
  math(EXPR kvo_python_next "${Python3_VERSION_MINOR} + 1")
  file(STRINGS "${Python3_NumPy_INCLUDE_DIRS}/numpy/_numpyconfig.h" kvo_numpy_abi
       REGEX "#define NPY_ABI_VERSION 0x[0-9a-fA-F]+")
  string(REGEX REPLACE ".*(0x[0-9a-fA-F]+).*" "\\1" kvo_numpy_abi "${kvo_numpy_abi}")
  math(EXPR kvo_numpy_abi "${kvo_numpy_abi} - 0x1000000")   # NumPy's C_ABI_VERSION - 0x1000000
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "${CPACK_DEBIAN_PACKAGE_DEPENDS}, python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${kvo_python_next}), python3-numpy, python3-numpy-abi${kvo_numpy_abi}")
endif()
include(CPack)
