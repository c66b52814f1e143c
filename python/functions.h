// SPDX-License-Identifier: MIT
// python/functions.h -- the functions of the module kvo, one table per concern; the module's
// definition adds each table (null: the exception that kept it from being made is set).
#ifndef PYTHON_FUNCTIONS_H
#define PYTHON_FUNCTIONS_H

#include "python/guard.h"
#include "python/signature.h"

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
PyMethodDef *viewMethods();   // view
// The class kvo.View, added as Picture is.
int addViewType(PyObject *module);

// The jog limit of jog, replay, picture and movie: a number of degrees, at least the viewer's 0.5;
// what names it.
bool jogLimitOf(PyObject *obj, double *dQl, const char *what);

// The key names of keys (a string of names separated by blanks, or an iterable of names) into
// sequence as kvo_pose takes it, each one checked (ValueError naming the first unknown one).
bool keyNames(std::string *sequence, PyObject *keysObj);

// The state a page's link gives (#keys=...&from=...&dql=..., as "Lien vers cet état" copies
// it, or its part after '#'): keys as a string, from as a list of numbers, dql as a number, each
// null when the link leaves it out; the key names and numbers are checked where the call's own
// arguments are.
struct LinkState {
    Ref keys, start, dql;
};
// link= of replay and picture: when given (not None), the link read into s and the call's keys,
// start and dql Args pointed at its values; a TypeError when any of them is given too. False
// with the error set.
bool linkInto(LinkState *s, const Arg &link, Arg *keys, Arg *start, Arg *dql);

#endif
