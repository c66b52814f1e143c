# SPDX-License-Identifier: MIT
# The GL and GLU subset's C++ sources, one file per concern (platform/browser/gl/context.h says
# which), listed once for the browser build (web/CMakeLists.txt) and the GL layer's own test
# (tests/webgl.cmake).
set(kvo_webgl_sources context.cpp matrix.cpp light.cpp batch.cpp dlist.cpp rastpos.cpp glu.cpp)
# The drawing side on WebGL, the JS libraries the browser build links.
set(kvo_webgl_js webgl_context.js webgl_draw.js)
list(TRANSFORM kvo_webgl_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM kvo_webgl_js PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
