// SPDX-License-Identifier: MIT
// python/picture.cpp -- kvo.picture and kvo.movie: the viewer's frames as NumPy arrays and GIF
// files, drawn by kvo_shot's work (shot/capi.h) in _kvo_shot.so, which lies beside the module and
// is loaded by the first call: `import kvo` and every other function work where EGL has no driver
// or libEGL is missing, and there these two raise a RuntimeError that names the Debian packages.
// The arguments are checked here, with the names and units of kvo.replay (start and dql in
// degrees; start_deg and dql_deg say so in their names), before anything is drawn. The drawing
// runs without the GIL; _kvo_shot serialises the calls of several threads.
#include "python/picture.h"

#include "shot/capi.h"
#include "pose/poseinfo.h"

#include <Python.h>

#include <dlfcn.h>
#include <math.h>
#include <mutex>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

const char kPackages[] = "libegl1 libegl-mesa0";

struct Api {
    void (*size)(const KvoShotRequest *, int *, int *);
    int (*picture)(const KvoShotRequest *, unsigned char *, char *, size_t);
    int (*png)(const unsigned char *, int, int, unsigned char **, size_t *, char *, size_t);
    int (*movie)(const KvoShotRequest *, const char *, const double *, long, int, int, char *,
                 size_t);
    void (*release)(void *);
};
Api api;
std::string loadError;   // why _kvo_shot.so could not be loaded, once tried
std::once_flag loaded;
PyObject *newPicture;   // kvo._new_picture(h, w): an empty Picture

void load()
{
    Dl_info self;
    std::string path = "_kvo_shot.so";
    if (dladdr((void *)&registerPictures, &self) && self.dli_fname) {
        std::string file = self.dli_fname;
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) path = file.substr(0, slash + 1) + path;
    }
    void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *why = dlerror();
        loadError = std::string("kvo.picture and kvo.movie need EGL with Mesa's driver (the Debian "
                                "packages ") +
                    kPackages + "): " + (why ? why : path + " cannot be loaded");
        return;
    }
    api.size = (decltype(api.size))dlsym(lib, "kvoShotSize");
    api.picture = (decltype(api.picture))dlsym(lib, "kvoShotPicture");
    api.png = (decltype(api.png))dlsym(lib, "kvoShotPng");
    api.movie = (decltype(api.movie))dlsym(lib, "kvoShotMovie");
    api.release = (decltype(api.release))dlsym(lib, "kvoShotFree");
    if (!api.size || !api.picture || !api.png || !api.movie || !api.release) {
        api = Api();
        loadError = path + " is not this module's drawing library";
    }
}

bool haveApi()
{
    std::call_once(loaded, load);
    if (api.picture) return true;
    PyErr_SetString(PyExc_RuntimeError, loadError.c_str());
    return false;
}

PyObject *valueError(const std::string &s)
{
    PyErr_SetString(PyExc_ValueError, s.c_str());
    return nullptr;
}

// One of two names for the same argument (start and start_deg): at most one may be given.
bool either(PyObject **out, PyObject *a, PyObject *b, const char *na, const char *nb)
{
    if (a && a != Py_None && b && b != Py_None) {
        PyErr_Format(PyExc_TypeError, "give %s or %s, not both", na, nb);
        return false;
    }
    *out = a && a != Py_None ? a : b && b != Py_None ? b : nullptr;
    return true;
}

// The key names as kvo_pose takes them: a string of names separated by blanks, or an iterable of
// names; each one must be a key of the viewer.
bool keysOf(std::string *seq, PyObject *keys)
{
    seq->clear();
    if (!keys || keys == Py_None) return true;
    PyObject *fast = nullptr;
    if (PyUnicode_Check(keys)) {
        PyObject *split = PyObject_CallMethod(keys, "split", nullptr);
        if (!split) return false;
        fast = PySequence_Fast(split, "keys");
        Py_DECREF(split);
    } else {
        fast = PySequence_Fast(keys, "keys: expected a string of key names separated by blanks, "
                                     "or a list of names");
    }
    if (!fast) return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast);
    bool ok = true;
    for (Py_ssize_t i = 0; i < n && ok; ++i) {
        PyObject *item = PySequence_Fast_GET_ITEM(fast, i);   // borrowed
        Py_ssize_t size;
        const char *c = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &size) : nullptr;
        if (!c) {
            PyErr_Clear();
            PyErr_SetString(PyExc_TypeError, "keys: every name must be a string");
            ok = false;
            break;
        }
        PoseKey key;
        if (strlen(c) != (size_t)size || !poseKeyNamed(&key, c)) {
            PyObject *shown = PyObject_Repr(item);
            const char *s = shown ? PyUnicode_AsUTF8(shown) : "?";
            valueError(std::string("keys: unknown key name ") + (s ? s : "?") + " (key " +
                       std::to_string(i + 1) + "); the names are those of kvo_pose --help");
            Py_XDECREF(shown);
            ok = false;
            break;
        }
        if (i) *seq += ' ';
        *seq += c;
    }
    Py_DECREF(fast);
    return ok;
}

bool finiteNumber(double *x, PyObject *o, const char *what)
{
    *x = PyFloat_AsDouble(o);
    if (*x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "%s: expected a number", what);
        return false;
    }
    if (!isfinite(*x)) {
        valueError(std::string(what) + ": not finite");
        return false;
    }
    return true;
}

// The request from the arguments shared by both functions.
bool requestOf(KvoShotRequest *r, std::string *seq, PyObject *keys, PyObject *start, PyObject *dql,
               PyObject *size)
{
    *r = KvoShotRequest();
    if (!keysOf(seq, keys)) return false;
    r->keys = seq->empty() ? nullptr : seq->c_str();
    if (start) {
        PyObject *fast = PySequence_Fast(start, "start: expected 6 joint values in degrees (a "
                                                "seventh, the gripper opening, may follow)");
        if (!fast) return false;
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast);
        bool ok = n == 6 || n == 7;
        if (!ok)
            valueError("start: " + std::to_string(n) +
                       " values given: give 6 joint values in "
                       "degrees, and a seventh, the gripper opening, if you like");
        for (Py_ssize_t i = 0; ok && i < n; ++i) {
            const std::string what = "start[" + std::to_string(i) + "]";
            ok = finiteNumber(&r->from[i], PySequence_Fast_GET_ITEM(fast, i), what.c_str());
        }
        Py_DECREF(fast);
        if (!ok) return false;
        r->fromCount = (int)n;
    }
    if (dql) {
        if (!finiteNumber(&r->dql, dql, "dql")) return false;
        if (!(r->dql >= 0.5)) return valueError("dql: below 0.5, the viewer's floor"), false;
        r->dqlGiven = 1;
    }
    if (size && size != Py_None) {
        long wh[2];
        PyObject *fast = PySequence_Fast(size, "size: expected (width, height) in pixels");
        if (!fast) return false;
        bool ok = PySequence_Fast_GET_SIZE(fast) == 2;
        for (int i = 0; ok && i < 2; ++i) {
            wh[i] = PyLong_AsLong(PySequence_Fast_GET_ITEM(fast, i));
            if (wh[i] == -1 && PyErr_Occurred()) PyErr_Clear(), ok = false;
        }
        Py_DECREF(fast);
        if (!ok) return valueError("size: expected (width, height), two whole numbers"), false;
        if (wh[0] < 1 || wh[1] < 1 || wh[0] > 8192 || wh[1] > 8192)
            return valueError("size: (" + std::to_string(wh[0]) + ", " + std::to_string(wh[1]) +
                              ") is out of range: 1 to 8192 pixels each"),
                   false;
        r->w = (int)wh[0], r->h = (int)wh[1];
    }
    return true;
}

PyObject *picture(PyObject *, PyObject *args, PyObject *kw)
{
    static const char *names[] = {"keys", "start",     "dql",     "window",
                                  "size", "start_deg", "dql_deg", nullptr};
    PyObject *keys = nullptr, *start = nullptr, *dql = nullptr, *size = nullptr;
    PyObject *startDeg = nullptr, *dqlDeg = nullptr;
    const char *window = "main";
    if (!PyArg_ParseTupleAndKeywords(args, kw, "|OOOzO$OO:picture", (char **)names, &keys, &start,
                                     &dql, &window, &size, &startDeg, &dqlDeg))
        return nullptr;
    PyObject *s, *d;
    if (!either(&s, start, startDeg, "start", "start_deg") ||
        !either(&d, dql, dqlDeg, "dql", "dql_deg"))
        return nullptr;
    KvoShotRequest r;
    std::string seq;
    if (!requestOf(&r, &seq, keys, s, d, size)) return nullptr;
    if (!window || (strcmp(window, "main") != 0 && strcmp(window, "help") != 0))
        return valueError("window: \"main\" or \"help\"");
    r.window = strcmp(window, "help") == 0;
    if (!haveApi()) return nullptr;
    int w, h;
    api.size(&r, &w, &h);
    PyObject *pic = PyObject_CallFunction(newPicture, "ii", h, w);
    if (!pic) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(pic, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
        Py_DECREF(pic);
        return nullptr;
    }
    char msg[512];
    PyThreadState *t = PyEval_SaveThread();
    const int status = api.picture(&r, (unsigned char *)view.buf, msg, sizeof msg);
    PyEval_RestoreThread(t);
    PyBuffer_Release(&view);
    if (status) {
        Py_DECREF(pic);
        PyErr_SetString(PyExc_RuntimeError, msg);
        return nullptr;
    }
    return pic;
}

// _png(a): the PNG bytes of an (H, W, 3) uint8 C-contiguous array (Picture._repr_png_).
PyObject *png(PyObject *, PyObject *a)
{
    if (!haveApi()) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(a, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT | PyBUF_ND) != 0)
        return nullptr;
    const bool ok = view.ndim == 3 && view.shape[2] == 3 && view.itemsize == 1 &&
                    view.shape[0] >= 1 && view.shape[1] >= 1 && view.shape[0] <= 8192 &&
                    view.shape[1] <= 8192;
    if (!ok) {
        PyBuffer_Release(&view);
        return valueError("expected an (H, W, 3) array of uint8");
    }
    unsigned char *data = nullptr;
    size_t n = 0;
    char msg[512];
    PyThreadState *t = PyEval_SaveThread();
    const int status = api.png((const unsigned char *)view.buf, (int)view.shape[1],
                               (int)view.shape[0], &data, &n, msg, sizeof msg);
    PyEval_RestoreThread(t);
    PyBuffer_Release(&view);
    if (status) {
        PyErr_SetString(PyExc_RuntimeError, msg);
        return nullptr;
    }
    PyObject *bytes = PyBytes_FromStringAndSize((const char *)data, (Py_ssize_t)n);
    api.release(data);
    return bytes;
}

PyObject *movie(PyObject *, PyObject *args, PyObject *kw)
{
    static const char *names[] = {"path", "keys", "poses",     "delay_ms", "start",
                                  "dql",  "size", "start_deg", "dql_deg",  nullptr};
    PyObject *pathObj, *keys = nullptr, *poses = nullptr, *delay = nullptr, *start = nullptr;
    PyObject *dql = nullptr, *size = nullptr, *startDeg = nullptr, *dqlDeg = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kw, "O&|$OOOOOOOO:movie", (char **)names,
                                     PyUnicode_FSConverter, &pathObj, &keys, &poses, &delay, &start,
                                     &dql, &size, &startDeg, &dqlDeg))
        return nullptr;
    struct Held {
        PyObject *p;
        ~Held()
        {
            Py_XDECREF(p);
        }
    } path{pathObj}, rows{nullptr};
    PyObject *s, *d;
    if (!either(&s, start, startDeg, "start", "start_deg") ||
        !either(&d, dql, dqlDeg, "dql", "dql_deg"))
        return nullptr;
    KvoShotRequest r;
    std::string seq;
    if (!requestOf(&r, &seq, keys, s, d, size)) return nullptr;
    long delayMs = 100;
    if (delay && delay != Py_None) {
        delayMs = PyLong_AsLong(delay);
        if (delayMs == -1 && PyErr_Occurred()) return nullptr;
        if (delayMs < 0 || delayMs > 655350)
            return valueError("delay_ms: 0 to 655350 milliseconds");
    }
    const double *values = nullptr;
    long count = 0;
    int cols = 0;
    Py_buffer view = {};
    bool haveView = false;
    if (poses && poses != Py_None) {
        PyObject *numpy = PyImport_ImportModule("numpy");
        if (!numpy) return nullptr;
        rows.p = PyObject_CallMethod(numpy, "ascontiguousarray", "(Os)", poses, "float64");
        Py_DECREF(numpy);
        if (!rows.p) return nullptr;
        if (PyObject_GetBuffer(rows.p, &view, PyBUF_C_CONTIGUOUS | PyBUF_ND) != 0) return nullptr;
        haveView = true;
        if (view.ndim != 2 || (view.shape[1] != 6 && view.shape[1] != 7) || view.shape[0] < 1) {
            PyBuffer_Release(&view);
            return valueError("poses: expected an N x 6 or N x 7 array of joint values in degrees");
        }
        values = (const double *)view.buf;
        count = (long)view.shape[0];
        cols = (int)view.shape[1];
        for (long i = 0; i < count * cols; ++i)
            if (!isfinite(values[i])) {
                PyBuffer_Release(&view);
                return valueError("poses[" + std::to_string(i / cols) + ", " +
                                  std::to_string(i % cols) + "]: not finite");
            }
    }
    if (!haveApi()) {
        if (haveView) PyBuffer_Release(&view);
        return nullptr;
    }
    char msg[512];
    const char *file = PyBytes_AsString(path.p);
    PyThreadState *t = PyEval_SaveThread();
    const int status = api.movie(&r, file, values, count, cols, (int)delayMs, msg, sizeof msg);
    PyEval_RestoreThread(t);
    if (haveView) PyBuffer_Release(&view);
    if (status) {
        PyErr_SetString(PyExc_RuntimeError, msg);
        return nullptr;
    }
    Py_RETURN_NONE;
}

const char kPictureDoc[] =
    R"(picture(keys=None, start=None, dql=None, window="main", size=None) -> Picture

The frame the viewer draws after the keys, as kvo_shot writes it: pixel for
pixel what kvo_visu's window shows, drawn with no display (Mesa's EGL). keys,
start and dql are kvo.replay's (start: 6 or 7 joint values in degrees, dql the
jog limit in degrees; start_deg and dql_deg are the same arguments). window is
"main" or "help"; size (width, height) is the window's size after a resize.
The Picture is an (H, W, 3) uint8 NumPy array that a notebook shows as an image
and plt.imshow takes. Raises RuntimeError, naming the Debian packages, where EGL
has no driver.)";

const char kMovieDoc[] =
    R"(movie(path, *, keys=None, poses=None, delay_ms=100, start=None, dql=None, size=None)

Writes the main window's animation as a GIF file at path, as kvo_shot --gif
does: the start frame and one frame per key; or, with poses (an N x 6 or N x 7
array of joint values in degrees, a trajectory), one frame per row from the
state the keys leave. Each frame shows delay_ms milliseconds. The file is
written beside path and renamed: a failure leaves path as it was.)";

PyMethodDef kMethods[] = {
    {"picture", (PyCFunction)(void (*)())picture, METH_VARARGS | METH_KEYWORDS, kPictureDoc},
    {"movie", (PyCFunction)(void (*)())movie, METH_VARARGS | METH_KEYWORDS, kMovieDoc},
    {"_png", (PyCFunction)png, METH_O, "_png(a) -> bytes: the PNG of an (H, W, 3) uint8 array"},
    {nullptr, nullptr, 0, nullptr}};

// The picture type: a NumPy array that knows how a notebook shows it.
const char kPictureClass[] = R"(
import numpy as _np

class Picture(_np.ndarray):
    """A frame of the viewer: an (H, W, 3) uint8 array (np.asarray gives the plain
    array, plt.imshow takes it) that a notebook shows as an image by itself."""

    def _repr_png_(self):
        if self.ndim != 3 or self.shape[2] != 3 or self.dtype != _np.uint8:
            return None
        return _png(_np.ascontiguousarray(self))

def _new_picture(h, w):
    return _np.empty((h, w, 3), dtype=_np.uint8).view(Picture)

Picture.__module__ = "kvo"
)";

}   // namespace

int registerPictures(PyObject *module)
{
    if (PyModule_AddFunctions(module, kMethods) != 0) return -1;
    PyObject *dict = PyModule_GetDict(module);   // borrowed
    if (PyDict_GetItemString(dict, "__builtins__") == nullptr &&
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) != 0)
        return -1;
    PyObject *done = PyRun_String(kPictureClass, Py_file_input, dict, dict);
    if (!done) return -1;
    Py_DECREF(done);
    newPicture = PyDict_GetItemString(dict, "_new_picture");
    if (!newPicture) return -1;
    Py_INCREF(newPicture);
    return 0;
}
