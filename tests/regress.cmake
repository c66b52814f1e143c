# SPDX-License-Identifier: MIT
# Regressions found by the fuzz targets (fuzz/), no display needed.
add_executable(regress_test ${CMAKE_CURRENT_LIST_DIR}/regress_test.cpp)
target_link_libraries(regress_test PRIVATE kinematics GTest::gtest_main)
add_test(NAME regress COMMAND regress_test)
set_tests_properties(regress PROPERTIES LABELS pure)
