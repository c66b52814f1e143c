# SPDX-License-Identifier: MIT
# The key names: kvo_pose's table against the viewer's key rules, and the texts that list them
# (the key card, kvo_pose --help, docs/kvo_pose.md, the help window) against the table. No display.
add_executable(keynames_test ${CMAKE_CURRENT_LIST_DIR}/keynames_test.cpp)
target_link_libraries(keynames_test PRIVATE posecli app testproc GTest::gtest_main)
target_compile_definitions(keynames_test PRIVATE KVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME keynames COMMAND keynames_test)
set_tests_properties(keynames PROPERTIES LABELS pure)
