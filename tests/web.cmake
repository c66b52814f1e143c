# SPDX-License-Identifier: MIT
# The browser build in headless Chromium and in Firefox, against the desktop program. The page is
# KVO_WEB_DIR, build-web/ by default, which web_build makes with scripts/web.sh before the browser
# tests load it (when up to date, a few seconds), so they never test a page older than the sources;
# driven by puppeteer-core from tests/web (tests/web/install.sh; test.sh runs it). web_desktop_*
# make the desktop references under a private X server: the program's frames after the key scripts
# and keys that the browser tests then type into the page. The key scripts run in two shards side by
# side. Not in the sanitized build: the page is the same, and the desktop program's part is covered
# there by the e2e tests.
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
# kvo_web_test(NAME SCRIPT [ARGS ARG...] [FIXTURES FIXTURE...]): node tests/web/SCRIPT ARG...
# twice, as web_NAME in headless Chromium and as web_NAME_firefox in Firefox, which runs in a
# window on a private Xvfb (its WebGL needs a display here); lib/browser.js reads the engine
# from KVO_BROWSER. Both require the page (web_page) and the FIXTUREs given.
function(kvo_web_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGS;FIXTURES")
  add_test(NAME web_${name} COMMAND node ${web_tests}/${script} ${arg_ARGS})
  add_test(NAME web_${name}_firefox
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh node ${web_tests}/${script} ${arg_ARGS})
  set_tests_properties(web_${name} PROPERTIES ENVIRONMENT KVO_BROWSER=chromium LABELS web)
  set_tests_properties(web_${name}_firefox PROPERTIES ENVIRONMENT KVO_BROWSER=firefox
                       LABELS "web;firefox")
  set_tests_properties(web_${name} web_${name}_firefox PROPERTIES
                       FIXTURES_REQUIRED "${arg_FIXTURES};web_page" TIMEOUT 300)
endfunction()

foreach(shard 0 1)
  add_test(NAME web_desktop_scripts_${shard} COMMAND ${web_desktop} scripts ${shard} 2)
  set_tests_properties(web_desktop_scripts_${shard} PROPERTIES FIXTURES_SETUP web_refs_${shard})
  kvo_web_test(scripts_${shard} scripts_test.js ARGS ${KVO_WEB_DIR} ${web_refs} ${shard} 2
               FIXTURES web_refs_${shard})
endforeach()
# The help window's reference is taken once it shows kvo_shot's help picture, which the shot
# tests prove to be the window's, pixel for pixel.
set_tests_properties(web_desktop_keys PROPERTIES FIXTURES_SETUP web_refs_keys
                     ENVIRONMENT KVO_SHOT=$<TARGET_FILE:kvo_shot>)
foreach(test keys page context)
  kvo_web_test(${test} ${test}_test.js ARGS ${KVO_WEB_DIR} ${web_refs} FIXTURES web_refs_keys)
endforeach()
# The page's own behaviour: the link to a state (against kvo_pose and the desktop's frames),
# screen scaling and page text, embedding and focus, failed loads, the key pad and touch.
set(web_page_args ${KVO_WEB_DIR} ${web_refs} $<TARGET_FILE:kvo_pose>)
kvo_web_test(link link_test.js ARGS ${web_page_args} FIXTURES web_refs_0 web_refs_1)
# touch: the tablet and the phone under touch emulation in Chromium alone (Firefox reports no
# touch screen whatever the viewport says); the desktop's part in both. phone: the phones'
# layout, the held pad, the close that keeps the state, the frame's link, axe-core's checks.
foreach(test screen embed failures touch phone)
  kvo_web_test(${test} ${test}_test.js ARGS ${web_page_args} FIXTURES web_refs_keys)
endforeach()
# kvo_shot --scale K against the page on a screen of K device pixels a pixel.
kvo_web_test(scale scale_test.js ARGS ${KVO_WEB_DIR} ${web_refs} $<TARGET_FILE:kvo_shot>
             FIXTURES web_refs_keys)
# The panel "Pourquoi ?" against kvo_pose --explain.
kvo_web_test(why why_test.js ARGS ${web_page_args})
# The drawings over the arm (the controls and draw= in the link) against kvo_shot's.
kvo_web_test(drawings drawings_test.js ARGS ${KVO_WEB_DIR} ${web_refs} $<TARGET_FILE:kvo_shot>
             FIXTURES web_refs_keys)
# The one file kvo_visu.html from file:, in a sandboxed frame and in a srcdoc frame, with no
# network; the start check with frames the browser does not draw.
kvo_web_test(onefile onefile_test.js ARGS ${web_page_args} FIXTURES web_refs_keys)
# kvo.view in notebooks: run by jupyter nbconvert --execute, exported to HTML and opened from
# file: with the network off (both engines); in Debian's classic notebook server, driven in
# Chromium. The module's page beside it first (python_view_page, tests/python.cmake).
if(TARGET kvo)
  kvo_web_test(notebook notebook_test.js ARGS ${web_page_args} $<TARGET_FILE_DIR:kvo>
               FIXTURES web_refs_keys python_view_page)
  add_test(NAME web_notebook_server COMMAND node ${web_tests}/notebook_server_test.js
                                            ${web_page_args} $<TARGET_FILE_DIR:kvo>)
  set_tests_properties(web_notebook_server PROPERTIES ENVIRONMENT KVO_BROWSER=chromium LABELS web
                       FIXTURES_REQUIRED "web_refs_keys;web_page;python_view_page" TIMEOUT 300)
endif()
set_tests_properties(web_desktop_keys web_desktop_scripts_0 web_desktop_scripts_1 PROPERTIES
                     LABELS web TIMEOUT 300)
# The page test as an ordinary user where Chromium has no sandbox (no user namespaces, and no
# setuid helper, one that is not setuid, or one that may not become root): the launcher falls
# back to --no-sandbox and says why. The output names the cases run and why any was skipped.
add_test(NAME web_page_nosandbox
         COMMAND bash ${web_tests}/nosandbox.sh node ${web_tests}/page_test.js ${KVO_WEB_DIR}
                 ${web_refs})
set_tests_properties(web_page_nosandbox PROPERTIES FIXTURES_REQUIRED "web_refs_keys;web_page"
                     LABELS web TIMEOUT 300 SKIP_RETURN_CODE 77)

# ./run.sh --web refuses a bad PORT before building anything.
add_test(NAME run_web_port COMMAND bash ${web_tests}/run_port.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(run_web_port PROPERTIES LABELS pure)
# ./run.sh --web's server: compressed, hashed names kept a year, index.html revalidated.
add_test(NAME run_web_serve_headers COMMAND /usr/bin/python3 ${web_tests}/serve_test.py
                                            ${PROJECT_SOURCE_DIR})
set_tests_properties(run_web_serve_headers PROPERTIES LABELS pure TIMEOUT 60)
# ./run.sh --web prints the address once the port listens, and refuses a port that is taken.
add_test(NAME run_web_serve COMMAND bash ${web_tests}/run_serve.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(run_web_serve PROPERTIES LABELS pure TIMEOUT 120)
