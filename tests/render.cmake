# SPDX-License-Identifier: MIT
# The render module against real GL: a freeglut window on a private X server.
add_executable(render_test ${CMAKE_CURRENT_SOURCE_DIR}/render_test.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/glcapture.cpp)
target_link_libraries(render_test PRIVATE render GTest::gtest)
add_test(NAME render
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh $<TARGET_FILE:render_test>)
set_tests_properties(render PROPERTIES LABELS gl TIMEOUT 300)
