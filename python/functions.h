// SPDX-License-Identifier: MIT
// python/functions.h -- the functions of the module kvo, one table per concern; the module's
// definition adds each table (null: the exception that kept it from being made is set).
#ifndef PYTHON_FUNCTIONS_H
#define PYTHON_FUNCTIONS_H

#include <Python.h>

PyMethodDef *forwardMethods();   // forward, tool, frames, joints
PyMethodDef *solveMethods();     // inverse, jog
PyMethodDef *recordMethods();    // explain, replay

// The jog limit of jog and replay: a number of degrees, at least the viewer's 0.5; what names it.
bool jogLimitOf(PyObject *obj, double *dQl, const char *what);

#endif
