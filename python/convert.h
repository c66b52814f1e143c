// SPDX-License-Identifier: MIT
// python/convert.h -- the arguments of the module kvo: Python objects into numbers, arrays and
// frames, checked, with messages that name the argument; results back into NumPy arrays.
#ifndef PYTHON_CONVERT_H
#define PYTHON_CONVERT_H

#include "python/guard.h"

#include "numeric/geom3.h"

// NumPy's C interface: its table of functions is imported once, by the module's initialisation
// (module.cpp defines KVO_NUMPY_IMPORT), and shared by every file under one name.
#define PY_ARRAY_UNIQUE_SYMBOL kvo_numpy_api
#ifndef KVO_NUMPY_IMPORT
#define NO_IMPORT_ARRAY
#endif
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <string>

enum { JOINTS = 6 };

// --- Messages.

std::string shown(PyObject *h);   // as Python writes it, cut for a message
std::string number(double x);     // the shortest form that reads back as x
std::nullptr_t fail(PyObject *type, const std::string &message);
std::nullptr_t bad(const std::string &message);   // ValueError
std::string exact(double x);                      // 17 significant digits, a decimal point
// What a pose in degrees is, for the messages of the functions that take one.
constexpr char kAxeWanted[] = "6 joint values in degrees, and the gripper opening if you like";

// --- Arrays.

// What an array's elements are: the results are computed in double and stored in either.
enum Element { ELEMENT_FLOAT64, ELEMENT_FLOAT32 };

// A new C-ordered float64 (or float32) array of the shape dims, its values not set.
PyObject *newArray(int nd, const Py_intptr_t *dims, Element element = ELEMENT_FLOAT64);
// dtype=: None, float64 or float32 as NumPy reads a dtype (numpy.float32, "float32", ...);
// ValueError for any other.
bool elementOf(PyObject *dtype, Element *element);
double *dataOf(PyObject *array);
// An array's own record (obj passes PyArray_Check).
inline PyArrayObject *arrayOf(PyObject *obj)
{
    return reinterpret_cast<PyArrayObject *>(obj);
}

// The values of an argument, in C order: borrowed from a float64 C-ordered array, copied from a
// flat list or tuple of numbers, or from the float64 array NumPy makes of anything else that holds
// numbers (nested lists among them).
enum { LOCAL_VALUES = 16, MAX_DIMS = 32 };

struct Values {
    const double *x = nullptr;
    Py_ssize_t n = 0;   // values
    int nd = 0;         // dimensions: 0 for a single number
    Py_ssize_t dims[MAX_DIMS] = {0};
    Ref owner;   // the array holding x when one was made
    double local[LOCAL_VALUES];
};

// Reads obj into v: numbers only (TypeError otherwise), at most maxNd dimensions (ValueError
// otherwise). Finiteness and counts are the caller's to check.
bool readValues(Values *v, PyObject *obj, int maxNd, const char *what, const char *wanted);
// What was given, for a message: the number, "6 values", "an array of shape (2, 5)".
std::string given(const Values &v, PyObject *obj);
// Every value finite; else ValueError naming the first that is not: what[k], or what[i, j, ...]
// with rows.
bool finite(const Values &v, const char *what, bool rows = false);
// The index of the first of x[0, n) that is not a finite number, or -1: a pass that reads the
// values at the memory's speed (no branch per value), for batches that check their rows as they
// compute them.
Py_ssize_t firstNotFinite(const double *x, Py_ssize_t n);
// The ValueError of finite for v's value k; returns false.
bool notFinite(const Values &v, Py_ssize_t k, const char *what, bool rows = false);
// The values v read from obj, a flat sequence of lo to hi finite numbers, into dst; returns how
// many, or -1.
Py_ssize_t countedValues(double *dst, const Values &v, PyObject *obj, const char *what,
                         Py_ssize_t lo, Py_ssize_t hi, const char *wanted);
// A flat sequence of lo to hi finite numbers into dst; returns how many, or -1.
Py_ssize_t values(double *dst, PyObject *obj, const char *what, Py_ssize_t lo, Py_ssize_t hi,
                  const char *wanted);
// One number; TypeError for anything else.
bool scalar(PyObject *obj, double *x, const char *what);
bool positive(double x, const char *what);
// A whole number: a Python or NumPy integer, not a bool, its value clamped to long long's range
// (out of any range a caller has); false, with no exception set, for anything else. The caller
// says what it wanted.
bool wholeNumber(PyObject *obj, long long *n);
// One of the strings choices[0..count-1] (an argument that picks a meaning); its index, or -1.
int choice(PyObject *obj, const char *what, const char *const *choices, int count);
// workers=: None (0: the machine's cores, for runBatch) or a whole number >= 1.
bool workerCount(PyObject *obj, int *workers);

// A rigid frame from the 16 values m, row by row: a rotation (orthonormal to 1e-6, determinant
// +1) and a position, last row 0 0 0 1. what names it in the message.
bool frameFrom(Frame *f, const double *m, const std::string &what);
// The same checks, no message (for a batch's threads, which touch no Python).
bool frameValid(Frame *f, const double *m);
// A frame as a 4x4 homogeneous matrix, row by row, into m.
void putFrame(double *m, const Frame &f);
// The Jacobian, stored by kinForward column by column in flange axes, row by row into m: as it
// is, or in base axes (both halves turned by the flange's rotation R).
void putJacobian(double *m, const double *J);
void putJacobianInBase(double *m, const double *J, const Mat3 &R);

// An array the caller passed as out=: a writable, aligned, C-ordered native float64 (or float32)
// array of the shape dims (nd of them) sharing no memory with the input in; its data, or null.
void *outArray(PyObject *obj, int nd, const Py_intptr_t *dims, const Values &in, const char *what,
               Element element = ELEMENT_FLOAT64);

// A tuple of two new references; null (and both released) when it cannot be made.
PyObject *pair(PyObject *a, PyObject *b);

// --- Arguments.

// The one argument of a function of one parameter (python/signature.h sorts the others').
PyObject *oneArgument(const char *function, PyObject *const *args, Py_ssize_t nargs,
                      PyObject *kwnames, const char *name);

#endif
