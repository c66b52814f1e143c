// SPDX-License-Identifier: MIT
// python/kvo.cpp -- the Python module kvo: the built-in arm with the viewer's own kinematics,
// solver and Cartesian jog, and kvo_pose's JSON records as dictionaries. Every input is checked
// here, before any core routine runs: the core's fatal guards end the process, and a Python process
// must only ever see a TypeError or a ValueError. explain and replay run poseMain, kvo_pose's whole
// command line, with --json into a memory stream, so their fields and values are the program's by
// construction.
//
// The functions are plain CPython vectorcall functions (METH_FASTCALL), not pybind11 bindings:
// a call of forward costs about as much as the kinematics themselves, and pybind11's dispatcher,
// its argument vectors and its array constructors would double it. pybind11 still makes the
// module and lends its view of NumPy's C API (no NumPy headers needed to build). Messages are
// only ever built once an input is refused.
//
// Threads and the end of the process: the long calls (batches, the solver, the records) run
// without the GIL. A daemon thread may be inside one when Python finalises; taking the GIL back
// then would end the thread with pthread_exit, whose forced unwinding aborts the process if it
// meets a noexcept frame (pybind11's gil_scoped_release destructor is one). So the GIL is given
// back through the raw C API (withoutGil), a thread that finds the interpreter finalising after
// its work parks for good instead (the process is about to end; the finalising thread itself, in a
// __del__ of the teardown, keeps the GIL throughout), and no frame of this file holds a
// catch-all or a noexcept function around a call that can take the GIL back. Python objects held
// by the frames here are plain pointers, or Refs that let go only while their thread holds the
// GIL: an unwound thread leaks them rather than touch a dying interpreter.
#include "pose/cli.h"
#include "pose/keyseq.h"
#include "pose/poseinfo.h"

#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <ctype.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include <vector>

#ifndef KVO_VERSION
#error "KVO_VERSION: the build passes the project version in (python/CMakeLists.txt)"
#endif
#ifndef KVO_PYTHON_EXECUTABLE
#error                                                                                             \
    "KVO_PYTHON_EXECUTABLE: the build passes the interpreter it builds for (python/CMakeLists.txt)"
#endif

namespace py = pybind11;
using py::detail::npy_api;

namespace {

enum { JOINTS = 6 };

// The core reads the robot rows and writes every number of kvo_pose's records with the C
// library's formatted I/O, whose decimal point is the locale's: under a locale with a decimal
// comma, which a notebook may have set, the rows would read "1.5" as 1 and the JSON would hold
// "1,5". While the core runs, the calling thread uses the C locale (uselocale is per thread; the
// rest of the process keeps its own).
class CLocale {
  public:
    CLocale() : saved_(c() ? uselocale(c()) : (locale_t)0) {}
    ~CLocale()
    {
        if (saved_) uselocale(saved_);
    }
    CLocale(const CLocale &) = delete;
    CLocale &operator=(const CLocale &) = delete;

  private:
    static locale_t c()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);   // kept to the end
        return c;
    }
    locale_t saved_;
};

// The viewer's record before its first frame: the robot from its rows, the tool frame, the key
// steps. Built at import, under the C locale; the calls only read it, so they may run on several
// threads.
const Viewer &startState()
{
    static const Viewer &v = []() -> const Viewer & {
        CLocale c;
        return viewerStartRecord();
    }();
    return v;
}

// --- The GIL.

bool finalizing()
{
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
}

// Runs work() without the GIL and takes it back; see the top of the file. A thread that would be
// ended on taking it back sleeps until the process ends, as CPython's own threads do from 3.14 on.
// A thread that holds the GIL while the interpreter finalises is the finalising thread itself (a
// __del__ or a weakref callback run by the teardown; every other thread stops as it takes the GIL
// back): it keeps the GIL for the work and returns, for the teardown must go on.
template <class Work>
void withoutGil(Work &&work)
{
    if (finalizing()) {
        work();
        return;
    }
    PyThreadState *saved = PyEval_SaveThread();
    work();
    if (finalizing())
        for (;;) pause();
    PyEval_RestoreThread(saved);
}

// An owned reference, released only by a thread that holds the GIL (a thread unwound by
// pthread_exit does not).
class Ref {
  public:
    explicit Ref(PyObject *p = nullptr) : p_(p) {}
    ~Ref()
    {
        if (p_ && PyGILState_Check()) Py_DECREF(p_);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    PyObject *get() const
    {
        return p_;
    }
    PyObject *release()
    {
        PyObject *p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(PyObject *p)
    {
        if (p_) Py_DECREF(p_);
        p_ = p;
    }
    explicit operator bool() const
    {
        return p_ != nullptr;
    }

  private:
    PyObject *p_;
};

// --- Messages, built only when an input is refused. Every refusal returns null with the
// exception set, the way CPython's functions do.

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

npy_api &api()
{
    return npy_api::get();
}

bool nativeDouble(PyObject *descr)
{
    const auto *d = py::detail::array_descriptor_proxy(descr);
    const char native = PY_LITTLE_ENDIAN ? '<' : '>';
    return d->type_num == npy_api::NPY_DOUBLE_ && (d->byteorder == '=' || d->byteorder == native);
}

// A new C-ordered float64 array of the shape dims, its values not set.
PyObject *newArray(int nd, const Py_intptr_t *dims)
{
    npy_api &a = api();
    return a.PyArray_NewFromDescr_(a.PyArray_Type_, a.PyArray_DescrFromType_(npy_api::NPY_DOUBLE_),
                                   nd, dims, nullptr, nullptr, 0, nullptr);
}

double *dataOf(PyObject *array)
{
    return reinterpret_cast<double *>(py::detail::array_proxy(array)->data);
}

// The values of an argument, row by row: borrowed from a float64 C-ordered array, copied from a
// flat list or tuple of numbers, or from the float64 array NumPy makes of anything else that holds
// numbers (nested lists among them).
enum { LOCAL_VALUES = 16 };

struct Values {
    const double *x = nullptr;
    Py_ssize_t n = 0;   // values
    int nd = 0;         // dimensions: 0 for a single number
    Py_ssize_t dims[2] = {0, 0};
    Ref owner;   // the array holding x when one was made
    double local[LOCAL_VALUES];
};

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
            *x = copysign(INFINITY, _PyLong_Sign(item));   // refused as not finite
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
    const auto *p = py::detail::array_proxy(array);
    if (p->nd > maxNd) {
        Ref shape(PyObject_GetAttrString(array, "shape"));
        bad(std::string(what) + ": expected " + wanted + ", got an array of shape " +
            (shape ? shown(shape.get()) : "?"));
        return false;
    }
    v->nd = p->nd;
    v->n = 1;
    for (int k = 0; k < p->nd; ++k) v->n *= (v->dims[k] = p->dimensions[k]);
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
        (n > 0 &&
         (PyList_Check(items[0]) || PyTuple_Check(items[0]) || api().PyArray_Check_(items[0]))))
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

// Reads obj into v: numbers only (TypeError otherwise), at most maxNd dimensions (ValueError
// otherwise). Finiteness and counts are the caller's to check.
bool readValues(Values *v, PyObject *obj, int maxNd, const char *what, const char *wanted)
{
    npy_api &a = api();
    if (a.PyArray_Check_(obj)) {
        const auto *p = py::detail::array_proxy(obj);
        const int want = npy_api::NPY_ARRAY_C_CONTIGUOUS_ | npy_api::NPY_ARRAY_ALIGNED_;
        if ((p->flags & want) == want && nativeDouble(p->descr)) {
            if (!shapeOf(v, obj, maxNd, what, wanted)) return false;
            v->x = reinterpret_cast<const double *>(p->data);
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
    Ref array(a.PyArray_FromAny_(obj, nullptr, 0, 0, 0, nullptr));
    if (!array) {
        PyErr_Clear();   // a ragged nesting, for one
        bad(std::string(what) + ": expected " + wanted + ", got " + shown(obj));
        return false;
    }
    const char kind =
        py::detail::array_descriptor_proxy(py::detail::array_proxy(array.get())->descr)->kind;
    if (!strchr("biuf", kind) || kind == '\0') return notNumbers(obj, what, wanted);
    v->owner.reset(
        a.PyArray_FromAny_(array.get(), a.PyArray_DescrFromType_(npy_api::NPY_DOUBLE_), 0, 0,
                           npy_api::NPY_ARRAY_C_CONTIGUOUS_ | npy_api::NPY_ARRAY_ALIGNED_ |
                               npy_api::NPY_ARRAY_FORCECAST_,
                           nullptr));
    if (!v->owner) return false;
    if (!shapeOf(v, v->owner.get(), maxNd, what, wanted)) return false;
    v->x = dataOf(v->owner.get());
    return true;
}

// What was given, for a message.
std::string given(const Values &v, PyObject *obj)
{
    if (v.nd == 0) return shown(obj);
    if (v.nd == 1) return std::to_string(v.n) + " value" + (v.n == 1 ? "" : "s");
    return "an array of shape (" + std::to_string(v.dims[0]) + ", " + std::to_string(v.dims[1]) +
           ")";
}

// Every value finite; else ValueError naming the first that is not: what[k], or what[i, j] for
// rows of a batch.
bool finite(const Values &v, const char *what, bool rows = false)
{
    for (Py_ssize_t k = 0; k < v.n; ++k) {
        if (isfinite(v.x[k])) continue;
        const std::string at =
            rows && v.nd == 2 ? std::to_string(k / v.dims[1]) + ", " + std::to_string(k % v.dims[1])
                              : std::to_string(k);
        bad(std::string(what) + "[" + at + "] is " + number(v.x[k]) +
            ": every value must be a finite number");
        return false;
    }
    return true;
}

// The values v read from obj, a flat sequence of lo to hi finite numbers, into dst; returns how
// many, or -1.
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

// A flat sequence of lo to hi finite numbers into dst; returns how many, or -1.
Py_ssize_t values(double *dst, PyObject *obj, const char *what, Py_ssize_t lo, Py_ssize_t hi,
                  const char *wanted)
{
    Values v;
    return readValues(&v, obj, 1, what, wanted) ? countedValues(dst, v, obj, what, lo, hi, wanted)
                                                : -1;
}

// One number; TypeError for anything else.
bool scalar(PyObject *obj, double *x, const char *what)
{
    if (PyFloat_CheckExact(obj)) {
        *x = PyFloat_AS_DOUBLE(obj);
        return true;
    }
    if (api().PyArray_Check_(obj) && py::detail::array_proxy(obj)->nd == 0) {
        Values v;
        if (!readValues(&v, obj, 0, what, "a number")) return false;
        *x = v.x[0];
        return true;
    }
    if (itemValue(obj, x) == 0) return true;
    return notNumbers(obj, what, "a number");
}

bool positive(double x, const char *what)
{
    if (isfinite(x) && x > 0) return true;
    bad(std::string(what) + ": " + number(x) + " is not a positive finite number");
    return false;
}

// A rigid frame from a 4x4 matrix: a rotation (orthonormal to 1e-6, determinant +1) and a
// position, last row 0 0 0 1.
bool frameOf(Frame *f, PyObject *obj, const char *what)
{
    Values v;
    if (!readValues(&v, obj, 2, what, "a 4x4 frame (rotation and position, last row 0 0 0 1)"))
        return false;
    if (v.nd != 2 || v.dims[0] != 4 || v.dims[1] != 4) {
        bad(std::string(what) + ": expected a 4x4 frame, got " + given(v, obj));
        return false;
    }
    if (!finite(v, what)) return false;
    const double *m = v.x;   // row by row
    if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != 1) {
        bad(std::string(what) + ": the last row must be 0 0 0 1, got " + number(m[12]) + " " +
            number(m[13]) + " " + number(m[14]) + " " + number(m[15]));
        return false;
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) f->R.m[r + 3 * c] = m[4 * r + c];
    }
    f->p = Vec3{m[3], m[7], m[11]};
    Mat3 RtR, I;
    matTransMul(&RtR, &f->R, &f->R);
    matIdentity(&I);
    double worst = 0;   // largest element of R^T R - I
    for (int k = 0; k < 9; ++k) worst = fmax(worst, fabs(RtR.m[k] - I.m[k]));
    const double *R = f->R.m;
    const double det = R[0] * (R[4] * R[8] - R[7] * R[5]) - R[3] * (R[1] * R[8] - R[7] * R[2]) +
                       R[6] * (R[1] * R[5] - R[4] * R[2]);
    if (!(worst <= 1e-6) || det < 0) {
        bad(std::string(what) +
            ": the upper-left 3x3 block is not a rotation (R^T R differs from the identity by " +
            number(worst) + ", det R is " + number(det) + ")");
        return false;
    }
    return true;
}

// A frame as a 4x4 homogeneous matrix, row by row, into m.
void putFrame(double *m, const Frame &f)
{
    const double *R = f.R.m;   // column by column
    m[0] = R[0], m[1] = R[3], m[2] = R[6], m[3] = f.p.x;
    m[4] = R[1], m[5] = R[4], m[6] = R[7], m[7] = f.p.y;
    m[8] = R[2], m[9] = R[5], m[10] = R[8], m[11] = f.p.z;
    m[12] = 0, m[13] = 0, m[14] = 0, m[15] = 1;
}

// The Jacobian, stored by kinForward column by column, row by row into m.
void putJacobian(double *m, const double *J)
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < JOINTS; ++c) m[JOINTS * r + c] = J[r + 6 * c];
}

// A tuple of two new references; null (and both released) when it cannot be made.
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

// --- Arguments.

// Sorts the arguments of a vectorcall into out[0..count-1] by the parameter names, the first
// required of them positional or named; out[k] stays null for a parameter left out.
bool arguments(const char *function, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames,
               const char *const *names, int count, int required, PyObject **out)
{
    if (nargs > count) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments (%zd given)", function,
                     count, nargs);
        return false;
    }
    for (int k = 0; k < count; ++k) out[k] = k < nargs ? args[k] : nullptr;
    const Py_ssize_t named = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t i = 0; i < named; ++i) {
        PyObject *key = PyTuple_GET_ITEM(kwnames, i);
        const char *name = PyUnicode_AsUTF8(key);
        if (!name) return false;
        int k = 0;
        while (k < count && strcmp(names[k], name) != 0) ++k;
        if (k == count) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%s'", function,
                         name);
            return false;
        }
        if (out[k]) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function,
                         name);
            return false;
        }
        out[k] = args[nargs + i];
    }
    for (int k = 0; k < required; ++k)
        if (!out[k]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", function,
                         names[k]);
            return false;
        }
    return true;
}

// --- forward and tool.

const char kJointsWanted[] = "the 6 joint values in radians, or an N x 6 array of them";

// The joint values of forward and tool: one pose (6 values) or a batch (N x 6); else null.
bool joints(Values *v, PyObject *obj)
{
    if (!readValues(v, obj, 2, "q", kJointsWanted)) return false;
    if (!(v->nd == 1 || v->nd == 2) || v->dims[v->nd - 1] != JOINTS) {
        if (v->nd == 1)
            bad("q: expected the 6 joint values in radians, got " + given(*v, obj));
        else
            bad(std::string("q: expected ") + kJointsWanted + ", got " + given(*v, obj));
        return false;
    }
    return finite(*v, "q", true);
}

PyObject *oneArgument(const char *function, PyObject *const *args, Py_ssize_t nargs,
                      PyObject *kwnames, const char *name)
{
    if (nargs == 1 && !kwnames) return args[0];
    const char *names[] = {name};
    PyObject *arg;
    return arguments(function, args, nargs, kwnames, names, 1, 1, &arg) ? arg : nullptr;
}

// The flange frames (and Jacobians, when J is not null) of poses rows, from q: F holds 16 values
// per pose, J 36. Bit for bit what one call per pose gives: the same kinForward per row.
void forwardRows(const double *q, Py_ssize_t poses, double *F, double *J, const Frame *tool)
{
    const Robot *robot = &startState().robot;
    double Jc[6 * JOINTS];
    Frame flange, at;
    for (Py_ssize_t i = 0; i < poses; ++i) {
        kinForward(robot, q + JOINTS * i, &flange, Jc);
        if (tool) frameCompose(&at, &flange, tool);
        putFrame(F + 16 * i, tool ? at : flange);
        if (J) putJacobian(J + 36 * i, Jc);
    }
}

// Poses from this many on are computed without the GIL.
enum { UNLOCKED_POSES = 64 };

PyObject *frames(PyObject *qObj, bool tool)
{
    Values v;
    if (!joints(&v, qObj)) return nullptr;
    const bool batch = v.nd == 2;
    const Py_ssize_t poses = batch ? v.dims[0] : 1;
    const Py_intptr_t fDims[3] = {poses, 4, 4}, jDims[3] = {poses, 6, JOINTS};
    PyObject *F = newArray(batch ? 3 : 2, batch ? fDims : fDims + 1);
    PyObject *J = tool || !F ? nullptr : newArray(batch ? 3 : 2, batch ? jDims : jDims + 1);
    if (!F || (!tool && !J)) {
        Py_XDECREF(F);
        return nullptr;
    }
    double *f = dataOf(F), *j = J ? dataOf(J) : nullptr;
    const Frame *toolFrame = tool ? &startState().toolFrame : nullptr;
    if (poses >= UNLOCKED_POSES)
        withoutGil([&] { forwardRows(v.x, poses, f, j, toolFrame); });
    else
        forwardRows(v.x, poses, f, j, toolFrame);
    return tool ? F : pair(F, J);
}

PyObject *forward(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PyObject *q = oneArgument("forward", args, nargs, kwnames, "q");
    return q ? frames(q, false) : nullptr;
}

PyObject *tool(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PyObject *q = oneArgument("tool", args, nargs, kwnames, "q");
    return q ? frames(q, true) : nullptr;
}

// For the benchmark script: seconds kinForward takes over the rows of q, alone (no arrays, no
// Python), so that a batched forward can be compared with the core in the same process.
PyObject *forwardCoreSeconds(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PyObject *qObj = oneArgument("_forward_core_seconds", args, nargs, kwnames, "q");
    Values v;
    if (!qObj || !joints(&v, qObj)) return nullptr;
    const Py_ssize_t poses = v.nd == 2 ? v.dims[0] : 1;
    double seconds = 0;
    withoutGil([&] {
        const Robot *robot = &startState().robot;
        double J[6 * JOINTS];
        Frame flange;
        volatile double sink = 0;   // keeps every call's results alive
        timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        for (Py_ssize_t i = 0; i < poses; ++i) {
            kinForward(robot, v.x + JOINTS * i, &flange, J);
            sink = sink + flange.p.x + J[35];
        }
        clock_gettime(CLOCK_MONOTONIC, &t1);
        seconds = (t1.tv_sec - t0.tv_sec) + 1e-9 * (t1.tv_nsec - t0.tv_nsec);
    });
    return PyFloat_FromDouble(seconds);
}

// --- inverse and jog.

PyObject *inverse(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    static const char *const names[] = {"target",  "q0",           "max_iter",     "tol_ori",
                                        "tol_pos", "max_ori_step", "max_pos_step", "dq_max"};
    PyObject *a[8];
    if (!arguments("inverse", args, nargs, kwnames, names, 8, 2, a)) return nullptr;
    Frame target;
    double q[JOINTS], dqMax[JOINTS];
    if (!frameOf(&target, a[0], "target")) return nullptr;
    if (values(q, a[1], "q0", JOINTS, JOINTS, "the 6 start joint values in radians") < 0)
        return nullptr;
    long long maxIter = 1000;
    if (a[2]) {
        if (!PyIndex_Check(a[2]) || PyFloat_Check(a[2]))
            return fail(PyExc_TypeError, "max_iter: expected a whole number, got " + shown(a[2]));
        int overflow = 0;
        Ref index(PyNumber_Index(a[2]));
        if (!index) return nullptr;
        maxIter = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
        if (overflow || maxIter < 0 || maxIter > INT_MAX)
            return bad("max_iter: " + shown(index.get()) + " is not a pass budget from 0 to " +
                       std::to_string(INT_MAX));
    }
    double limits[4] = {5e-4, 5e-4, 0.2, 0.2};   // the jog's tolerances and caps
    for (int k = 0; k < 4; ++k) {
        if (a[3 + k] && !scalar(a[3 + k], &limits[k], names[3 + k])) return nullptr;
        if (!positive(limits[k], names[3 + k])) return nullptr;
    }
    if (!a[7]) {
        for (double &x : dqMax) x = 0.2;
    } else {
        Values d;
        const char wanted[] = "a number or 6 numbers, radians";
        if (!readValues(&d, a[7], 1, "dq_max", wanted)) return nullptr;
        if (d.nd == 0)
            for (double &x : dqMax) x = d.x[0];
        else if (countedValues(dqMax, d, a[7], "dq_max", JOINTS, JOINTS, wanted) < 0)
            return nullptr;
    }
    for (int k = 0; k < JOINTS; ++k)
        if (!(isfinite(dqMax[k]) && dqMax[k] > 0))
            return bad("dq_max[" + std::to_string(k) + "]: " + number(dqMax[k]) +
                       " is not a positive finite number");
    int code;
    withoutGil([&] {
        code = kinInverse(&startState().robot, &target, q, (int)maxIter, limits[0], limits[1],
                          limits[2], limits[3], dqMax);
    });
    const Py_intptr_t dims[1] = {JOINTS};
    PyObject *out = newArray(1, dims);
    if (out) memcpy(dataOf(out), q, sizeof q);
    return pair(out, PyLong_FromLong(code));
}

const char kAxeWanted[] = "6 joint values in degrees, and the gripper opening if you like";

bool jogLimit(PyObject *obj, double *dQl)
{
    if (!scalar(obj, dQl, "dql")) return false;
    if (isfinite(*dQl) && *dQl >= 0.5) return true;
    bad("dql: " + number(*dQl) +
        " is not a jog limit: give a finite number of degrees, at least 0.5 (the viewer's floor)");
    return false;
}

// A jog is a microsecond: it keeps the GIL.
PyObject *jog(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    static const char *const names[] = {"axe_deg", "key", "dql"};
    PyObject *a[3];
    if (!arguments("jog", args, nargs, kwnames, names, 3, 2, a)) return nullptr;
    const Viewer &v = startState();
    double axe[AXE_COUNT];
    memcpy(axe, v.axe, sizeof axe);   // the start's gripper opening when left out
    const Py_ssize_t n = values(axe, a[0], "axe_deg", JOINTS, AXE_COUNT, kAxeWanted);
    if (n < 0) return nullptr;
    int key = -1;
    if (PyUnicode_Check(a[1]) && PyUnicode_GET_LENGTH(a[1]) == 1) {
        const Py_UCS4 c = PyUnicode_READ_CHAR(a[1], 0);
        for (int k = 0; k < POSE_JOG_KEYS; ++k)
            if (c == poseJogKeys[k]) key = c;
    }
    if (key < 0) {
        std::string list;
        for (unsigned char k : poseJogKeys) list += std::string(list.empty() ? "" : " ") + char(k);
        return bad("key: " + shown(a[1]) + " is not a Cartesian key, one of " + list);
    }
    double dQl = 10.0;
    if (a[2] && !jogLimit(a[2], &dQl)) return nullptr;
    const int oki =
        cartJog((unsigned char)key, &v.robot, &v.toolFrame, v.linStep, v.angStep, dQl, axe);
    const Py_intptr_t dims[1] = {n};
    PyObject *out = newArray(1, dims);
    if (out) memcpy(dataOf(out), axe, n * sizeof(double));
    return pair(out, PyLong_FromLong(oki));
}

// --- The records.

PyObject *jsonLoads;   // json.loads, taken at import and kept

// poseMain with args after the program's name; its JSON object as a dict.
PyObject *runPose(const std::vector<std::string> &args)
{
    std::vector<char *> argv{(char *)"kvo_pose"};
    for (const std::string &s : args) argv.push_back((char *)s.c_str());
    argv.push_back(nullptr);
    std::string text, message;
    int status;
    withoutGil([&] {
        CLocale c;
        status = poseCapture((int)argv.size() - 1, argv.data(), &text, &message);
    });
    if (status != 0) {
        // Only reached for something the checks here let through: the program's own first line.
        message = message.substr(0, message.find('\n'));
        if (message.rfind("kvo_pose: ", 0) == 0) message.erase(0, 10);
        if (status == 2) return bad(message);
        return fail(PyExc_RuntimeError, message.empty() ? "kvo_pose failed" : message);
    }
    Ref s(PyUnicode_DecodeUTF8(text.data(), (Py_ssize_t)text.size(), "strict"));
    return s ? PyObject_CallOneArg(jsonLoads, s.get()) : nullptr;
}

PyObject *explain(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PyObject *axeObj = oneArgument("explain", args, nargs, kwnames, "axe_deg");
    double axe[AXE_COUNT];
    const Py_ssize_t n =
        axeObj ? values(axe, axeObj, "axe_deg", JOINTS, AXE_COUNT, kAxeWanted) : -1;
    if (n < 0) return nullptr;
    std::vector<std::string> argv{"--json", "--"};   // after "--" every argument is a value
    for (Py_ssize_t i = 0; i < n; ++i) argv.push_back(exact(axe[i]));
    return runPose(argv);
}

// The key names of keys (a string of names separated by blanks, or an iterable of names) into
// sequence as kvo_pose takes it.
bool keyNames(std::string *sequence, PyObject *keysObj)
{
    std::vector<std::string> names;
    const bool joined = !PyUnicode_Check(keysObj);   // a list goes to kvo_pose joined by blanks
    if (!joined) {
        Py_ssize_t size;
        const char *c = PyUnicode_AsUTF8AndSize(keysObj, &size);
        if (!c) return false;
        const std::string s(c, size);
        *sequence = s;
        if (s.find('\0') != std::string::npos) {
            bad("keys: the sequence holds a NUL character");
            return false;
        }
        size_t at = 0;
        while ((at = s.find_first_not_of(" \t\n\v\f\r", at)) != std::string::npos) {
            size_t end = s.find_first_of(" \t\n\v\f\r", at);
            names.push_back(s.substr(at, end - at));
            at = end;
        }
    } else {
        Ref it(PyObject_GetIter(keysObj));
        if (!it) {
            PyErr_Clear();
            fail(PyExc_TypeError,
                 "keys: expected a string of key names separated by blanks, or a list of names, "
                 "got " +
                     shown(keysObj));
            return false;
        }
        while (PyObject *raw = PyIter_Next(it.get())) {
            Ref item(raw);
            Py_ssize_t size;
            const char *c = PyUnicode_Check(raw) ? PyUnicode_AsUTF8AndSize(raw, &size) : nullptr;
            if (!c) {
                PyErr_Clear();
                fail(PyExc_TypeError, "keys: every name must be a string, got " + shown(raw));
                return false;
            }
            names.push_back(std::string(c, size));
        }
        if (PyErr_Occurred()) return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // One word each: a key name, or NAME*N for N presses of it (kvo_pose's key sequence).
        const char *word = names[i].c_str();
        KeyRun run;
        const int one = names[i].find('\0') == std::string::npos && keyRunNext(&word, &run) &&
                        *word == '\0' && !isspace((unsigned char)names[i][0]);
        if (!one || run.fault != KEY_RUN_OK) {
            Ref name(PyUnicode_DecodeUTF8(names[i].data(), (Py_ssize_t)names[i].size(), "replace"));
            const std::string shownName = name ? shown(name.get()) : names[i];
            if (one && run.fault == KEY_RUN_BAD_COUNT)
                bad("keys: " + shownName + " repeats its key a bad number of times (key " +
                    std::to_string(i + 1) + "): write NAME*N with N from 1 to " +
                    std::to_string(KEY_REPEAT_MAX));
            else
                bad("keys: unknown key name " + shownName + " (key " + std::to_string(i + 1) +
                    "); the names are those of kvo_pose --help");
            return false;
        }
        if (joined) *sequence += (i ? " " : "") + names[i];
    }
    return true;
}

PyObject *replay(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    static const char *const names[] = {"keys", "start", "dql"};
    PyObject *a[3];
    if (!arguments("replay", args, nargs, kwnames, names, 3, 1, a)) return nullptr;
    std::string sequence;
    if (!keyNames(&sequence, a[0])) return nullptr;
    std::vector<std::string> argv{"--json"};
    if (a[2] && a[2] != Py_None) {
        double dQl;
        if (!jogLimit(a[2], &dQl)) return nullptr;
        argv.insert(argv.end(), {"--dql", exact(dQl)});
    }
    if (a[1] && a[1] != Py_None) {
        double axe[AXE_COUNT];
        const Py_ssize_t n = values(axe, a[1], "start", JOINTS, AXE_COUNT, kAxeWanted);
        if (n < 0) return nullptr;
        argv.push_back("--from");
        for (Py_ssize_t i = 0; i < n; ++i) argv.push_back(exact(axe[i]));
    }
    argv.insert(argv.end(), {"--keys", sequence});
    return runPose(argv);
}

// --- The documentation.

const char kModuleDoc[] =
    R"(The KVO_Visu robot arm in Python: the viewer's own kinematics, solver and jog.

The module wraps the viewer's built-in six-joint arm (no display, no GL). It
is built for Debian's interpreter, /usr/bin/python3, and uses NumPy arrays.
Angles are radians unless the name ends in _deg; lengths are the arm's units
(links 1 long, shoulder 1.5 high, tool 0.371 beyond the flange).

forward(q)             flange frame (4x4) and Jacobian (6x6) of joint values q;
                       for an N x 6 array q, N frames and N Jacobians
tool(q)                the tool frame in base coordinates, forward(q)[0] @ TOOL_FRAME
inverse(target, q0)    the iterative solver towards a flange frame, from q0
jog(axe_deg, key)      one Cartesian jog of the viewer (keys x X y Y z Z l L t T r R)
explain(axe_deg)       kvo_pose --json for a pose, as a dict
replay(keys, start=None, dql=None)
                       kvo_pose --json [--from] [--dql] --keys for a key sequence
TOOL_FRAME             the tool frame in flange axes (4x4, read only)
__version__            the project's version, as kvo_pose --version prints it

Input that is not numbers where numbers are wanted (a string, None) raises
TypeError; a wrong shape, a number that is not finite, an unknown key raises
ValueError; no call ends the process.)";

const char kForwardDoc[] = R"(forward(q) -> (F, J)

The flange frame and the Jacobian of the joint values q (6 numbers, radians).

F is the 4x4 homogeneous flange frame in base coordinates (rotation columns
are the flange's x, y, z axes; last column the origin). J is the 6x6 Jacobian
in flange axes, rows vx vy vz wx wy wz (linear, then angular velocity of the
flange), one column per joint, per radian. The tool frame (0.371 along the
flange's y axis) is not applied: see tool(q). Both are float64 ndarrays.

With q an N x 6 array (one pose per row), F is N x 4 x 4 and J is N x 6 x 6,
each pose bit for bit what forward of that row gives; a batch of 64 poses or
more is computed without the GIL.)";

const char kToolDoc[] = R"(tool(q) -> T

The tool frame in base coordinates for the joint values q (6 numbers,
radians): forward(q)[0] @ TOOL_FRAME, composed as the viewer composes it, so
that T[:3, 3] is the X, Y, Z of the viewer's overlay. With q an N x 6 array,
T is N x 4 x 4.)";

const char kInverseDoc[] =
    R"(inverse(target, q0, max_iter=1000, tol_ori=5e-4, tol_pos=5e-4, max_ori_step=0.2, max_pos_step=0.2, dq_max=0.2) -> (q, code)

The viewer's iterative Jacobian solver from q0 (6 numbers, radians) towards the
flange frame target (a 4x4 frame as forward gives it: a rotation, orthonormal
to 1e-6, and a position; last row 0 0 0 1).

Each pass caps the position error at max_pos_step and the orientation error
at max_ori_step, solves one 6x6 system, and shrinks the correction so that no
joint moves more than dq_max (radians; one number for every joint, or 6). It
stops when the orientation error < tol_ori and the position error < tol_pos.
The defaults are the viewer's jog's arguments.

code is the solver's result: k >= 0, converged after k corrections; -2, no
convergence after max_iter + 1 corrections; -3, a singular system. q is the
last iterate in every case (on -3, the values before the failing pass). The
solver runs without the GIL.)";

const char kJogDoc[] = R"(jog(axe_deg, key, dql=10.0) -> (axe_deg, oki)

One Cartesian jog of the viewer from the joint values axe_deg (6 values in
degrees, or 7 with the gripper opening, which never changes). key is one of
x X y Y z Z (tool +/- 0.025 along the base axes) or l L t T r R (tool turned
+/- 0.5 degree about its own z, x, y axes). dql is the viewer's jog limit in
degrees (at least 0.5): every joint moves by at most dql.

Returns the new joint values (as many as given) and oki, the solver's result
the viewer shows: on oki < 0 the joints do not move.)";

const char kExplainDoc[] = R"(explain(axe_deg) -> dict

kvo_pose --json for the pose axe_deg (6 joint values in degrees, or 7 with the
gripper opening; 40 when left out), as a dict with the program's fields and
values: mode, axe, dQl, overlay (the viewer's first two status lines), tool
(x, y, z, cap, ass, rol), flange (p, and R row by row), jacobian (rows vx vy vz
wx wy wz), singular_values, condition (None when infinite), manipulability,
singularities (name, distance, unit, threshold, near) and near.)";

const char kReplayDoc[] = R"(replay(keys, start=None, dql=None) -> dict

kvo_pose --json [--dql dql] [--from start] --keys keys: the keys replayed
through the viewer's own key rules, one frame per key, from the viewer's start
state, or from the joint values start (6 values in degrees, or 7 with the
gripper opening) with the jog limit dql (degrees, at least 0.5). keys is a
string of key names separated by blanks ("x x 2 +") or a list of names; the
names are kvo_pose's (+ - 1-7 c C d D f F p P e E V v x X y Y z Z l L t T r R,
Escape Delete Left Up Right Down PageUp PageDown Home End Insert). The dict
holds the program's fields and values: mode, keys, count, applied, escape,
overlay (the four status lines), tool, axe, selAxe, oki, perspective, dQl,
camera and light.)";

const char kCoreDoc[] = R"(_forward_core_seconds(q) -> float

For scripts/bench-python.py: the seconds the C++ kinForward takes over the
rows of q (an N x 6 array), with no Python and no arrays in between.)";

#define KVO_FAST(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))
const int kFastCall = METH_FASTCALL | METH_KEYWORDS;

PyMethodDef kMethods[] = {
    {"forward", KVO_FAST(forward), kFastCall, kForwardDoc},
    {"tool", KVO_FAST(tool), kFastCall, kToolDoc},
    {"inverse", KVO_FAST(inverse), kFastCall, kInverseDoc},
    {"jog", KVO_FAST(jog), kFastCall, kJogDoc},
    {"explain", KVO_FAST(explain), kFastCall, kExplainDoc},
    {"replay", KVO_FAST(replay), kFastCall, kReplayDoc},
    {"_forward_core_seconds", KVO_FAST(forwardCoreSeconds), kFastCall, kCoreDoc},
    {nullptr, nullptr, 0, nullptr}};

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

}   // namespace

PYBIND11_MODULE(kvo, m)
{
    importNumpy();
    m.doc() = kModuleDoc;
    startState();
    if (PyModule_AddFunctions(m.ptr(), kMethods) != 0) throw py::error_already_set();
    py::object loads = py::module_::import("json").attr("loads");
    jsonLoads = loads.release().ptr();

    double t[16];
    putFrame(t, startState().toolFrame);
    const Py_intptr_t dims[2] = {4, 4};
    py::object toolFrame = py::reinterpret_steal<py::object>(newArray(2, dims));
    if (!toolFrame) throw py::error_already_set();
    memcpy(dataOf(toolFrame.ptr()), t, sizeof t);
    py::detail::array_proxy(toolFrame.ptr())->flags &= ~npy_api::NPY_ARRAY_WRITEABLE_;
    m.attr("TOOL_FRAME") = toolFrame;
    m.attr("__version__") = KVO_VERSION;
}
