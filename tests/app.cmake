# SPDX-License-Identifier: MIT
# The application shell. app_pure: the key, light and help-text rules on a Viewer record, no
# display. app_gl: the callbacks in a real freeglut window on a private X server. app_e2e_*: the
# program itself driven with X events.
find_package(X11 REQUIRED)

add_executable(app_test ${CMAKE_CURRENT_SOURCE_DIR}/app_test.cpp)   # own main: GLUT needs argv
target_link_libraries(app_test PRIVATE app GTest::gtest X11::X11)
add_test(NAME app_pure COMMAND app_test --gtest_filter=-AppGl.*)
add_test(NAME app_gl COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh $<TARGET_FILE:app_test>
                             --gtest_filter=AppGl.*)
set_tests_properties(app_pure PROPERTIES LABELS pure)
set_tests_properties(app_gl PROPERTIES LABELS gl TIMEOUT 120)

# Sends WM_DELETE_WINDOW to a window, as a window manager's close button does.
add_executable(wm_delete ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wm_delete.cpp)
target_link_libraries(wm_delete PRIVATE X11::X11)

foreach(script start keys help close)
  add_test(NAME app_e2e_${script}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh bash
                   ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.sh $<TARGET_FILE:kvo_visu>
                   $<TARGET_FILE:wm_delete>)
  set_tests_properties(app_e2e_${script} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()

# The README's picture, remade from the current program and compared pixel for pixel.
add_test(NAME app_e2e_picture
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/picture.sh $<TARGET_FILE:kvo_visu>)
set_tests_properties(app_e2e_picture PROPERTIES LABELS e2e TIMEOUT 120)

# The package's icons, remade from the current program by scripts/icon.sh and compared.
add_test(NAME app_e2e_icons
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/icons.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:kvo_visu>)
set_tests_properties(app_e2e_icons PROPERTIES LABELS e2e TIMEOUT 120)
