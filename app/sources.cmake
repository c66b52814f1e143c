# SPDX-License-Identifier: MIT
# app/'s sources, listed once for the desktop program (app/CMakeLists.txt) and the browser build
# (web/CMakeLists.txt): the shell, and the program's main apart.
set(kvo_app_sources callbacks.cpp help.cpp startup.cpp)
set(kvo_app_main main.cpp)
list(TRANSFORM kvo_app_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM kvo_app_main PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
