// SPDX-License-Identifier: MIT
// python/module.cpp -- the Python module kvo: the built-in arm with the viewer's own kinematics,
// solver and Cartesian jog, and kvo_pose's JSON records as dictionaries. Each concern's file
// gives its table of functions; this file adds the tables, the tool frame and the version.
//
// The functions are plain CPython vectorcall functions (METH_FASTCALL), not pybind11 bindings:
// a call of forward costs about as much as the kinematics themselves, and pybind11's dispatcher,
// its argument vectors and its array constructors would double it. pybind11 still makes the
// module; the arrays are made and read through NumPy's own C interface.
#define KVO_NUMPY_IMPORT   // this file imports NumPy's table of functions for the others
#include "python/closed.h"
#include "python/convert.h"
#include "python/docs.h"
#include "python/functions.h"
#include "python/signature.h"

#include "kinematics/robotdesc.h"

#include "build_id.h"   // KVO_BUILD_ID, written at every build

#include <pybind11/pybind11.h>

#include <string.h>

#include <string>

#ifndef KVO_VERSION
#error "KVO_VERSION: the build passes the project version in (python/CMakeLists.txt)"
#endif
#ifndef KVO_PYTHON_EXECUTABLE
#error                                                                                             \
    "KVO_PYTHON_EXECUTABLE: the build passes the interpreter it builds for (python/CMakeLists.txt)"
#endif

namespace py = pybind11;

namespace {

// NumPy's C interface (import_array1 returns -1 with the error set when it cannot be had).
int numpyInterface()
{
    import_array1(-1);
    return 0;
}

// NumPy, which every function's results are made of; an ImportError that says where to get it
// when this interpreter has none (PYBIND11_MODULE makes an ImportError of the message thrown).
void importNumpy()
{
    if (PyObject *numpy = PyImport_ImportModule("numpy")) {
        Py_DECREF(numpy);
        return;
    }
    py::error_already_set error;   // takes the error over
    const std::string why = py::str(error.value());
    std::string running = "this interpreter";
    if (PyObject *executable = PySys_GetObject("executable")) {   // borrowed
        const char *path = PyUnicode_Check(executable) ? PyUnicode_AsUTF8(executable) : nullptr;
        if (path && *path) running += std::string(", ") + path + ",";
        PyErr_Clear();
    }
    throw py::import_error("kvo needs NumPy, which " + running + " cannot import (" + why +
                           "): the module is built for " KVO_PYTHON_EXECUTABLE
                           " (Python " PY_VERSION "), which has it from Debian's package "
                           "python3-numpy (apt-get install python3-numpy)");
}

// The start state, built once: without the robot the module has nothing to compute with, and its
// import raises MemoryError with the viewer's French message (UTF-8, no line end).
void buildStartState()
{
    startState();
    int robot;
    viewerStartRecord(&robot);   // the record startState built, and its result
    if (robot == ROBOT_BUILT) return;
    const char *text = robotText(robot);
    Ref message(PyUnicode_Decode(text, (Py_ssize_t)strcspn(text, "\n"), "cp1252", "strict"));
    if (message) PyErr_SetObject(PyExc_MemoryError, message.get());
    throw py::error_already_set();
}

void addFunctions(py::module_ &m, PyMethodDef *table)
{
    if (!table || PyModule_AddFunctions(m.ptr(), table) != 0) throw py::error_already_set();
    for (PyMethodDef *f = table; f->ml_name; ++f)
        if (f->ml_name[0] != '_') py::list(m.attr("__all__")).append(f->ml_name);
}

// dir(kvo), which completion reads: the module's names but the internal ones (one underscore
// first, as _forward_core_seconds, which only the benchmark calls).
PyObject *moduleDir(PyObject *module, PyObject *)
{
    PyObject *names = PyModule_GetDict(module);   // borrowed
    Ref shown(PyList_New(0));
    if (!names || !shown) return nullptr;
    PyObject *key, *value;
    Py_ssize_t at = 0;
    while (PyDict_Next(names, &at, &key, &value)) {
        const char *name = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        if (!name) return nullptr;
        if (name[0] == '_' && name[1] != '_') continue;
        if (PyList_Append(shown.get(), key) != 0) return nullptr;
    }
    return PyList_Sort(shown.get()) == 0 ? shown.release() : nullptr;
}

PyMethodDef kModuleMethods[] = {{"__dir__", moduleDir, METH_NOARGS, nullptr},
                                {nullptr, nullptr, 0, nullptr}};

}   // namespace

PYBIND11_MODULE(kvo, m)
{
    importNumpy();
    if (numpyInterface() != 0) throw py::error_already_set();
    buildStartState();
    m.attr("__all__") = py::list();
    addFunctions(m, forwardMethods());
    addFunctions(m, solveMethods());
    addFunctions(m, closedMethods());
    // The closed form derived at start-up: rows it refuses only leave inverse_all and
    // method='closed' raising.
    if (!closedArm()) PyErr_Clear();
    if (addResultTypes(m.ptr()) != 0) throw py::error_already_set();
    addFunctions(m, recordMethods());
    addFunctions(m, pictureMethods());
    if (addPictureType(m.ptr()) != 0) throw py::error_already_set();
    py::list(m.attr("__all__")).append("Picture");
    py::list(m.attr("__all__")).append("Movie");
    addFunctions(m, viewMethods());
    if (addViewType(m.ptr()) != 0) throw py::error_already_set();
    py::list(m.attr("__all__")).append("View");
    if (PyModule_AddFunctions(m.ptr(), kModuleMethods) != 0) throw py::error_already_set();
    m.doc() = py::str(std::string(kModuleDoc) + moduleSummary() + kModuleDocEnd);
    py::object parameters = py::reinterpret_steal<py::object>(parameterTables());
    if (!parameters) throw py::error_already_set();
    m.attr("_parameters") = parameters;

    double t[16];
    putFrame(t, startState().model.toolFrame);
    const Py_intptr_t dims[2] = {4, 4};
    py::object toolFrame = py::reinterpret_steal<py::object>(newArray(2, dims));
    if (!toolFrame) throw py::error_already_set();
    memcpy(dataOf(toolFrame.ptr()), t, sizeof t);
    PyArray_CLEARFLAGS(arrayOf(toolFrame.ptr()), NPY_ARRAY_WRITEABLE);
    m.attr("TOOL_FRAME") = toolFrame;
    m.attr("__version__") = KVO_VERSION;
    m.attr("build_id") = KVO_BUILD_ID;
    py::list(m.attr("__all__")).append("TOOL_FRAME");
}
