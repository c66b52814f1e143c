# SPDX-License-Identifier: MIT
# The Python module kvo, run by Debian's interpreter (the one it is built for): against kvo_pose,
# against Orocos KDL's Python bindings (Debian python3-pykdl), the round trip and the refusals.
# Without the module (no pybind11, or a sanitized build) there is nothing to test.
if(NOT TARGET kvo)
  return()
endif()
set(kvo_python_env PYTHONPATH=$<TARGET_FILE_DIR:kvo> KVO_POSE=$<TARGET_FILE:kvo_pose>
                   PYTHONDONTWRITEBYTECODE=1)
add_test(NAME python COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/python_test.py)
set_tests_properties(python PROPERTIES LABELS pure ENVIRONMENT "${kvo_python_env}")
