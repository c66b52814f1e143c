# SPDX-License-Identifier: MIT
# Kinematics (with the fatal limits of the numeric solver), no display needed.
add_executable(kinematics_test ${CMAKE_CURRENT_LIST_DIR}/kinematics_test.cpp)
target_link_libraries(kinematics_test PRIVATE kinematics GTest::gtest_main)
add_test(NAME kinematics COMMAND kinematics_test)
set_tests_properties(kinematics PROPERTIES LABELS pure)

# No heap use after start-up: its own binary, as it replaces the process's allocator (not in the
# sanitized build, whose allocator belongs to AddressSanitizer).
if(NOT KVO_SANITIZE)
  add_executable(alloc_test ${CMAKE_CURRENT_LIST_DIR}/alloc_test.cpp)
  target_link_libraries(alloc_test PRIVATE kinematics GTest::gtest_main)
  add_test(NAME alloc COMMAND alloc_test)
  set_tests_properties(alloc PROPERTIES LABELS pure)
endif()

# The closed-form inverse, every branch of random and singular targets.
add_executable(closedform_test ${CMAKE_CURRENT_LIST_DIR}/closedform_test.cpp)
target_link_libraries(closedform_test PRIVATE kinematics GTest::gtest_main)
add_test(NAME closedform COMMAND closedform_test)
set_tests_properties(closedform PROPERTIES LABELS pure)

# The module's many-lane kernel against kinForward, on every instruction set.
add_executable(batch_test ${CMAKE_CURRENT_LIST_DIR}/batch_test.cpp)
target_link_libraries(batch_test PRIVATE batch GTest::gtest_main)
add_test(NAME batch COMMAND batch_test)
set_tests_properties(batch PROPERTIES LABELS pure)
