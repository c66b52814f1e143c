# SPDX-License-Identifier: MIT
# What the Python module kvo (python/) is built with: pybind11 (Debian pybind11-dev) and the
# headers of Debian's interpreter (python3-dev). FindPython3 is given /usr/bin/python3, the
# interpreter of Debian's python3 package, which the .deb depends on: another python3 may come
# first on PATH (one without NumPy, or of another version whose extensions this one cannot load).
# KVO_PYTHON is on by default; without pybind11 or the headers the module is left out with a
# message. A sanitized build leaves it out too: an AddressSanitizer module only loads into an
# interpreter that starts with the sanitizer's runtime, which Debian's does not.
# Sets KVO_PYTHON_MODULE when the module is built. Included from the top directory, so that the
# interpreter's targets and results reach python/ and tests/.
option(KVO_PYTHON "Build the Python module kvo (needs pybind11 and Python's headers)" ON)
set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH
    "The interpreter the module kvo is built for and tested with")
set(KVO_PYTHON_MODULE OFF)
if(KVO_PYTHON AND KVO_SANITIZE)
  message(STATUS "kvo: the Python module is left out of a sanitized build")
elseif(KVO_PYTHON)
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  if(Python3_FOUND)
    find_package(pybind11 2.6 CONFIG QUIET)
  endif()
  if(Python3_FOUND AND pybind11_FOUND)
    set(KVO_PYTHON_MODULE ON)
    # Where cmake --install puts it: the interpreter's platform library folder (Python3_SITEARCH)
    # taken relative to the interpreter's own prefix. Under that prefix, /usr, where the package
    # installs, it is Python3_SITEARCH itself (/usr/lib/python3/dist-packages for Debian's
    # python3, which imports from it); under another prefix Python finds the module through
    # PYTHONPATH=PREFIX/KVO_PYTHON_INSTALL_DIR.
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.base_prefix)"
                    OUTPUT_VARIABLE kvo_python_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(RELATIVE_PATH kvo_python_dir "${kvo_python_prefix}" "${Python3_SITEARCH}")
    if(NOT kvo_python_prefix OR kvo_python_dir MATCHES "^\\.\\.")
      set(kvo_python_dir ${Python3_SITEARCH})
    endif()
    set(KVO_PYTHON_INSTALL_DIR ${kvo_python_dir} CACHE STRING
        "Where cmake --install puts the module kvo, relative to the install prefix")
  else()
    message(STATUS "kvo: the Python module is left out: pybind11 (pybind11-dev) or the headers of "
                   "${Python3_EXECUTABLE} (python3-dev) are missing")
  endif()
endif()
