# SPDX-License-Identifier: MIT
# The status lines as text (overlaytext), no display needed.
add_executable(overlaytext_test ${CMAKE_CURRENT_LIST_DIR}/overlaytext_test.cpp)
target_link_libraries(overlaytext_test PRIVATE overlaytext GTest::gtest_main)
add_test(NAME overlaytext COMMAND overlaytext_test)
set_tests_properties(overlaytext PROPERTIES LABELS pure)
