# SPDX-License-Identifier: MIT
# kvo_pose against the viewer's rules and Orocos KDL, its refusals, its links (no GL), and the
# Debian package. pose_package_build makes the .deb with CPack (it installs the whole build);
# pose_package (package_test) reads it with dpkg-deb.
include(${PROJECT_SOURCE_DIR}/cmake/kdl.cmake)

add_executable(pose_test ${CMAKE_CURRENT_LIST_DIR}/pose_test.cpp)
target_link_libraries(pose_test PRIVATE posecli PkgConfig::KDL testproc GTest::gtest_main)
target_compile_definitions(pose_test PRIVATE KVO_POSE="$<TARGET_FILE:kvo_pose>"
                                             KVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KVO_VERSION="${PROJECT_VERSION}")
add_dependencies(pose_test kvo_pose)
# The manual page help2man makes (cmake/install.cmake), whose synopsis and description PoseMan reads.
find_program(KVO_HELP2MAN help2man)
if(KVO_HELP2MAN)
  target_compile_definitions(pose_test PRIVATE KVO_POSE_MAN="${PROJECT_BINARY_DIR}/packaging/kvo_pose.1")
  add_dependencies(pose_test kvo_package_files)
endif()

set(kvo_package_dir ${PROJECT_BINARY_DIR}/package-test)
add_executable(package_test ${CMAKE_CURRENT_LIST_DIR}/package_test.cpp)
target_link_libraries(package_test PRIVATE testproc GTest::gtest_main)
target_compile_definitions(package_test PRIVATE KVO_POSE="$<TARGET_FILE:kvo_pose>"
                                                KVO_PACKAGE_DIR="${kvo_package_dir}")
add_dependencies(package_test kvo_pose)
# With the Python module: where the package holds it, the interpreter it is for, and the module the
# build made, whose answers the installed one must give.
if(TARGET kvo)
  target_compile_definitions(package_test PRIVATE
      KVO_PYTHON="${Python3_EXECUTABLE}" KVO_PYTHON_DIR="${KVO_PYTHON_INSTALL_DIR}"
      KVO_PYTHON_FILE="$<TARGET_FILE_NAME:kvo>" KVO_PYTHON_BUILT="$<TARGET_FILE_DIR:kvo>")
  add_dependencies(package_test kvo)
endif()

add_test(NAME pose COMMAND pose_test)
# The replay's allocations, counted by tests/heap_count (reliability.cmake), where this build has
# the counter.
if(TARGET heapcount)
  add_executable(pose_heap_test ${CMAKE_CURRENT_LIST_DIR}/pose_heap_test.cpp)
  target_include_directories(pose_heap_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(pose_heap_test PRIVATE heapcount posecli GTest::gtest_main ${CMAKE_DL_LIBS})
  add_test(NAME pose_heap COMMAND pose_heap_test)
  set_tests_properties(pose_heap PROPERTIES LABELS "heap;pure")
endif()
add_test(NAME pose_package_build
         COMMAND sh -c "rm -rf \"$1\" && \"$2\" -G DEB -B \"$1\"" sh ${kvo_package_dir}
                 ${CMAKE_CPACK_COMMAND}
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
add_test(NAME pose_package COMMAND package_test)
set_tests_properties(pose_package_build PROPERTIES FIXTURES_SETUP kvo_deb TIMEOUT 300)
set_tests_properties(pose_package PROPERTIES FIXTURES_REQUIRED kvo_deb)
set_tests_properties(pose pose_package_build pose_package PROPERTIES LABELS pure)
# lintian, the desktop entry, the manual pages, the copyright file and the one version. Not in a
# sanitized build: its binaries lack the hardening flags lintian looks for, and it is never shipped.
if(NOT KVO_SANITIZE)
  add_test(NAME package_lint COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package.sh ${kvo_package_dir}
                                     ${PROJECT_SOURCE_DIR})
  set_tests_properties(package_lint PROPERTIES FIXTURES_REQUIRED kvo_deb LABELS pure)
endif()

# The pictures of docs/singularities.md are those the script makes from the current viewer.
add_test(NAME pose_e2e_pictures
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/doc_pictures.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:kvo_shot> $<TARGET_FILE:kvo_pose> $<TARGET_FILE:picdiff>
                 singularity-shots.sh singularity-wrist singularity-elbow singularity-shoulder
                 singularity-wrist-drawn singularity-elbow-drawn singularity-shoulder-drawn)
set_tests_properties(pose_e2e_pictures PROPERTIES LABELS shot TIMEOUT 120)
# The picture of docs/kvo_pose.md's --solutions, likewise.
add_test(NAME pose_e2e_solutions_picture
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/doc_pictures.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:kvo_shot> $<TARGET_FILE:kvo_pose> $<TARGET_FILE:picdiff>
                 solutions-shots.sh solutions-start)
set_tests_properties(pose_e2e_solutions_picture PROPERTIES LABELS shot TIMEOUT 120)
