// SPDX-License-Identifier: MIT
// python/functions.h -- the functions of the module kvo, one table per concern; the module's
// definition adds each table (null: the exception that kept it from being made is set).
#ifndef PYTHON_FUNCTIONS_H
#define PYTHON_FUNCTIONS_H

#include <Python.h>

#include <string>

// A METH_FASTCALL | METH_KEYWORDS function as a table's PyCFunction.
#define KVO_FAST(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

PyMethodDef *forwardMethods();   // forward, tool, frames, joints
PyMethodDef *solveMethods();     // inverse, jog
PyMethodDef *closedMethods();    // inverse_all
PyMethodDef *recordMethods();    // explain, replay
PyMethodDef *pictureMethods();   // picture, movie (and _png, Picture._repr_png_'s encoder)
// The class kvo.Picture, added to the module (its Python code run in the module's namespace):
// 0, or -1 with the error set.
int addPictureType(PyObject *module);

// The jog limit of jog, replay, picture and movie: a number of degrees, at least the viewer's 0.5;
// what names it.
bool jogLimitOf(PyObject *obj, double *dQl, const char *what);

// The key names of keys (a string of names separated by blanks, or an iterable of names) into
// sequence as kvo_pose takes it, each one checked (ValueError naming the first unknown one).
bool keyNames(std::string *sequence, PyObject *keysObj);

#endif
