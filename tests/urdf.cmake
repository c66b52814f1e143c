# SPDX-License-Identifier: MIT
# kvo_pose --urdf against urdfdom, its check_urdf and KDL's URDF parser (Debian: liburdfdom-dev,
# liburdfdom-tools, libkdl-parser-dev). kdl_parser's pkg-config file names ROS packages Debian
# does not ship, so its header and library are found directly; the library brings urdfdom and
# tinyxml with it.
include(${PROJECT_SOURCE_DIR}/cmake/kdl.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(URDFDOM REQUIRED IMPORTED_TARGET urdfdom)
find_path(KDL_PARSER_INCLUDE_DIR kdl_parser/kdl_parser.hpp REQUIRED)
find_library(KDL_PARSER_LIBRARY kdl_parser REQUIRED)

add_executable(urdf_test ${CMAKE_CURRENT_LIST_DIR}/urdf_test.cpp)
target_include_directories(urdf_test PRIVATE ${KDL_PARSER_INCLUDE_DIR})
target_link_libraries(urdf_test PRIVATE posecli kinematics ${KDL_PARSER_LIBRARY}
                                        PkgConfig::URDFDOM PkgConfig::KDL GTest::gtest_main)
add_test(NAME urdf COMMAND urdf_test)
set_tests_properties(urdf PROPERTIES LABELS pure)

find_program(CHECK_URDF check_urdf REQUIRED)
add_test(NAME urdf_check
         COMMAND sh -c "\"$1\" --urdf > arm.urdf && \"$2\" arm.urdf" sh $<TARGET_FILE:kvo_pose>
                 ${CHECK_URDF}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME urdf_check_scaled
         COMMAND sh -c "\"$1\" --urdf --scale 0.3 > arm-0.3.urdf && \"$2\" arm-0.3.urdf" sh
                 $<TARGET_FILE:kvo_pose> ${CHECK_URDF}
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(urdf_check urdf_check_scaled PROPERTIES LABELS pure)
