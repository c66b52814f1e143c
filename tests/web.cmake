# SPDX-License-Identifier: MIT
# The browser build in headless Chromium, against the desktop program. The page is KVO_WEB_DIR,
# build-web/ by default, which web_build makes with scripts/web.sh before the browser tests load
# it (when up to date, a few seconds), so they never test a page older than the sources; driven
# by puppeteer-core from tests/web (tests/web/install.sh; test.sh runs it). web_desktop_* make the
# desktop references under a private X server: the program's frames after the key scripts and
# keys that the browser tests then type into the page. The key scripts run in two shards side by
# side. Not in the sanitized build: the page is the same, and the desktop program's part is
# covered there by the e2e tests.
if(KVO_SANITIZE)
  return()
endif()
set(KVO_WEB_DIR ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "The browser build the web tests load")
set(web_tests ${CMAKE_CURRENT_SOURCE_DIR}/web)
add_test(NAME web_build COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web.sh ${KVO_WEB_DIR})
# The first build after Emscripten's install also builds its system libraries.
set_tests_properties(web_build PROPERTIES FIXTURES_SETUP web_page LABELS web TIMEOUT 900)
set(web_refs ${CMAKE_CURRENT_BINARY_DIR}/web-refs)
set(web_desktop ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh node ${web_tests}/desktop_refs.js
                $<TARGET_FILE:kvo_visu> $<TARGET_FILE:picture_variants> ${web_refs})
add_test(NAME web_desktop_keys COMMAND ${web_desktop} keys)
foreach(shard 0 1)
  add_test(NAME web_desktop_scripts_${shard} COMMAND ${web_desktop} scripts ${shard} 2)
  add_test(NAME web_scripts_${shard}
           COMMAND node ${web_tests}/scripts_test.js ${KVO_WEB_DIR} ${web_refs} ${shard} 2)
  set_tests_properties(web_desktop_scripts_${shard} PROPERTIES FIXTURES_SETUP web_refs_${shard})
  set_tests_properties(web_scripts_${shard} PROPERTIES FIXTURES_REQUIRED "web_refs_${shard};web_page")
endforeach()
set_tests_properties(web_desktop_keys PROPERTIES FIXTURES_SETUP web_refs_keys)
foreach(test keys page)
  add_test(NAME web_${test} COMMAND node ${web_tests}/${test}_test.js ${KVO_WEB_DIR} ${web_refs})
  set_tests_properties(web_${test} PROPERTIES FIXTURES_REQUIRED "web_refs_keys;web_page")
endforeach()
# The page's own behaviour: the link to a state (against kvo_pose and the desktop's frames), the
# key pad and touch, screen scaling and page text, embedding and focus, failed loads.
add_test(NAME web_link COMMAND node ${web_tests}/link_test.js ${KVO_WEB_DIR} ${web_refs}
                               $<TARGET_FILE:kvo_pose>)
set_tests_properties(web_link PROPERTIES FIXTURES_REQUIRED "web_refs_0;web_refs_1;web_page")
foreach(test touch screen embed failures)
  add_test(NAME web_${test} COMMAND node ${web_tests}/${test}_test.js ${KVO_WEB_DIR} ${web_refs}
                                    $<TARGET_FILE:kvo_pose>)
  set_tests_properties(web_${test} PROPERTIES FIXTURES_REQUIRED "web_refs_keys;web_page")
endforeach()
set_tests_properties(web_link web_touch web_screen web_embed web_failures PROPERTIES LABELS web
                                                                                     TIMEOUT 300)
set_tests_properties(web_desktop_keys web_desktop_scripts_0 web_desktop_scripts_1 web_scripts_0
                     web_scripts_1 web_keys web_page PROPERTIES LABELS web TIMEOUT 300)

# ./run.sh --web refuses a bad PORT before building anything.
add_test(NAME run_web_port COMMAND bash ${web_tests}/run_port.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(run_web_port PROPERTIES LABELS pure)
