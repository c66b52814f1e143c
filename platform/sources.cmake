# SPDX-License-Identifier: MIT
# platform/'s own source, the 8x13 font of the two platforms without freeglut, listed once for the
# display-free platform (platform/offscreen/CMakeLists.txt), the browser build (web/CMakeLists.txt)
# and the browser GL layer's test (tests/webgl.cmake).
set(kvo_bitmapfont_sources ${CMAKE_CURRENT_LIST_DIR}/bitmapfont.cpp)
