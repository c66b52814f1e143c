# SPDX-License-Identifier: MIT
# What the Python module kvo (python/) is built with: pybind11 (Debian pybind11-dev), the
# headers of Debian's interpreter (python3-dev) and NumPy's C headers (python3-numpy). FindPython3 is given /usr/bin/python3, the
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
  find_package(Python3 COMPONENTS Interpreter Development.Module OPTIONAL_COMPONENTS NumPy)
  if(Python3_FOUND)
    find_package(pybind11 2.6 CONFIG QUIET)
  endif()
  if(Python3_FOUND AND Python3_NumPy_FOUND AND pybind11_FOUND)
    set(KVO_PYTHON_MODULE ON)
    # Where cmake --install puts it under the interpreter's own prefix, /usr, where the package
    # installs: the interpreter's platform library folder (Python3_SITEARCH) taken relative to that
    # prefix (lib/python3/dist-packages for Debian's python3, which imports from it).
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.base_prefix)"
                    OUTPUT_VARIABLE kvo_python_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(RELATIVE_PATH kvo_python_dir "${kvo_python_prefix}" "${Python3_SITEARCH}")
    if(NOT kvo_python_prefix OR kvo_python_dir MATCHES "^\\.\\.")
      set(kvo_python_dir ${Python3_SITEARCH})
    endif()
    set(KVO_PYTHON_INSTALL_DIR ${kvo_python_dir} CACHE STRING
        "Where cmake --install puts the module kvo under ${kvo_python_prefix}, relative to it (set by hand: under every prefix)")
    # Under another prefix the folder is the interpreter's for that prefix, which is only known at
    # install time (cmake --install --prefix P): see kvo_python_install_dir.
    if(KVO_PYTHON_INSTALL_DIR STREQUAL kvo_python_dir)
      set(kvo_python_follow ON)
    else()
      set(kvo_python_follow OFF)
    endif()
  else()
    message(STATUS "kvo: the Python module is left out: pybind11 (pybind11-dev), the headers of "
                   "${Python3_EXECUTABLE} (python3-dev) or NumPy's (python3-numpy) are missing")
  endif()
endif()

# kvo_python_install_dir(VAR): VAR names the module's install folder, relative to the prefix,
# as a reference evaluated at install time (for install(TARGETS ... DESTINATION ${VAR})): the
# folder Python imports from under the prefix given then (python/sitedir.py, run by the
# interpreter the module is built for): lib/python3/dist-packages under /usr (or, under the
# interpreter's own prefix, KVO_PYTHON_INSTALL_DIR, which also holds under every prefix when set
# by hand), lib/python3.X/dist-packages under /usr/local, the user site under ~/.local.
function(kvo_python_install_dir var)
  set(code "set(kvo_python_dir \"${KVO_PYTHON_INSTALL_DIR}\")")
  if(kvo_python_follow)
    string(APPEND code "
      get_filename_component(kvo_prefix \"\${CMAKE_INSTALL_PREFIX}\" REALPATH)
      if(NOT kvo_prefix STREQUAL \"${kvo_python_prefix}\")
        execute_process(COMMAND \"${Python3_EXECUTABLE}\" \"${PROJECT_SOURCE_DIR}/python/sitedir.py\"
                                \"\${kvo_prefix}\"
                        OUTPUT_VARIABLE kvo_python_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  install(CODE "${code}
    message(STATUS \"The Python module kvo goes to \${CMAKE_INSTALL_PREFIX}/\${kvo_python_dir}\")")
  set(${var} "\${kvo_python_dir}" PARENT_SCOPE)
endfunction()
