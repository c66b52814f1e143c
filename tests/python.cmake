# SPDX-License-Identifier: MIT
# The Python module kvo, run by Debian's interpreter (the one it is built for): against kvo_pose,
# against Orocos KDL's Python bindings (Debian python3-pykdl), the round trip, the refusals, the
# end of a process with a thread inside it, the import without NumPy, and cmake --install, the
# signatures and the stub (Jedi's completion, Debian python3-jedi); sweeps, batched solves and
# interrupts (python_batch); every configuration in closed form and the reasons (python_closed);
# docs/python.md: its session, and the numbers its plot script plots
# (matplotlib, Debian python3-matplotlib, with its cache in the build tree), and its dask example
# on threads and worker processes (python_dask: Debian python3-dask, python3-distributed);
# python_picture: the pictures and animations, with Pillow (Debian python3-pil) to read PNG.
# Without the module (no pybind11, or a sanitized build) there is nothing to test.
if(NOT TARGET kvo)
  return()
endif()
set(kvo_python_env PYTHONPATH=$<TARGET_FILE_DIR:kvo> KVO_POSE=$<TARGET_FILE:kvo_pose>
                   KVO_SOURCE_DIR=${PROJECT_SOURCE_DIR} KVO_BUILD_DIR=${PROJECT_BINARY_DIR}
                   KVO_CMAKE=${CMAKE_COMMAND} KVO_PYTHON_INSTALL_DIR=${KVO_PYTHON_INSTALL_DIR}
                   PYTHONDONTWRITEBYTECODE=1
                   MPLBACKEND=Agg MPLCONFIGDIR=${CMAKE_CURRENT_BINARY_DIR}/matplotlib)
foreach(test python python_batch python_docs python_dask python_closed)
  add_test(NAME ${test} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/${test}_test.py)
  set_tests_properties(${test} PROPERTIES LABELS pure ENVIRONMENT "${kvo_python_env}")
endforeach()
# kvo.picture and kvo.movie against kvo_shot, on Mesa's EGL with no display; the module without
# an EGL driver.
add_test(NAME python_picture COMMAND ${Python3_EXECUTABLE}
                                     ${CMAKE_CURRENT_LIST_DIR}/python_picture_test.py)
set_tests_properties(python_picture PROPERTIES LABELS shot ENVIRONMENT
                     "${kvo_python_env};KVO_SHOT=$<TARGET_FILE:kvo_shot>")
# The movie formats of kvo_shot --movie and kvo.movie read back by ffprobe, ffmpeg (Debian ffmpeg)
# and Pillow, frame by frame against kvo.picture.
# ghosts= and trace= (kvo_shot --ghosts, --trace) against what they claim to draw.
add_test(NAME python_ghosts COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/python_ghosts_test.py)
set_tests_properties(python_ghosts PROPERTIES LABELS shot ENVIRONMENT
                     "${kvo_python_env};KVO_SHOT=$<TARGET_FILE:kvo_shot>")
add_test(NAME python_video COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/python_video_test.py)
set_tests_properties(python_video PROPERTIES LABELS shot ENVIRONMENT
                     "${kvo_python_env};KVO_SHOT=$<TARGET_FILE:kvo_shot>")
# The drawings over the arm against NumPy: the ellipsoid's outline, the frames' origins.
add_test(NAME python_annotate COMMAND ${Python3_EXECUTABLE}
                                      ${CMAKE_CURRENT_LIST_DIR}/python_annotate_test.py)
set_tests_properties(python_annotate PROPERTIES LABELS shot ENVIRONMENT "${kvo_python_env}")
# kvo.view: its frame, its link through replay and picture, its refusals, and the clear error
# without the page; python_view_page puts the browser build's one file beside the module first, as
# every build does when build-web/ holds it (python/CMakeLists.txt). The docs' session shows a
# view too.
add_test(NAME python_view_page COMMAND ${CMAKE_COMMAND} -E copy ${KVO_WEB_DIR}/kvo_visu.html
                                       $<TARGET_FILE_DIR:kvo>/kvo_visu.html)
set_tests_properties(python_view_page PROPERTIES FIXTURES_SETUP python_view_page
                     FIXTURES_REQUIRED web_page LABELS pure)
add_test(NAME python_view COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/python_view_test.py)
set_tests_properties(python_view PROPERTIES LABELS shot ENVIRONMENT "${kvo_python_env}"
                     FIXTURES_REQUIRED python_view_page)
set_tests_properties(python_docs PROPERTIES FIXTURES_REQUIRED python_view_page)
