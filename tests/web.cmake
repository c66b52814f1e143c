# SPDX-License-Identifier: MIT
# The browser build in headless Chromium, against the desktop program. The page is build-web/
# (scripts/web.sh; test.sh builds it before CTest), driven by puppeteer-core from tests/web
# (npm ci there; test.sh runs it). web_desktop_* make the desktop references under a private X
# server: the program's frames after the key scripts and keys that the browser tests then type
# into the page. Not in the sanitized build: the page is the same, and the desktop program's part
# is covered there by the e2e tests.
if(KVO_SANITIZE)
  return()
endif()
set(KVO_WEB_DIR ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "The browser build the web tests load")
set(web_tests ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(web_refs ${CMAKE_CURRENT_BINARY_DIR}/web-refs)
foreach(part scripts keys)
  add_test(NAME web_desktop_${part}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh node ${web_tests}/desktop_refs.js
                   $<TARGET_FILE:kvo_visu> $<TARGET_FILE:picture_variants> ${web_refs} ${part})
  set_tests_properties(web_desktop_${part} PROPERTIES LABELS web TIMEOUT 300
                                                      FIXTURES_SETUP web_refs)
endforeach()
foreach(test scripts keys page)
  add_test(NAME web_${test}
           COMMAND node ${web_tests}/${test}_test.js ${KVO_WEB_DIR} ${web_refs})
  set_tests_properties(web_${test} PROPERTIES LABELS web TIMEOUT 300 FIXTURES_REQUIRED web_refs)
endforeach()
