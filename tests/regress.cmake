# SPDX-License-Identifier: MIT
# Regressions found by the fuzz targets (fuzz/), and their seed corpora; no display needed.
add_executable(regress_test ${CMAKE_CURRENT_LIST_DIR}/regress_test.cpp)
target_link_libraries(regress_test PRIVATE kinematics GTest::gtest_main)
add_test(NAME regress COMMAND regress_test)
set_tests_properties(regress PROPERTIES LABELS pure)

# The fuzz targets' seed corpora (fuzz/corpus/TARGET/), each input once through its target under a
# plain main: every property a target checks holds for its seeds in this build as well, whatever
# the compiler, and without the time a fuzzing run takes.
set(kvo_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
include(${kvo_fuzz_dir}/targets.cmake)
foreach(target ${kvo_fuzz_targets})
  add_executable(${target}_replay ${kvo_fuzz_dir}/${target}.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay.cpp)
  target_include_directories(${target}_replay PRIVATE ${kvo_fuzz_dir})
  target_link_libraries(${target}_replay PRIVATE ${kvo_fuzz_libs_${target}})
  add_test(NAME ${target}_seeds COMMAND ${target}_replay ${kvo_fuzz_dir}/corpus/${target})
  set_tests_properties(${target}_seeds PROPERTIES LABELS pure)
endforeach()
