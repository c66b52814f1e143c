# SPDX-License-Identifier: MIT
# The kinematics against Orocos KDL (Debian: liborocos-kdl-dev, which brings Eigen).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::KDL)
  pkg_check_modules(KDL REQUIRED IMPORTED_TARGET GLOBAL orocos-kdl)
endif()
add_executable(kdl_test kdl_test.cpp)
target_link_libraries(kdl_test PRIVATE kinematics PkgConfig::KDL GTest::gtest_main)
add_test(NAME kdl COMMAND kdl_test)
set_tests_properties(kdl PROPERTIES LABELS pure)
