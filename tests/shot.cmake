# SPDX-License-Identifier: MIT
# kvo_shot. shot_e2e_window: its pictures against the window kvo_visu shows under Xvfb after the
# same keys, pixel for pixel. shot_faults: its refusals, failures and outputs, with no display
# (Mesa's EGL only).
add_test(NAME shot_e2e_window
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh bash
                 ${CMAKE_CURRENT_SOURCE_DIR}/shot/window.sh $<TARGET_FILE:kvo_visu>
                 $<TARGET_FILE:kvo_shot>)
set_tests_properties(shot_e2e_window PROPERTIES LABELS "e2e;shot" TIMEOUT 240)
add_test(NAME shot_faults COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/shot/faults.sh
                                  $<TARGET_FILE:kvo_shot> $<TARGET_FILE:kvo_pose>)
set_tests_properties(shot_faults PROPERTIES LABELS shot TIMEOUT 120)
# The README's kvo_shot command writes, in the current folder, the picture the README shows.
add_test(NAME shot_readme COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/shot/readme.sh ${PROJECT_SOURCE_DIR}
                                  $<TARGET_FILE:kvo_shot>)
set_tests_properties(shot_readme PROPERTIES LABELS shot)
# The library's frames that the viewer would not draw, as results (no display: Mesa's EGL).
add_executable(shot_test ${CMAKE_CURRENT_LIST_DIR}/shot_test.cpp)
target_link_libraries(shot_test PRIVATE shot GTest::gtest_main)
add_test(NAME shot_frames COMMAND shot_test)
set_tests_properties(shot_frames PROPERTIES LABELS shot)
# The pictures for a lecture against the pictures they claim to equal (no display: Mesa's EGL).
add_executable(shot_lecture_test ${CMAKE_CURRENT_LIST_DIR}/shot_lecture_test.cpp)
target_link_libraries(shot_lecture_test PRIVATE shot GTest::gtest_main)
add_test(NAME shot_lecture COMMAND shot_lecture_test)
set_tests_properties(shot_lecture PROPERTIES LABELS shot)
if(KVO_SANITIZE)
  # At exit LeakSanitizer scans every thread's dynamic TLS blocks; with the many blocks Mesa's
  # driver threads leave in this process it takes one for another glibc's layout and its tracer
  # crashes (google/sanitizers issue 1322) after every test has passed. Without that interception
  # the blocks are not scanned as roots: a pointer held only there would be reported, not missed.
  set_tests_properties(shot_lecture PROPERTIES ENVIRONMENT_MODIFICATION
                       "ASAN_OPTIONS=string_append::intercept_tls_get_addr=0")
endif()
