# SPDX-License-Identifier: MIT
# render/'s sources, listed once for the three builds that compile them, each on its platform: the
# desktop's render (render/CMakeLists.txt), the display-free platform's render_offscreen
# (platform/offscreen/CMakeLists.txt) and the browser build (web/CMakeLists.txt).
set(kvo_render_sources solids.cpp lists.cpp scene.cpp overlay.cpp helpview.cpp)
list(TRANSFORM kvo_render_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The drawings over the arm (render/annotate.h), for the display-free platform's pictures and the
# page.
set(kvo_render_annotate_sources ${CMAKE_CURRENT_LIST_DIR}/annotate.cpp)
# What only pictures draw, beyond the viewer's frame: the drawings over the arm, the ghosts and a
# trace (render/extras.h): the display-free build's.
set(kvo_render_picture_sources ${kvo_render_annotate_sources} ${CMAKE_CURRENT_LIST_DIR}/extras.cpp)
