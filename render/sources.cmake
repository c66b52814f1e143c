# SPDX-License-Identifier: MIT
# render/'s sources, listed once for the three builds that compile them, each on its platform: the
# desktop's render (render/CMakeLists.txt), the display-free platform's render_offscreen
# (platform/offscreen/CMakeLists.txt) and the browser build (web/CMakeLists.txt).
set(kvo_render_sources solids.cpp lists.cpp scene.cpp overlay.cpp helpview.cpp)
list(TRANSFORM kvo_render_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The drawings over the arm (render/annotate.h), for the display-free platform's pictures.
set(kvo_render_annotate_sources ${CMAKE_CURRENT_LIST_DIR}/annotate.cpp)
