# SPDX-License-Identifier: MIT
# The kinematics against Orocos KDL (Debian: liborocos-kdl-dev, which brings Eigen).
include(${PROJECT_SOURCE_DIR}/cmake/kdl.cmake)
add_executable(kdl_test kdl_test.cpp)
target_link_libraries(kdl_test PRIVATE kinematics PkgConfig::KDL GTest::gtest_main)
add_test(NAME kdl COMMAND kdl_test)
set_tests_properties(kdl PROPERTIES LABELS pure)
