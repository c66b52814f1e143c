// SPDX-License-Identifier: MIT
// python/convert.cpp -- the arguments of the module kvo: Python objects into numbers, arrays and
// frames, and results back into arrays. Every input is checked here, before any core routine
// runs: the core's fatal guards end the process, and a Python process must only ever see a
// TypeError or a ValueError. Messages are only ever built once an input is refused; every refusal
// returns null (or false) with the exception set, the way CPython's functions do.
#include "python/convert.h"

#include "numeric/geom3.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

// --- Messages.

// h as Python writes it, cut to its first SHOWN_MAX characters for a message.
enum { SHOWN_MAX = 80 };

std::string shown(PyObject *h)
{
    Ref r(PyObject_Repr(h));
    const char *s = r ? PyUnicode_AsUTF8(r.get()) : nullptr;
    if (!s) {
        PyErr_Clear();
        return "an object that cannot be shown";
    }
    std::string t = s;
    if (t.size() > SHOWN_MAX) t = t.substr(0, SHOWN_MAX - 3) + "...";
    return t;
}

// x for a message: as Python writes it, the shortest form that reads back as x.
std::string number(double x)
{
    Ref f(PyFloat_FromDouble(x));
    return f ? shown(f.get()) : "?";
}

std::nullptr_t fail(PyObject *type, const std::string &message)
{
    PyErr_SetString(type, message.c_str());
    return nullptr;
}

std::nullptr_t bad(const std::string &message)
{
    return fail(PyExc_ValueError, message);
}

// x with 17 significant digits: read back, it is x again.
std::string exact(double x)
{
    CLocale c;   // the point kvo_pose reads
    char buf[32];
    snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// --- Arrays.

bool nativeOf(const PyArray_Descr *d, int type)
{
    const char native = PY_LITTLE_ENDIAN ? '<' : '>';
    return d->type_num == type && (d->byteorder == '=' || d->byteorder == native);
}

bool nativeDouble(const PyArray_Descr *d)
{
    return nativeOf(d, NPY_DOUBLE);
}

int typeOf(Element element)
{
    return element == ELEMENT_FLOAT32 ? NPY_FLOAT : NPY_DOUBLE;
}

PyObject *newArray(int nd, const Py_intptr_t *dims, Element element)
{
    return PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(typeOf(element)), nd,
                                const_cast<npy_intp *>(dims), nullptr, nullptr, 0, nullptr);
}

bool elementOf(PyObject *dtype, Element *element)
{
    *element = ELEMENT_FLOAT64;
    if (!dtype || dtype == Py_None) return true;
    PyArray_Descr *d = nullptr;
    if (!PyArray_DescrConverter2(dtype, &d) || !d) {
        PyErr_Clear();
        bad("dtype: " + shown(dtype) + " is not a dtype: numpy.float64 or numpy.float32");
        return false;
    }
    const int type = d->type_num;
    Py_DECREF(d);
    if (type == NPY_FLOAT) *element = ELEMENT_FLOAT32;
    if (type == NPY_DOUBLE || type == NPY_FLOAT) return true;
    bad("dtype: " + shown(dtype) + " is not one of numpy.float64, numpy.float32");
    return false;
}

double *dataOf(PyObject *array)
{
    return reinterpret_cast<double *>(PyArray_DATA(arrayOf(array)));
}

// A float or an int (their subclasses too: the value stored is read, never their __float__) into
// *x, running no code of the item's own; false for any other item.
bool plainValue(PyObject *item, double *x)
{
    if (PyFloat_Check(item)) {
        *x = PyFloat_AS_DOUBLE(item);
        return true;
    }
    if (PyLong_Check(item)) {
        *x = PyLong_AsDouble(item);   // too large for a double: OverflowError
        if (*x == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            int sign;   // the overflow's sign: the int is beyond every long long too
            PyLong_AsLongLongAndOverflow(item, &sign);
            *x = copysign(INFINITY, sign);   // refused as not finite
        }
        return true;
    }
    return false;
}

// One number of a list; 0, or -1 when item is not a number.
int itemValue(PyObject *item, double *x)
{
    if (plainValue(item, x)) return 0;
    if (PyUnicode_Check(item) || PyBytes_Check(item) || PyByteArray_Check(item) ||
        PyComplex_Check(item) || !PyNumber_Check(item))
        return -1;
    *x = PyFloat_AsDouble(item);   // NumPy's scalars, Fraction, Decimal: their own __float__
    if (*x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return -1;
    }
    return 0;
}

// Takes the dimensions of an array with at most maxNd of them; else ValueError.
bool shapeOf(Values *v, PyObject *array, int maxNd, const char *what, const char *wanted)
{
    PyArrayObject *p = arrayOf(array);
    const int nd = PyArray_NDIM(p);
    if (nd > maxNd) {
        Ref shape(PyObject_GetAttrString(array, "shape"));
        bad(std::string(what) + ": expected " + wanted + ", got an array of shape " +
            (shape ? shown(shape.get()) : "?"));
        return false;
    }
    v->nd = nd;
    v->n = 1;
    for (int k = 0; k < nd; ++k) v->n *= (v->dims[k] = PyArray_DIMS(p)[k]);
    return true;
}

bool notNumbers(PyObject *obj, const char *what, const char *wanted)
{
    fail(PyExc_TypeError,
         std::string(what) + ": expected " + wanted + ", got " +
             (PyUnicode_Check(obj) || PyBytes_Check(obj) ? std::string("a string") : shown(obj)));
    return false;
}

enum Flat { FLAT_READ, FLAT_REFUSED, FLAT_NESTED, FLAT_RUNS_CODE };

// The items of seq, a list or a tuple of at most LOCAL_VALUES numbers, into v; FLAT_NESTED for a
// sequence that is not that (NumPy reads it). A list's items are borrowed from its storage, which
// any code run meanwhile could free (an item's __float__ that empties the list): from a list only
// plain values are read, FLAT_RUNS_CODE at the first other item. A tuple's items live as long as
// the tuple, whatever their __float__ does. obj is the argument, for the message.
Flat flatValues(Values *v, PyObject *seq, int maxNd, PyObject *obj, const char *what,
                const char *wanted)
{
    PyObject **items = PySequence_Fast_ITEMS(seq);
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    if (maxNd < 1 || n > LOCAL_VALUES ||
        (n > 0 && (PyList_Check(items[0]) || PyTuple_Check(items[0]) || PyArray_Check(items[0]))))
        return FLAT_NESTED;
    const bool list = PyList_Check(seq);
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (list ? plainValue(items[i], &v->local[i]) : itemValue(items[i], &v->local[i]) == 0)
            continue;
        if (list) return FLAT_RUNS_CODE;
        notNumbers(obj, what, wanted);
        return FLAT_REFUSED;
    }
    v->x = v->local;
    v->n = v->dims[0] = n;
    v->nd = 1;
    return FLAT_READ;
}

bool readValues(Values *v, PyObject *obj, int maxNd, const char *what, const char *wanted)
{
    if (PyArray_Check(obj)) {
        PyArrayObject *p = arrayOf(obj);
        const int want = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED;
        if ((PyArray_FLAGS(p) & want) == want && nativeDouble(PyArray_DESCR(p))) {
            if (!shapeOf(v, obj, maxNd, what, wanted)) return false;
            v->x = reinterpret_cast<const double *>(PyArray_DATA(p));
            return true;
        }
    } else if (PyFloat_Check(obj) || PyLong_Check(obj)) {
        v->local[0] = 0;
        itemValue(obj, v->local);
        v->x = v->local;
        v->n = 1;
        return true;
    } else if (PyList_Check(obj) || PyTuple_Check(obj)) {
        Flat read = flatValues(v, obj, maxNd, obj, what, wanted);
        if (read == FLAT_RUNS_CODE) {
            Ref items(PySequence_Tuple(obj));   // the list's items as they are, held here
            if (!items) return false;
            read = flatValues(v, items.get(), maxNd, obj, what, wanted);
        }
        if (read != FLAT_NESTED) return read == FLAT_READ;
    } else if (PyUnicode_Check(obj) || PyBytes_Check(obj)) {
        return notNumbers(obj, what, wanted);
    }
    // Anything else: what NumPy makes of it, if that holds numbers (bool, int, float kinds).
    Ref array(PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr));
    if (!array) {
        PyErr_Clear();   // a ragged nesting, for one
        bad(std::string(what) + ": expected " + wanted + ", got " + shown(obj));
        return false;
    }
    const char kind = PyArray_DESCR(arrayOf(array.get()))->kind;
    if (!strchr("biuf", kind) || kind == '\0') return notNumbers(obj, what, wanted);
    v->owner.reset(PyArray_FromAny(array.get(), PyArray_DescrFromType(NPY_DOUBLE), 0, 0,
                                   NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST,
                                   nullptr));
    if (!v->owner) return false;
    if (!shapeOf(v, v->owner.get(), maxNd, what, wanted)) return false;
    v->x = dataOf(v->owner.get());
    return true;
}

namespace {

// The index of the k-th value of an array of the shape dims, as Python writes it: "1, 5".
std::string indexOf(Py_ssize_t k, int nd, const Py_ssize_t *dims)
{
    std::string at;
    for (int d = nd - 1; d >= 0; --d) {
        const Py_ssize_t size = dims[d] > 0 ? dims[d] : 1;
        at = std::to_string(k % size) + (at.empty() ? "" : ", ") + at;
        k /= size;
    }
    return at;
}

std::string shapeText(int nd, const Py_ssize_t *dims)
{
    std::string t = "(";
    for (int d = 0; d < nd; ++d) t += (d ? ", " : "") + std::to_string(dims[d]);
    return t + (nd == 1 ? ",)" : ")");
}

}   // namespace

std::string given(const Values &v, PyObject *obj)
{
    if (v.nd == 0) return shown(obj);
    if (v.nd == 1) return std::to_string(v.n) + " value" + (v.n == 1 ? "" : "s");
    return "an array of shape " + shapeText(v.nd, v.dims);
}

Py_ssize_t firstNotFinite(const double *x, Py_ssize_t n)
{
    // A value is not finite when its exponent bits are all set: adding 1 to the lowest of them
    // then carries into the sign bit, which an OR over a run of values keeps. Four values a step
    // on the compiler's vectors, 64 a run.
    typedef uint64_t Bits __attribute__((vector_size(32)));
    const uint64_t EXPONENT = 0x7ff0000000000000ULL, CARRY = 1ULL << 52;
    const Py_ssize_t RUN = 64;
    Py_ssize_t k = 0;
    for (; k + RUN <= n; k += RUN) {
        Bits any = {};
        for (Py_ssize_t i = k; i < k + RUN; i += 4) {
            Bits bits;
            memcpy(&bits, x + i, sizeof bits);
            any |= (bits & EXPONENT) + CARRY;
        }
        if ((any[0] | any[1] | any[2] | any[3]) >> 63) break;
    }
    for (; k < n; ++k)
        if (!isfinite(x[k])) return k;
    return -1;
}

bool notFinite(const Values &v, Py_ssize_t k, const char *what, bool rows)
{
    const std::string at = rows && v.nd >= 2 ? indexOf(k, v.nd, v.dims) : std::to_string(k);
    bad(std::string(what) + "[" + at + "] is " + number(v.x[k]) +
        ": every value must be a finite number");
    return false;
}

bool finite(const Values &v, const char *what, bool rows)
{
    const Py_ssize_t k = firstNotFinite(v.x, v.n);
    return k < 0 || notFinite(v, k, what, rows);
}

Py_ssize_t countedValues(double *dst, const Values &v, PyObject *obj, const char *what,
                         Py_ssize_t lo, Py_ssize_t hi, const char *wanted)
{
    if (v.nd != 1 || v.n < lo || v.n > hi) {
        bad(std::string(what) + ": expected " + wanted + ", got " + given(v, obj));
        return -1;
    }
    if (!finite(v, what)) return -1;
    memcpy(dst, v.x, v.n * sizeof(double));
    return v.n;
}

Py_ssize_t values(double *dst, PyObject *obj, const char *what, Py_ssize_t lo, Py_ssize_t hi,
                  const char *wanted)
{
    Values v;
    return readValues(&v, obj, 1, what, wanted) ? countedValues(dst, v, obj, what, lo, hi, wanted)
                                                : -1;
}

bool scalar(PyObject *obj, double *x, const char *what)
{
    if (PyFloat_CheckExact(obj)) {
        *x = PyFloat_AS_DOUBLE(obj);
        return true;
    }
    if (PyArray_Check(obj) && PyArray_NDIM(arrayOf(obj)) == 0) {
        Values v;
        if (!readValues(&v, obj, 0, what, "a number")) return false;
        *x = v.x[0];
        return true;
    }
    if (itemValue(obj, x) == 0) return true;
    return notNumbers(obj, what, "a number");
}

bool wholeNumber(PyObject *obj, long long *n)
{
    if (!PyIndex_Check(obj) || PyBool_Check(obj)) return false;
    Ref index(PyNumber_Index(obj));
    if (!index) {
        PyErr_Clear();
        return false;
    }
    int overflow = 0;
    *n = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
    if (overflow) *n = overflow > 0 ? LLONG_MAX : LLONG_MIN;
    return true;
}

bool positive(double x, const char *what)
{
    if (isfinite(x) && x > 0) return true;
    bad(std::string(what) + ": " + number(x) + " is not a positive finite number");
    return false;
}

void *outArray(PyObject *obj, int nd, const Py_intptr_t *dims, const Values &in, const char *what,
               Element element)
{
    const char *const name = element == ELEMENT_FLOAT32 ? "float32" : "float64";
    Py_ssize_t want[MAX_DIMS];
    for (int d = 0; d < nd; ++d) want[d] = dims[d];
    const std::string wanted = std::string(what) + ": expected a writable C-ordered " + name +
                               " array of shape " + shapeText(nd, want) + ", got ";
    if (!PyArray_Check(obj)) return fail(PyExc_TypeError, wanted + shown(obj));
    PyArrayObject *p = arrayOf(obj);
    const int flags = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_WRITEABLE;
    const int has = PyArray_FLAGS(p), pnd = PyArray_NDIM(p);
    const npy_intp *pdims = PyArray_DIMS(p);
    bool same = pnd == nd;
    for (int d = 0; same && d < nd; ++d) same = pdims[d] == dims[d];
    if (!same) return bad(wanted + "an array of shape " + shapeText(pnd, pdims));
    const bool native = nativeOf(PyArray_DESCR(p), typeOf(element));
    if (!native || (has & flags) != flags)
        return bad(wanted + "one that is " +
                   (!native                        ? std::string("not native ") + name
                    : !(has & NPY_ARRAY_WRITEABLE) ? std::string("read only")
                                                   : std::string("not C-ordered")));
    // The results are written while the input is read: they must not share its memory.
    Py_ssize_t size = element == ELEMENT_FLOAT32 ? sizeof(float) : sizeof(double);
    for (int d = 0; d < nd; ++d) size *= dims[d];
    const char *o = static_cast<const char *>(PyArray_DATA(p)),
               *i = reinterpret_cast<const char *>(in.x);
    if (size > 0 && in.n > 0 && o < i + in.n * (Py_ssize_t)sizeof(double) && i < o + size)
        return bad(std::string(what) + ": shares memory with the input");
    return PyArray_DATA(p);
}

PyObject *pair(PyObject *a, PyObject *b)
{
    if (!a || !b) {
        Py_XDECREF(a);
        Py_XDECREF(b);
        return nullptr;
    }
    PyObject *t = PyTuple_New(2);
    if (!t) {
        Py_DECREF(a);
        Py_DECREF(b);
        return nullptr;
    }
    PyTuple_SET_ITEM(t, 0, a);
    PyTuple_SET_ITEM(t, 1, b);
    return t;
}
