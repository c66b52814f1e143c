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

# The picture comparison, picdiff: a differing pixel counts only where no neighbour in the other
# picture explains it, within a limit measured by app_gl_picture_tolerance (the same scene through
# other GL calls and other triangles, and three faults). The README's picture is remade from the
# current program (by kvo_shot, which shot_e2e_window holds to the window) and compared with it.
add_executable(picdiff ${CMAKE_CURRENT_SOURCE_DIR}/picdiff.cpp)
add_executable(picture_variants ${CMAKE_CURRENT_SOURCE_DIR}/picture_variants.cpp)
target_link_libraries(picture_variants PRIVATE app ${CMAKE_DL_LIBS})
set_target_properties(picture_variants PROPERTIES ENABLE_EXPORTS ON)   # its glBegin for GLU too
add_test(NAME app_gl_picture_tolerance
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh bash
                 ${CMAKE_CURRENT_SOURCE_DIR}/picture_tolerance.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:picture_variants> $<TARGET_FILE:picdiff>)
set_tests_properties(app_gl_picture_tolerance PROPERTIES LABELS gl TIMEOUT 120)
add_test(NAME app_e2e_picture
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/picture.sh $<TARGET_FILE:kvo_shot>
                 $<TARGET_FILE:picdiff>)
set_tests_properties(app_e2e_picture PROPERTIES LABELS shot TIMEOUT 120)

# The package's icons, remade from the current program (kvo_shot) by scripts/icon.sh and compared.
add_test(NAME app_e2e_icons
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/icons.sh ${PROJECT_SOURCE_DIR}
                 $<TARGET_FILE:kvo_shot> $<TARGET_FILE:picdiff>)
set_tests_properties(app_e2e_icons PROPERTIES LABELS shot TIMEOUT 120)
