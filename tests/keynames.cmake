# SPDX-License-Identifier: MIT
# The keys: the viewer's key table against the viewer's key rules, and the texts that list keys
# (the key card, kvo_pose --help, docs/kvo_pose.md, the manual page, the Python docstrings, the
# help window, the X tests' keysyms) against the table. No display: X's keysym names need none.
find_package(X11 REQUIRED)
add_executable(keynames_test ${CMAKE_CURRENT_LIST_DIR}/keynames_test.cpp
                             ${PROJECT_SOURCE_DIR}/python/docs.cpp)
target_link_libraries(keynames_test PRIVATE posecli testproc GTest::gtest_main X11::X11)
target_compile_definitions(keynames_test PRIVATE KVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME keynames COMMAND keynames_test)
set_tests_properties(keynames PROPERTIES LABELS pure)
