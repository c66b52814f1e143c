# SPDX-License-Identifier: MIT
# The browser build's GL layer (platform/browser/gl, with the font of platform/bitmapfont.cpp) on
# its own, compiled by Emscripten and run by node, against the desktop: webgl_reference, a desktop
# program on a private X server, writes what Mesa, GLU and freeglut give for the cases of
# tests/webgl/cases.h, and webgl runs the layer on the same cases and compares
# (tests/webgl/gl_test.cpp). Without em++ or node (Debian's emscripten) the Emscripten test is left
# out, with a message; test.sh and CI install both.
add_executable(webgl_reference ${CMAKE_CURRENT_SOURCE_DIR}/webgl/reference.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/glcapture.cpp)
target_link_libraries(webgl_reference PRIVATE render GTest::gtest)
set(webgl_reference_out ${CMAKE_CURRENT_BINARY_DIR}/webgl_reference.txt)
add_test(NAME webgl_reference
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh $<TARGET_FILE:webgl_reference>
                 ${webgl_reference_out})
set_tests_properties(webgl_reference PROPERTIES LABELS "webgl;gl" FIXTURES_SETUP webgl_reference
                                                TIMEOUT 120)

find_program(KVO_EMXX em++)
find_program(KVO_NODE node)
if(NOT KVO_EMXX OR NOT KVO_NODE)
  message(STATUS "webgl test left out: no em++ or node (Debian package emscripten)")
  return()
endif()
set(kvo_browser ${PROJECT_SOURCE_DIR}/platform/browser)
include(${kvo_browser}/gl/sources.cmake)
include(${PROJECT_SOURCE_DIR}/platform/sources.cmake)
set(webgl_test_sources ${kvo_webgl_sources} ${kvo_bitmapfont_sources}
                       ${CMAKE_CURRENT_SOURCE_DIR}/webgl/gl_test.cpp)
file(GLOB webgl_test_headers ${PROJECT_SOURCE_DIR}/platform/platform.h ${kvo_browser}/include/GL/*.h
     ${kvo_browser}/gl/*.h ${kvo_browser}/gl/*.inc ${CMAKE_CURRENT_SOURCE_DIR}/webgl/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/axislights.h ${PROJECT_SOURCE_DIR}/font/glyphs8x13.inc)
set(webgl_test_js ${CMAKE_CURRENT_BINARY_DIR}/webgl_test.js)
# emcc's tools run under node, which must find Debian's JS modules (acorn).
add_custom_command(
  OUTPUT ${webgl_test_js} ${CMAKE_CURRENT_BINARY_DIR}/webgl_test.wasm
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${KVO_EMXX} -O2 -std=c++17 -Wall -Wextra -I${kvo_browser}/include -I${PROJECT_SOURCE_DIR}
          -DKVO_PLATFORM_BROWSER ${webgl_test_sources} -o ${webgl_test_js} -sENVIRONMENT=node
          -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
          -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc
  DEPENDS ${webgl_test_sources} ${webgl_test_headers}
  COMMENT "Compiling the GL layer's test with Emscripten"
  VERBATIM)
add_custom_target(webgl_test ALL DEPENDS ${webgl_test_js})
add_test(NAME webgl COMMAND ${KVO_NODE} ${webgl_test_js} ${webgl_reference_out})
set_tests_properties(webgl PROPERTIES LABELS "webgl;web" FIXTURES_REQUIRED webgl_reference
                                      TIMEOUT 120)
