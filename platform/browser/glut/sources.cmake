# SPDX-License-Identifier: MIT
# The browser's GLUT subset, listed once for the browser build (web/CMakeLists.txt): its C++
# sources, the page side's JS libraries, and the script that runs before the program.
set(kvo_webglut_sources glut.cpp classhint.cpp)
set(kvo_webglut_js glut.js lost.js)
set(kvo_webglut_pre pre.js)
list(TRANSFORM kvo_webglut_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM kvo_webglut_js PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM kvo_webglut_pre PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
