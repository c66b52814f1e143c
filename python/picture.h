// SPDX-License-Identifier: MIT
// python/picture.h -- kvo.picture, kvo.movie and the type kvo.Picture, added to the module by its
// definition.
#ifndef PYTHON_PICTURE_H
#define PYTHON_PICTURE_H

#include <Python.h>

// Adds them to module: 0, or -1 with a Python error set.
int registerPictures(PyObject *module);

#endif
