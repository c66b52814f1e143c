# SPDX-License-Identifier: MIT
# Numeric core: geom3, dense and the SVD (on the arm's Jacobians too), no display needed.
add_executable(numeric_test ${CMAKE_CURRENT_LIST_DIR}/numeric_test.cpp)
target_link_libraries(numeric_test PRIVATE numeric kinematics GTest::gtest_main)
add_test(NAME numeric COMMAND numeric_test)
set_tests_properties(numeric PROPERTIES LABELS pure)
