// SPDX-License-Identifier: MIT
// python/picture.cpp -- picture and movie of the module kvo: the viewer's frames as NumPy arrays
// and GIF files, drawn by kvo_shot's work (shot/capi.h) in _kvo_shot.so, which lies beside the
// module and is loaded by the first call. `import kvo` and every other function thus work where
// libEGL is missing or EGL finds no driver; there these two raise a RuntimeError that names the
// Debian packages. The arguments are checked here, with replay's names, units and messages,
// before anything is drawn; the drawing runs without the GIL, and _kvo_shot lets the calls of
// several threads take turns.
#include "python/functions.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "shot/capi.h"

#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

#include <mutex>
#include <string>

namespace {

const char kPackages[] = "libegl1 libegl-mesa0";

struct Api {
    void (*size)(const KvoShotRequest *, int *, int *);
    int (*picture)(const KvoShotRequest *, unsigned char *, char *, size_t);
    int (*png)(const unsigned char *, int, int, unsigned char **, size_t *, char *, size_t);
    int (*movie)(const KvoShotRequest *, const char *, const double *, long, int, char *, size_t);
    void (*release)(void *);
};
Api shot;
std::string loadError;   // why _kvo_shot.so could not be loaded, once tried
std::once_flag loaded;
PyObject *newPicture;   // kvo._new_picture(h, w): an empty Picture, kept

// _kvo_shot.so from the module's own folder (not the loader's search path: an installed module
// and a build tree's must each take their own).
void load()
{
    Dl_info self;
    std::string path = "_kvo_shot.so";
    if (dladdr((void *)&pictureMethods, &self) && self.dli_fname) {
        const std::string file = self.dli_fname;
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) path = file.substr(0, slash + 1) + path;
    }
    void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *why = dlerror();
        loadError = std::string("kvo.picture and kvo.movie need EGL with Mesa's driver (Debian "
                                "packages ") +
                    kPackages + "): " + (why ? why : path + " cannot be loaded");
        return;
    }
    shot.size = (decltype(shot.size))dlsym(lib, "kvoShotSize");
    shot.picture = (decltype(shot.picture))dlsym(lib, "kvoShotPicture");
    shot.png = (decltype(shot.png))dlsym(lib, "kvoShotPng");
    shot.movie = (decltype(shot.movie))dlsym(lib, "kvoShotMovie");
    shot.release = (decltype(shot.release))dlsym(lib, "kvoShotFree");
    if (!shot.size || !shot.picture || !shot.png || !shot.movie || !shot.release) {
        shot = Api();
        loadError = path + " is not the drawing library of this module";
    }
}

bool loadShot()
{
    std::call_once(loaded, load);
    if (shot.picture) return true;
    PyErr_SetString(PyExc_RuntimeError, loadError.c_str());
    return false;
}

// The arguments of picture and movie, by name.
struct PictureArgs {
    Arg path, keys, poses, delay_ms, start_deg, dql_deg, window, size, solutions;
};

PyObject *picture(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *movie(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

#define AT(f) offsetof(PictureArgs, f)
const Param kPictureParams[] = {
    {"keys", AT(keys), "None", PARAM_POSITIONAL, ""},
    {"start_deg", AT(start_deg), "None", PARAM_POSITIONAL, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_POSITIONAL, "deg"},
    {"window", AT(window), "'main'", PARAM_POSITIONAL, ""},
    {"size", AT(size), "None", PARAM_POSITIONAL, "px"},
    {"start", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
    {"solutions", AT(solutions), "None", PARAM_KEYWORD, ""},
};
const Param kMovieParams[] = {
    {"path", AT(path), nullptr, PARAM_POSITIONAL, ""},
    {"keys", AT(keys), "None", PARAM_KEYWORD, ""},
    {"poses", AT(poses), "None", PARAM_KEYWORD, "deg"},
    {"delay_ms", AT(delay_ms), "100", PARAM_KEYWORD, "ms"},
    {"start_deg", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
    {"size", AT(size), "None", PARAM_KEYWORD, "px"},
    {"start", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
};
#undef AT
const Signature kPicture = {"picture",       picture,    KVO_PARAMS(kPictureParams),
                            "Picture",       1,          SUMMARY_NAMES,
                            kPictureSummary, kPictureDoc};
const Signature kMovie = {
    "movie", movie, KVO_PARAMS(kMovieParams), nullptr, 2, SUMMARY_ELIDED, kMovieSummary, kMovieDoc};

// The request from the arguments both functions share: keys (None: none), start_deg, dql_deg
// (None: left out; named in the messages as the caller named them), size (None: the window's
// start size).
bool requestOf(KvoShotRequest *r, std::string *sequence, const PictureArgs &a)
{
    PyObject *keys = a.keys.value, *start = a.start_deg.value, *dql = a.dql_deg.value,
             *size = a.size.value;
    const char *startName = a.start_deg.name, *limitName = a.dql_deg.name;
    *r = KvoShotRequest();
    r->size = sizeof *r;
    r->window = KVO_SHOT_MAIN;
    r->delayMs = KVO_SHOT_DELAY_MS;
    sequence->clear();
    if (keys && keys != Py_None && !keyNames(sequence, keys)) return false;
    if (sequence->find_first_not_of(" \t\n\v\f\r") != std::string::npos)
        r->start.keys = sequence->c_str();
    if (start && start != Py_None) {
        const Py_ssize_t n = values(r->start.from, start, startName, JOINTS, AXE_COUNT, kAxeWanted);
        if (n < 0) return false;
        r->start.fromCount = (int)n;
    }
    if (dql && dql != Py_None) {
        if (!jogLimitOf(dql, &r->start.dQl, limitName)) return false;
        r->start.dqlGiven = 1;
    }
    if (size && size != Py_None) {
        Ref fast(PySequence_Check(size) && !PyUnicode_Check(size) ? PySequence_Fast(size, "size")
                                                                  : nullptr);
        long wh[2] = {0, 0};
        bool ok = fast && PySequence_Fast_GET_SIZE(fast.get()) == 2;
        for (int i = 0; ok && i < 2; ++i) {
            PyObject *v = PySequence_Fast_GET_ITEM(fast.get(), i);   // borrowed
            ok = PyIndex_Check(v) && !PyBool_Check(v);
            if (ok) wh[i] = PyLong_AsLong(v);
            if (ok && wh[i] == -1 && PyErr_Occurred()) PyErr_Clear(), wh[i] = 0;
        }
        PyErr_Clear();
        if (!ok)
            return fail(PyExc_TypeError, "size: expected (width, height), two whole numbers "
                                         "of pixels, got " +
                                             shown(size)),
                   false;
        if (wh[0] < 1 || wh[1] < 1 || wh[0] > KVO_SHOT_SIZE_MAX || wh[1] > KVO_SHOT_SIZE_MAX)
            return bad("size: " + shown(size) + " is out of range: 1 to " +
                       std::to_string((int)KVO_SHOT_SIZE_MAX) + " pixels each way"),
                   false;
        r->w = (int)wh[0];
        r->h = (int)wh[1];
    }
    return true;
}

PyObject *picture(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PictureArgs a = {};
    if (!parseArgs(kPicture, args, nargs, kwnames, &a)) return nullptr;
    KvoShotRequest r;
    std::string sequence;
    if (!requestOf(&r, &sequence, a)) return nullptr;
    static const char *const windows[] = {"main", "help"};
    if (PyObject *window = a.window.value; window && window != Py_None) {
        const int k = choice(window, "window", windows, 2);
        if (k < 0) return nullptr;
        r.window = k;
    }
    if (PyObject *tool = a.solutions.value; tool && tool != Py_None) {
        Values tv;
        const char wanted[] = "a 4x4 tool frame (rotation and position, last row 0 0 0 1)";
        if (!readValues(&tv, tool, 2, "solutions", wanted)) return nullptr;
        if (tv.nd != 2 || tv.dims[0] != 4 || tv.dims[1] != 4)
            return bad("solutions: expected a 4x4 tool frame, got " + given(tv, tool));
        if (!finite(tv, "solutions") || !frameFrom(&r.solutionsTool, tv.x, "solutions"))
            return nullptr;
        if (r.window == KVO_SHOT_HELP)
            return bad("solutions: the configurations are drawn in the main window, not 'help'");
        r.solutions = 1;
    }
    if (!loadShot()) return nullptr;
    int w, h;
    shot.size(&r, &w, &h);
    Ref pic(PyObject_CallFunction(newPicture, "ii", h, w));
    if (!pic) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(pic.get(), &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0)
        return nullptr;
    char msg[512];
    int status;
    withoutGil([&] {
        CLocale c;
        status = shot.picture(&r, (unsigned char *)view.buf, msg, sizeof msg);
    });
    PyBuffer_Release(&view);
    if (status) return fail(PyExc_RuntimeError, msg);
    return pic.release();
}

// _png(a): the PNG bytes of an (H, W, 3) uint8 array (Picture._repr_png_).
PyObject *png(PyObject *, PyObject *a)
{
    if (!loadShot()) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(a, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) return nullptr;
    const bool ok = view.ndim == 3 && view.shape[2] == 3 && view.itemsize == 1 && view.format &&
                    strcmp(view.format, "B") == 0 && view.shape[0] >= 1 && view.shape[1] >= 1 &&
                    view.shape[0] <= KVO_SHOT_SIZE_MAX && view.shape[1] <= KVO_SHOT_SIZE_MAX;
    if (!ok) {
        PyBuffer_Release(&view);
        return bad("expected an (H, W, 3) array of uint8");
    }
    unsigned char *data = nullptr;
    size_t n = 0;
    char msg[512];
    int status;
    withoutGil([&] {
        status = shot.png((const unsigned char *)view.buf, (int)view.shape[1], (int)view.shape[0],
                          &data, &n, msg, sizeof msg);
    });
    PyBuffer_Release(&view);
    if (status) return fail(PyExc_RuntimeError, msg);
    PyObject *bytes = PyBytes_FromStringAndSize((const char *)data, (Py_ssize_t)n);
    shot.release(data);
    return bytes;
}

PyObject *movie(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PictureArgs a = {};
    if (!parseArgs(kMovie, args, nargs, kwnames, &a)) return nullptr;
    PyObject *pathBytes = nullptr;
    if (!PyUnicode_FSConverter(a.path.value, &pathBytes)) return nullptr;
    Ref path(pathBytes);
    KvoShotRequest r;
    std::string sequence;
    if (!requestOf(&r, &sequence, a)) return nullptr;
    if (PyObject *delay = a.delay_ms.value; delay && delay != Py_None) {
        double d;
        if (!scalar(delay, &d, "delay_ms")) return nullptr;
        if (!(d >= 0 && d <= KVO_SHOT_DELAY_MAX_MS))
            return bad("delay_ms: " + number(d) + " is not 0 to " +
                       std::to_string((int)KVO_SHOT_DELAY_MAX_MS));
        r.delayMs = (int)(d + 0.5);
    }
    Values poses;
    if (PyObject *rows = a.poses.value; rows && rows != Py_None) {
        const char wanted[] = "an N x 6 or N x 7 array of joint values in degrees";
        if (!readValues(&poses, rows, 2, "poses", wanted)) return nullptr;
        if (poses.nd != 2 || (poses.dims[1] != JOINTS && poses.dims[1] != AXE_COUNT) ||
            poses.dims[0] < 1)
            return bad(std::string("poses: expected ") + wanted + ", got " + given(poses, rows));
        if (!finite(poses, "poses", true)) return nullptr;
    }
    if (!loadShot()) return nullptr;
    char msg[512];
    const char *file = PyBytes_AS_STRING(path.get());
    int status;
    withoutGil([&] {
        CLocale c;
        status = shot.movie(&r, file, poses.x, poses.x ? (long)poses.dims[0] : 0,
                            poses.x ? (int)poses.dims[1] : 0, msg, sizeof msg);
    });
    if (status) return fail(PyExc_RuntimeError, msg);
    Py_RETURN_NONE;
}

const PyMethodDef kPngMethods[] = {
    {"_png", png, METH_O, "_png(a) -> bytes: the PNG of an (H, W, 3) uint8 array"},
    {nullptr, nullptr, 0, nullptr}};

// The picture type: a NumPy array that knows how a notebook shows it.
const char kPictureClass[] = R"(
import numpy as _np

class Picture(_np.ndarray):
    """A frame of the viewer, as picture() makes it: an (H, W, 3) uint8 array, RGB,
    top row first (np.asarray gives the plain array; plt.imshow takes either), that
    a notebook shows as an image by itself (_repr_png_)."""

    def _repr_png_(self):
        if self.ndim != 3 or self.shape[2] != 3 or self.dtype != _np.uint8:
            return None
        return _png(_np.ascontiguousarray(self))

def _new_picture(h, w):
    return _np.empty((h, w, 3), dtype=_np.uint8).view(Picture)

Picture.__module__ = "kvo"
)";

}   // namespace

PyMethodDef *pictureMethods()
{
    static const Signature *const functions[] = {&kPicture, &kMovie};
    static PyMethodDef *table = methodTable(functions, 2, kPngMethods);
    return table;
}

int addPictureType(PyObject *module)
{
    PyObject *dict = PyModule_GetDict(module);   // borrowed
    if (!PyDict_GetItemString(dict, "__builtins__") &&
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) != 0)
        return -1;
    Ref done(PyRun_String(kPictureClass, Py_file_input, dict, dict));
    if (!done) return -1;
    newPicture = PyDict_GetItemString(dict, "_new_picture");   // borrowed
    if (!newPicture) return -1;
    Py_INCREF(newPicture);   // kept
    return 0;
}
