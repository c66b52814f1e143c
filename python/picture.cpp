// SPDX-License-Identifier: MIT
// python/picture.cpp -- picture and movie of the module kvo: the viewer's frames as NumPy arrays
// and GIF files, drawn by kvo_shot's work (shot/capi.h) in _kvo_shot.so, which lies beside the
// module and is loaded by the first call. `import kvo` and every other function thus work where
// libEGL is missing or EGL finds no driver; there these two raise a RuntimeError that names the
// Debian packages. The arguments are checked here, with replay's names, units and messages,
// before anything is drawn; the drawing runs without the GIL on a thread of the module's pool,
// stopped between two keys or frames by a KeyboardInterrupt, and _kvo_shot lets the calls of
// several threads take turns.
#include "python/functions.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "shot/capi.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

const char kPackages[] = "libegl1 libegl-mesa0";

// The entry points of _kvo_shot.so, filled by load() as a whole or left null as a whole. Where a
// function takes a char * and a size_t last, it writes its error text there; the callers read that
// text when the status is not 0 (for formatOf, when the result is negative).
struct Api {
    void (*size)(const KvoShotRequest *, int *, int *);
    int (*channels)(const KvoShotRequest *);
    int (*pngAlpha)(const unsigned char *, int, int, unsigned char **, size_t *, char *, size_t);
    int (*picture)(const KvoShotRequest *, unsigned char *, char *, size_t);
    int (*png)(const unsigned char *, int, int, unsigned char **, size_t *, char *, size_t);
    int (*movie)(const KvoShotRequest *, const char *, const double *, long, int, char *, size_t);
    int (*movieBytes)(const KvoShotRequest *, const double *, long, int, unsigned char **, size_t *,
                      long *, char *, size_t);
    int (*formatOf)(const char *, char *, size_t);
    int (*save)(const char *, const void *, size_t, char *, size_t);
    void (*release)(void *);
};
Api shot;
std::string loadError;   // why _kvo_shot.so could not be loaded, once tried
// load() runs once per process, and a failure is kept like a success: later calls raise the same
// loadError without trying again, so packages installed meanwhile are noticed by a new process.
std::once_flag loaded;
PyObject *newPicture;   // kvo._new_picture(h, w): an empty Picture, kept
PyObject *newMovie;     // kvo.Movie, kept

// _kvo_shot.so from the module's own folder (not the loader's search path: an installed module
// and a build tree's must each take their own).
void load()
{
    Dl_info self;
    std::string path = "_kvo_shot.so";
    // dladdr turns the address of a function of this module into the file it was loaded from. The
    // part up to the last slash is kept: /a/b/kvo.so gives /a/b/_kvo_shot.so.
    if (dladdr((void *)&pictureMethods, &self) && self.dli_fname) {
        const std::string file = self.dli_fname;
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) path = file.substr(0, slash + 1) + path;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one is reported as a
    // load error and not in the middle of a drawing. RTLD_LOCAL keeps its symbols out of the
    // lookup of libraries loaded later. The handle is not closed on success, since the pointers in
    // shot need the library to stay mapped.
    void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *why = dlerror();
        loadError = std::string("kvo.picture and kvo.movie need EGL with Mesa's driver (Debian "
                                "packages ") +
                    kPackages + "): " + (why ? why : path + " cannot be loaded");
        return;
    }
    // Each cast takes its type from the field of Api, and dlsym checks no signature. A change to a
    // declaration in shot/capi.h must therefore be repeated in Api, or the call passes its
    // arguments wrongly without a message.
    shot.size = (decltype(shot.size))dlsym(lib, "kvoShotSize");
    shot.channels = (decltype(shot.channels))dlsym(lib, "kvoShotChannels");
    shot.pngAlpha = (decltype(shot.pngAlpha))dlsym(lib, "kvoShotPngAlpha");
    shot.picture = (decltype(shot.picture))dlsym(lib, "kvoShotPicture");
    shot.png = (decltype(shot.png))dlsym(lib, "kvoShotPng");
    shot.movie = (decltype(shot.movie))dlsym(lib, "kvoShotMovie");
    shot.movieBytes = (decltype(shot.movieBytes))dlsym(lib, "kvoShotMovieBytes");
    shot.formatOf = (decltype(shot.formatOf))dlsym(lib, "kvoShotFormatOf");
    shot.save = (decltype(shot.save))dlsym(lib, "kvoShotSave");
    shot.release = (decltype(shot.release))dlsym(lib, "kvoShotFree");
    if (!shot.size || !shot.channels || !shot.pngAlpha || !shot.picture || !shot.png ||
        !shot.movie || !shot.movieBytes || !shot.formatOf || !shot.save || !shot.release) {
        // One missing symbol empties the whole table. loadShot looks at shot.picture alone, so a
        // half-filled table would pass its test and a later call would go through a null pointer.
        shot = Api();
        loadError = path + " is not the drawing library of this module";
    }
}

// Must succeed before any pointer in shot is used, and needs the GIL, because it sets the Python
// error on failure. The callers return at once when it is false.
bool loadShot()
{
    std::call_once(loaded, load);
    if (shot.picture) return true;
    PyErr_SetString(PyExc_RuntimeError, loadError.c_str());
    return false;
}

// The arguments of picture and movie, by name.
struct PictureArgs {
    // One struct serves both functions. It starts zeroed, and a field without a row in the
    // function's table keeps a null value, which the shared code reads as not given: movie has no
    // rows for window, link or solutions, for example.
    Arg path, keys, delay_ms, start_deg, dql_deg, window, size, format, ghosts, trace;
    Arg q, poses_deg, camera_deg, light_deg, view, fit, scale, overlay, background, link;
    Arg ellipsoid, singular, axes;   // the drawings over the arm
    Arg solutions;
};

// Declared ahead because the two Signature tables hold these pointers, while movieArguments in
// turn reads movie's table of parameters.
PyObject *picture(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *movie(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

// A row names its field by byte offset, so two rows can fill the same one: start and start_deg
// both land in a.start_deg, dql and dql_deg in a.dql_deg. The Arg's name tells which spelling the
// caller used.
#define AT(f) offsetof(PictureArgs, f)
// The scene's options, picture's and movie's alike, in this order in both.
// clang-format off
#define SCENE_PARAMS                                                                               \
    {"camera_deg", AT(camera_deg), "None", PARAM_KEYWORD, "deg"},                                  \
    {"light_deg", AT(light_deg), "None", PARAM_KEYWORD, "deg"},                                    \
    {"view", AT(view), "None", PARAM_KEYWORD, ""},                                                 \
    {"fit", AT(fit), "False", PARAM_KEYWORD, ""},                                                  \
    {"scale", AT(scale), "1", PARAM_KEYWORD, ""},                                                  \
    {"overlay", AT(overlay), "'all'", PARAM_KEYWORD, ""},                                          \
    {"background", AT(background), "None", PARAM_KEYWORD, ""},                                     \
    {"ellipsoid", AT(ellipsoid), "None", PARAM_KEYWORD, ""},                                       \
    {"singular", AT(singular), "False", PARAM_KEYWORD, ""},                                        \
    {"axes", AT(axes), "False", PARAM_KEYWORD, ""}
// clang-format on
const Param kPictureParams[] = {
    {"keys", AT(keys), "None", PARAM_POSITIONAL, ""},
    {"start_deg", AT(start_deg), "None", PARAM_POSITIONAL, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_POSITIONAL, "deg"},
    {"window", AT(window), "'main'", PARAM_POSITIONAL, ""},
    {"size", AT(size), "None", PARAM_POSITIONAL, "px"},
    {"ghosts", AT(ghosts), "None", PARAM_KEYWORD, "rad"},
    {"trace", AT(trace), "False", PARAM_KEYWORD, ""},
    {"link", AT(link), "None", PARAM_KEYWORD, ""},
    {"start", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
    {"q", AT(q), "None", PARAM_KEYWORD, "rad"},
    SCENE_PARAMS,
    {"solutions", AT(solutions), "None", PARAM_KEYWORD, ""},
};
// poses= is not a row: it took degrees, against the module's rule, and is refused by name
// (movie), so that no call that gave it draws radians read as degrees or the other way round.
const Param kMovieParams[] = {
    {"path", AT(path), nullptr, PARAM_POSITIONAL, ""},
    {"keys", AT(keys), "None", PARAM_KEYWORD, ""},
    {"delay_ms", AT(delay_ms), "100", PARAM_KEYWORD, "ms"},
    {"start_deg", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
    {"size", AT(size), "None", PARAM_KEYWORD, "px"},
    {"format", AT(format), "None", PARAM_KEYWORD, ""},
    {"ghosts", AT(ghosts), "None", PARAM_KEYWORD, "rad"},
    {"trace", AT(trace), "False", PARAM_KEYWORD, ""},
    {"start", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
    {"q", AT(q), "None", PARAM_KEYWORD, "rad"},
    {"poses_deg", AT(poses_deg), "None", PARAM_KEYWORD, "deg"},
    SCENE_PARAMS,
};
#undef SCENE_PARAMS
#undef AT
const Signature kPicture = {"picture",       picture,    KVO_PARAMS(kPictureParams),
                            "Picture",       1,          SUMMARY_NAMES,
                            kPictureSummary, kPictureDoc};
const Signature kMovie = {
    "movie", movie, KVO_PARAMS(kMovieParams), nullptr, 2, SUMMARY_ELIDED, kMovieSummary, kMovieDoc};

// camera_deg or light_deg: (azimuth, elevation, distance), degrees and a length, into v.
bool triple(PyObject *obj, const char *what, bool camera, double v[3])
{
    // The same text serves as the description of what is expected for the camera and for the
    // light; the limits on the values are tested separately below, once exactly three numbers have
    // been read.
    const char wanted[] = "(azimuth, elevation, distance): two angles in degrees and a length";
    if (values(v, obj, what, 3, 3, wanted) < 0) return false;
    if (fabs(v[0]) > 360 || fabs(v[1]) > 360)   // as kvo_shot takes them
        return bad(std::string(what) + ": " + shown(obj) + ": the angles are -360 to 360 degrees"),
               false;
    if (fabs(v[2]) > 1e6)
        return bad(std::string(what) + ": " + shown(obj) + ": the distance is at most 1e6"), false;
    // Only the camera needs a distance above 0; a light may have 0 or a negative one. Written as a
    // negation, the test also refuses a NaN, for which v[2] > 0 is false.
    if (camera && !(v[2] > 0))
        return bad(std::string(what) + ": the distance " + number(v[2]) + " is not above 0"), false;
    return true;
}

// The picture's look from camera_deg, light_deg, view, fit, scale, overlay and background.
bool lookOf(KvoShotRequest *r, const PictureArgs &a)
{
    // A missing argument and an explicit None count alike, so None leaves the request's own
    // default in place. r->w and r->h must already be set when this function runs, because scale
    // is checked against them.
    auto given = [](const Arg &x) { return x.value && x.value != Py_None; };
    if (given(a.camera_deg)) {
        if (!triple(a.camera_deg.value, "camera_deg", true, r->camera)) return false;
        r->cameraGiven = 1;
    }
    if (given(a.light_deg)) {
        if (!triple(a.light_deg.value, "light_deg", false, r->light)) return false;
        r->lightGiven = 1;
    }
    if (given(a.view)) {
        // KvoShotView's order, after KVO_SHOT_VIEW_KEPT.
        static const char *const views[] = {"front", "back",  "right",      "left",
                                            "above", "below", "perspective"};
        const int k = choice(a.view.value, "view", views, 7);
        if (k < 0) return false;
        // The index in views is added to the first enum value, so 'front' (0) is
        // KVO_SHOT_VIEW_FRONT itself and 'left' (3) is three after it. A name added in the middle
        // of the list must be added at the same place in the enum.
        r->view = KVO_SHOT_VIEW_FRONT + k;
    }
    if (given(a.fit)) {
        // Any object with a truth value is taken here, unlike flagOf's strict True or False. A
        // negative result means that the object's own truth test raised, and that error is passed
        // on.
        const int truth = PyObject_IsTrue(a.fit.value);
        if (truth < 0) return false;
        r->fit = truth;
    }
    if (given(a.scale)) {
        PyObject *k = a.scale.value;
        // True is an int to Python, so without PyBool_Check scale=True would pass as 1. Other
        // types become 0, and an int too large for a long comes back as -1 with an error set; the
        // error is cleared and both end in the message below.
        const long n = PyLong_Check(k) && !PyBool_Check(k) ? PyLong_AsLong(k) : 0;
        PyErr_Clear();
        if (n < 1 || n > KVO_SHOT_SCALE_MAX)
            return bad("scale: " + shown(k) + " is not a whole number 1 to " +
                       std::to_string((int)KVO_SHOT_SCALE_MAX)),
                   false;
        // The size must divide evenly: (801, 600) at scale 2 leaves a remainder of 1 and is
        // refused. When size was left out, w and h are still 0 and 0 % n is 0, so this test says
        // nothing about the window's start size.
        if (r->w % n || r->h % n)
            return bad("size: (" + std::to_string(r->w) + ", " + std::to_string(r->h) +
                       ") is not a whole number of pixels at scale " + std::to_string(n)),
                   false;
        r->scale = (int)n;
    }
    if (given(a.overlay)) {
        static const char *const lines[] = {"all", "none", "joints", "tool"};   // KvoShotOverlay's
        const int k = choice(a.overlay.value, "overlay", lines, 4);
        if (k < 0) return false;
        // The index is stored as it is, so lines must list the names by their enum values from 0.
        r->overlay = k;
    }
    if (given(a.background)) {
        PyObject *b = a.background.value;
        // A string that has no UTF-8 form, such as one with a lone surrogate, gives null here. The
        // error is cleared, hex stays empty, and the argument falls through to the ValueError at
        // the end like an object that is no string.
        const char *s = PyUnicode_Check(b) ? PyUnicode_AsUTF8(b) : nullptr;
        PyErr_Clear();
        std::string hex = s ? s : "";
        if (hex == "white") hex = "ffffff";
        if (hex.size() == 7 && hex[0] == '#') hex.erase(0, 1);
        // 'none' is compared with the string as given, not with hex, so '#none' is not accepted.
        if (s && strcmp(s, "none") == 0) {
            r->background = KVO_SHOT_BACKGROUND_NONE;
        } else if (hex.size() == 6 &&
                   hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            // The digits were checked above, so strtoul has no sign, blank or 0x prefix to accept.
            // '#1a2b3c' loses its '#', becomes 0x1a2b3c, and is split into the bytes 26, 43 and
            // 60, red first.
            const unsigned long rgb = strtoul(hex.c_str(), nullptr, 16);
            r->background = KVO_SHOT_BACKGROUND_RGB;
            r->backgroundRgb[0] = (unsigned char)(rgb >> 16);
            r->backgroundRgb[1] = (unsigned char)(rgb >> 8);
            r->backgroundRgb[2] = (unsigned char)rgb;
        } else {
            return bad("background: " + shown(b) +
                       " is not 'RRGGBB' (six hex digits, '#' before them if you like), "
                       "'white' or 'none'"),
                   false;
        }
    }
    return true;
}

// A joint vector: numbers, not key names (an array of numbers, or a sequence whose first item is
// one), for picture's first argument.
bool jointVector(PyObject *obj)
{
    // This only chooses between two readings of picture's first argument, so errors met on the way
    // are cleared. An array is judged by its type alone, and a wrong length is left for startOfQ
    // to report. A string, an empty sequence or a list starting with a string is not a joint
    // vector and stays the keys.
    if (PyArray_Check(obj)) return PyTypeNum_ISNUMBER(PyArray_TYPE(arrayOf(obj)));
    if (PyUnicode_Check(obj) || !PySequence_Check(obj) || PySequence_Size(obj) < 1) {
        PyErr_Clear();
        return false;
    }
    Ref first(PySequence_GetItem(obj, 0));
    PyErr_Clear();
    return first && PyNumber_Check(first.get()) && !PyUnicode_Check(first.get());
}

// q, joint values in radians, as degrees into the request's start pose (the gripper opening the
// start's). start_deg names the same pose: both given is an error.
bool startOfQ(KvoShotRequest *r, PyObject *q, const Arg &start)
{
    // Call this after requestOf, which resets *r and would wipe the pose written here. start.name
    // is the spelling the caller used, so the message says start or start_deg accordingly.
    if (start.value && start.value != Py_None)
        return fail(PyExc_TypeError,
                    std::string("give q (radians) or ") + start.name + " (degrees), not both"),
               false;
    double rad[JOINTS];
    if (values(rad, q, "q", JOINTS, JOINTS, "the 6 joint values in radians") < 0) return false;
    // The request holds degrees: 1.5708 rad is stored as about 90. fromCount is then 6 and not 7,
    // which marks the gripper opening as not given.
    for (int i = 0; i < JOINTS; ++i) r->start.from[i] = rad[i] * RAD_TO_DEG;
    r->start.fromCount = JOINTS;
    return true;
}

// A drawing's switch: True or False (None: False).
bool flagOf(int *flag, PyObject *obj, const char *what)
{
    // Compared by identity: 1, 0 or a NumPy bool is refused with a TypeError, although fit and
    // trace take anything with a truth value.
    if (!obj || obj == Py_None || obj == Py_False) return *flag = 0, true;
    if (obj == Py_True) return *flag = 1, true;
    return fail(PyExc_TypeError, std::string(what) + ": expected True or False, got " + shown(obj)),
           false;
}

// The drawings over the arm: ellipsoid None, 'velocity' or 'force'; singular and axes.
bool drawingsOf(KvoShotRequest *r, const PictureArgs &a)
{
    static const char *const ellipsoids[] = {"velocity", "force"};
    // None leaves the field as requestOf zeroed it, so no drawing is chosen by default.
    if (PyObject *e = a.ellipsoid.value; e && e != Py_None) {
        const int k = choice(e, "ellipsoid", ellipsoids, 2);
        if (k < 0) return false;
        r->ellipsoid = k == 0 ? KVO_SHOT_ELLIPSOID_VELOCITY : KVO_SHOT_ELLIPSOID_FORCE;
    }
    return flagOf(&r->singular, a.singular.value, "singular") &&
           flagOf(&r->axes, a.axes.value, "axes");
}

// The request from the arguments both functions share: keys (None: none), start_deg, dql_deg
// (None: left out; named in the messages as the caller named them), size (None: the window's
// start size), ghosts (None: none; joint vectors in radians, kept in degrees in *ghosts) and
// trace.
bool requestOf(KvoShotRequest *r, std::string *sequence, std::vector<double> *ghosts,
               const PictureArgs &a)
{
    // The finished request borrows: start.keys points into *sequence and ghosts into *ghosts. The
    // caller must keep both alive and unchanged until the drawing call has returned, which is why
    // picture and movie hold them as locals beside the request.
    PyObject *keys = a.keys.value, *start = a.start_deg.value, *dql = a.dql_deg.value,
             *size = a.size.value;
    const char *startName = a.start_deg.name, *limitName = a.dql_deg.name;
    *r = KvoShotRequest();
    // This is the byte size of the request struct itself; the picture's size goes into w and h.
    r->size = sizeof *r;
    r->window = KVO_SHOT_MAIN;
    r->delayMs = KVO_SHOT_DELAY_MS;
    sequence->clear();
    if (keys && keys != Py_None && !keyNames(sequence, keys)) return false;
    // Keys made of white space alone count as none: start.keys then stays null, as the reset above
    // left it.
    if (sequence->find_first_not_of(" \t\n\v\f\r") != std::string::npos)
        r->start.keys = sequence->c_str();
    if (start && start != Py_None) {
        // values accepts JOINTS to AXE_COUNT numbers and returns how many it read. That count goes
        // into fromCount, so the request knows whether the gripper opening came with the joints.
        const Py_ssize_t n = values(r->start.from, start, startName, JOINTS, AXE_COUNT, kAxeWanted);
        if (n < 0) return false;
        r->start.fromCount = (int)n;
    }
    if (dql && dql != Py_None) {
        if (!jogLimitOf(dql, &r->start.dQl, limitName)) return false;
        r->start.dqlGiven = 1;
    }
    if (size && size != Py_None) {
        // A string is a sequence too, so '12' would pass as two items without the PyUnicode_Check.
        // In that case fast is null, as it is for an object that is no sequence, and both get the
        // one TypeError below.
        Ref fast(PySequence_Check(size) && !PyUnicode_Check(size) ? PySequence_Fast(size, "size")
                                                                  : nullptr);
        long long wh[2] = {0, 0};
        bool ok = fast && PySequence_Fast_GET_SIZE(fast.get()) == 2;
        for (int i = 0; ok && i < 2; ++i)
            ok = wholeNumber(PySequence_Fast_GET_ITEM(fast.get(), i), &wh[i]);   // borrowed
        // Whatever error the conversion left is dropped, since the message below replaces it; left
        // set, it would still be pending when a good size lets the function go on.
        PyErr_Clear();
        if (!ok)
            return fail(PyExc_TypeError, "size: expected (width, height), two whole numbers "
                                         "of pixels, got " +
                                             shown(size)),
                   false;
        // The range is tested while the numbers are still long long. Narrowed to int first, a huge
        // width could wrap round to one that looks valid.
        if (wh[0] < 1 || wh[1] < 1 || wh[0] > KVO_SHOT_SIZE_MAX || wh[1] > KVO_SHOT_SIZE_MAX)
            return bad("size: " + shown(size) + " is out of range: 1 to " +
                       std::to_string((int)KVO_SHOT_SIZE_MAX) + " pixels each way"),
                   false;
        r->w = (int)wh[0];
        r->h = (int)wh[1];
    }
    if (PyObject *rows = a.ghosts.value; rows && rows != Py_None) {
        const char wanted[] = "joint vectors in radians: an N x 6 array (N x 7: a seventh column "
                              "the gripper opening)";
        Values q;
        if (!readValues(&q, rows, 2, "ghosts", wanted)) return false;
        // A flat vector becomes an array of one row: shape (6) turns into (1, 6). dims[1] must
        // take the old dims[0] before that is overwritten with 1. A flat array of another length
        // stays one-dimensional and is refused by the next test.
        if (q.nd == 1 && (q.dims[0] == JOINTS || q.dims[0] == AXE_COUNT))   // one joint vector
            q.nd = 2, q.dims[1] = q.dims[0], q.dims[0] = 1;
        if (q.nd != 2 || (q.dims[1] != JOINTS && q.dims[1] != AXE_COUNT) || q.dims[0] < 1)
            return bad(std::string("ghosts: expected ") + wanted + ", got " + given(q, rows)),
                   false;
        if (!finite(q, "ghosts", true)) return false;
        // Copied, because the values are scaled below and r->ghosts is read long after q, a local
        // of this block, has gone.
        ghosts->assign(q.x, q.x + q.n);
        // The remainder is the column. In an N x 7 array, element 13 has column 6, the gripper
        // opening, and keeps its value, while element 7 has column 0 and is turned into degrees.
        // With N x 6 the test is true throughout.
        for (size_t i = 0; i < ghosts->size(); ++i)
            if ((long)(i % q.dims[1]) < JOINTS) (*ghosts)[i] *= RAD_TO_DEG;
        r->ghosts = ghosts->data();
        r->ghostCount = (long)q.dims[0];
        r->ghostCols = (int)q.dims[1];
    }
    if (a.trace.value) {
        const int truth = PyObject_IsTrue(a.trace.value);
        if (truth < 0) return false;
        r->trace = truth;
    }
    // The scale check in lookOf reads w and h, so this comes after size. The test that follows
    // needs both the ghosts and the background, and so comes last.
    if (!lookOf(r, a) || !drawingsOf(r, a)) return false;
    if (r->ghosts && r->background == KVO_SHOT_BACKGROUND_NONE)
        return bad(std::string("ghosts: ") + KVO_SHOT_GHOSTS_NEED_BACKGROUND), false;
    return true;
}

PyObject *picture(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PictureArgs a = {};
    if (!parseArgs(kPicture, args, nargs, kwnames, &a)) return nullptr;
    // picture(q): joint values first are the pose, not the keys.
    if (nargs >= 1 && a.keys.value && jointVector(a.keys.value)) {
        // The test on nargs limits this to a value given by position: keys=[...] by name is read
        // as keys whatever it holds.
        if (a.q.value && a.q.value != Py_None)
            return fail(PyExc_TypeError, "picture(): q given twice, first and by name");
        // The argument moves from keys to q and keys is emptied; otherwise requestOf would go on
        // to read the joint values as key names.
        a.q = a.keys;
        a.keys = Arg();
    }
    // linkInto is handed the fields for keys, start pose and jog limit, so it has to run before
    // requestOf reads them.
    LinkState linked;
    if (!linkInto(&linked, a.link, &a.keys, &a.start_deg, &a.dql_deg)) return nullptr;
    KvoShotRequest r;
    std::string sequence;
    std::vector<double> ghosts;
    if (!requestOf(&r, &sequence, &ghosts, a)) return nullptr;
    if (a.q.value && a.q.value != Py_None && !startOfQ(&r, a.q.value, a.start_deg)) return nullptr;
    static const char *const windows[] = {"main", "help"};
    if (PyObject *window = a.window.value; window && window != Py_None) {
        const int k = choice(window, "window", windows, 2);
        if (k < 0) return nullptr;
        // The index is stored as the window value, so 'main' and 'help' must keep the order of
        // KVO_SHOT_MAIN and KVO_SHOT_HELP. The checks below depend on r.window and come after it.
        r.window = k;
    }
    if (r.window == KVO_SHOT_HELP && (r.ghosts || r.trace))
        return bad("ghosts and trace draw in the main window: leave window='help' out");
    if (PyObject *tool = a.solutions.value; tool && tool != Py_None) {
        Values tv;
        const char wanted[] = "a 4x4 tool frame (rotation and position, last row 0 0 0 1)";
        if (!readValues(&tv, tool, 2, "solutions", wanted)) return nullptr;
        if (tv.nd != 2 || tv.dims[0] != 4 || tv.dims[1] != 4)
            return bad("solutions: expected a 4x4 tool frame, got " + given(tv, tool));
        // frameFrom writes the tool frame straight into the request. It overwrites the frame even
        // when it refuses it, but then the request is dropped, and r.solutions is set last, after
        // every check in this block.
        if (!finite(tv, "solutions") || !frameFrom(&r.solutionsTool, tv.x, "solutions"))
            return nullptr;
        if (r.window == KVO_SHOT_HELP)
            return bad("solutions: the configurations are drawn in the main window, not 'help'");
        if (r.ghosts || r.trace)
            return bad("solutions: each configuration is drawn alone: leave ghosts and trace out");
        r.solutions = 1;
    }
    // kvoShotMainOnly is called directly and not through shot, so it can run before the library is
    // loaded.
    if (r.window == KVO_SHOT_HELP && kvoShotMainOnly(&r))
        return bad(std::string("window='help': ") + KVO_SHOT_MAIN_ONLY);
    if (r.window == KVO_SHOT_HELP && (r.ellipsoid || r.singular || r.axes))
        return bad("ellipsoid, singular and axes draw over the main window, not window='help'");
    // Loading comes after the argument checks, so a wrong argument gets the same error on a
    // machine without EGL. From here on shot may be used.
    if (!loadShot()) return nullptr;
    int w, h;
    shot.size(&r, &w, &h);
    // The request gives width first, the array takes height first: a frame 800 wide and 600 high
    // becomes shape (600, 800, channels). The channel count is asked of the library, as it depends
    // on the request.
    Ref pic(PyObject_CallFunction(newPicture, "iii", h, w, shot.channels(&r)));
    if (!pic) return nullptr;
    Py_buffer view;
    // The library draws straight into the array's memory, without a copy. The view keeps that
    // memory in place while the GIL is released, and asking for C order makes the rows lie one
    // after another, as the library is given no stride.
    if (PyObject_GetBuffer(pic.get(), &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0)
        return nullptr;
    char msg[512];
    int status;
    // The stop flag belongs to interruptible, so r.stop is set inside the call and not beforehand.
    // status has no value until the work has run, and is read only after finished has been found
    // true.
    const bool finished = interruptible([&](const std::atomic<bool> &stop) {
        CLocale c;
        r.stop = &stop;
        status = shot.picture(&r, (unsigned char *)view.buf, msg, sizeof msg);
    });
    // Released before either result is looked at, so that the interrupted and the failed paths
    // give the buffer back as well.
    PyBuffer_Release(&view);
    if (!finished) return nullptr;
    if (status) return fail(PyExc_RuntimeError, msg);
    return pic.release();
}

// Used in both directions: choice turns a name into its index, and a format from the library picks
// its name here. The order must therefore match the enum's, and formatOf's count of 4 must match
// the length.
const char *const kFormats[] = {"gif", "mp4", "webm", "webp"};   // by KvoShotFormat

// The movie's format: path's extension (ValueError for an other one, or for a format= that says
// otherwise), or format= alone for a movie kept in memory (path None) or one written into
// something other than a file ('gif' when not given).
// Its KvoShotFormat, or -1.
int formatOf(const char *path, PyObject *format)
{
    // -1 stands for no format given. choice returns a negative index with its error already set,
    // so that case leaves at once.
    int given = -1;
    if (format && format != Py_None && (given = choice(format, "format", kFormats, 4)) < 0)
        return -1;
    // Without a path the library is not asked. With a path, shot.formatOf is used further down, so
    // loadShot must have succeeded before this function is called.
    if (!path) return given < 0 ? KVO_SHOT_GIF : given;
    // A device, a FIFO or /dev/stdout, which are written in place and whose names carry no
    // extension: format=, else a GIF, as every movie was before there were others.
    struct stat st;
    // stat follows links, so a link to a device counts as the device. A file that does not exist
    // yet makes stat fail and goes on to its extension, and so does a directory.
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return given < 0 ? KVO_SHOT_GIF : given;
    char msg[PATH_MAX + 160];
    const int named = shot.formatOf(path, msg, sizeof msg);
    if (named < 0) return bad(msg), -1;
    // format= beside a path can confirm the extension but not override it: 'gif' with out.gif
    // passes, 'gif' with out.mp4 is a ValueError.
    if (given >= 0 && given != named)
        return bad(std::string("format: '") + kFormats[given] + "', but " + path + " is a " +
                   kFormats[named] + " file's name"),
               -1;
    return named;
}

// The arguments movie was given, by the names they were given by, but path: what Movie.save
// makes the movie again from in another format.
PyObject *movieArguments(const PictureArgs &a)
{
    // The dictionary holds references to the caller's objects, not copies. If an array passed as q
    // is changed in place after movie returned, a later save in another format draws the changed
    // values.
    Ref kwargs(PyDict_New());
    if (!kwargs) return nullptr;
    for (const Param &p : kMovieParams) {
        // p.at is the byte offset that AT put in the row, so this reaches the same field that
        // parseArgs filled.
        const Arg &arg = *(const Arg *)((const char *)&a + p.at);
        // start and start_deg are two rows for one field. Comparing names keeps the row the caller
        // used; otherwise the same value would go in under both names. The null test stands before
        // strcmp because an argument not given need not have a name.
        if (&arg == &a.path || &arg == &a.format || !arg.value || strcmp(arg.name, p.name) != 0)
            continue;
        if (PyDict_SetItemString(kwargs.get(), p.name, arg.value) != 0) return nullptr;
    }
    return kwargs.release();
}

// _png(a): the PNG bytes of an (H, W, 3) uint8 array (Picture._repr_png_).
PyObject *png(PyObject *, PyObject *a)
{
    if (!loadShot()) return nullptr;
    Py_buffer view;
    // PyBUF_FORMAT is needed for the test below: without it view.format is null and a valid array
    // would be refused.
    if (PyObject_GetBuffer(a, &view, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) return nullptr;
    // An item size of 1 also fits signed bytes and bools, so the format must be 'B', unsigned
    // byte. The upper limits keep the casts of the shape to int below in range.
    const bool ok = view.ndim == 3 && (view.shape[2] == 3 || view.shape[2] == 4) &&
                    view.itemsize == 1 && view.format && strcmp(view.format, "B") == 0 &&
                    view.shape[0] >= 1 && view.shape[1] >= 1 &&
                    view.shape[0] <= KVO_SHOT_SIZE_MAX && view.shape[1] <= KVO_SHOT_SIZE_MAX;
    if (!ok) {
        PyBuffer_Release(&view);
        return bad("expected an (H, W, 3) or (H, W, 4) array of uint8");
    }
    unsigned char *data = nullptr;
    size_t n = 0;
    char msg[512];
    int status;
    // The view keeps the array's memory in place while other Python threads run. The shape is
    // height first, but the encoder takes width first, hence shape[1] before shape[0].
    withoutGil([&] {
        status = (view.shape[2] == 4 ? shot.pngAlpha : shot.png)(
            (const unsigned char *)view.buf, (int)view.shape[1], (int)view.shape[0], &data, &n, msg,
            sizeof msg);
    });
    PyBuffer_Release(&view);
    if (status) return fail(PyExc_RuntimeError, msg);
    // The bytes object gets its own copy, after which the library's block goes back through the
    // library's own release function. That happens even if the copy failed, and the null result
    // then carries its error to Python.
    PyObject *bytes = PyBytes_FromStringAndSize((const char *)data, (Py_ssize_t)n);
    shot.release(data);
    return bytes;
}

PyObject *movie(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PictureArgs a = {};
    // Looked for before parseArgs, so that a call with poses= gets this explanation.
    for (Py_ssize_t i = 0; kwnames && i < PyTuple_GET_SIZE(kwnames); ++i)
        if (PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(kwnames, i), "poses") == 0)
            return fail(PyExc_TypeError,
                        "movie(): poses= is not taken (it read degrees, against the module's "
                        "radians): give q= for joint values in radians, poses_deg= for degrees");
    if (!parseArgs(kMovie, args, nargs, kwnames, &a)) return nullptr;
    PyObject *pathBytes = nullptr;
    const bool inMemory = a.path.value == Py_None;
    // Takes a str, bytes or path object and yields a new bytes reference, which path then owns.
    // For a movie in memory pathBytes stays null and so does path, which is why file below is
    // chosen by inMemory.
    if (!inMemory && !PyUnicode_FSConverter(a.path.value, &pathBytes)) return nullptr;
    Ref path(pathBytes);
    KvoShotRequest r;
    std::string sequence;
    std::vector<double> ghosts;
    if (!requestOf(&r, &sequence, &ghosts, a)) return nullptr;
    if (PyObject *delay = a.delay_ms.value; delay && delay != Py_None) {
        double d;
        if (!scalar(delay, &d, "delay_ms")) return nullptr;
        // The negated form refuses a NaN too, which fails both comparisons. The sum below rounds
        // to the nearest whole number: 33.4 gives 33 and 33.5 gives 34.
        if (!(d >= 0 && d <= KVO_SHOT_DELAY_MAX_MS))
            return bad("delay_ms: " + number(d) + " is not 0 to " +
                       std::to_string((int)KVO_SHOT_DELAY_MAX_MS));
        r.delayMs = (int)(d + 0.5);
    }
    // poses.x doubles as the sign that poses were given: it stays null when neither poses_deg nor
    // q is present, and rows and cols are then passed as 0.
    Values poses;
    std::vector<double> degrees;   // q's rows in degrees
    PyObject *q = a.q.value && a.q.value != Py_None ? a.q.value : nullptr;
    if (PyObject *rows = a.poses_deg.value; rows && rows != Py_None) {
        if (q) return fail(PyExc_TypeError, "give q (radians) or poses_deg (degrees), not both");
        const char wanted[] = "an N x 6 or N x 7 array of joint values in degrees";
        if (!readValues(&poses, rows, 2, "poses_deg", wanted)) return nullptr;
        // A flat vector is refused here, although q accepts one.
        if (poses.nd != 2 || (poses.dims[1] != JOINTS && poses.dims[1] != AXE_COUNT) ||
            poses.dims[0] < 1)
            return bad(std::string("poses_deg: expected ") + wanted + ", got " +
                       given(poses, rows));
        if (!finite(poses, "poses_deg", true)) return nullptr;
    }
    // q has exactly six columns, so every element is scaled and there is no gripper column to
    // leave out. The shape is adjusted only after the checks: six numbers become one row of six.
    if (q) {
        const char wanted[] = "an N x 6 array of joint values in radians, or 6 of them";
        if (!readValues(&poses, q, 2, "q", wanted)) return nullptr;
        const bool one = poses.nd == 1 && poses.dims[0] == JOINTS;
        if (!one && (poses.nd != 2 || poses.dims[1] != JOINTS || poses.dims[0] < 1))
            return bad(std::string("q: expected ") + wanted + ", got " + given(poses, q));
        if (!finite(poses, "q", !one)) return nullptr;
        degrees.resize(poses.n);
        for (Py_ssize_t i = 0; i < poses.n; ++i) degrees[i] = poses.x[i] * RAD_TO_DEG;
        if (one) poses.nd = 2, poses.dims[0] = 1, poses.dims[1] = JOINTS;
        // Redirected after the loop above has read the original values. poses.x now points into
        // degrees, which must not be resized or leave scope before the drawing is done.
        poses.x = degrees.data();
    }
    if (r.background == KVO_SHOT_BACKGROUND_NONE)
        return bad("background: 'none' is a picture's (an RGBA array, a PNG with alpha); a GIF "
                   "has no alpha");
    if (!loadShot()) return nullptr;
    const char *file = inMemory ? nullptr : PyBytes_AS_STRING(path.get());
    // Needs loadShot first, because formatOf asks the library about the extension. file points
    // into the bytes that path owns, which live until the function returns.
    if ((r.format = formatOf(file, a.format.value)) < 0) return nullptr;
    char msg[512];
    const long rows = poses.x ? (long)poses.dims[0] : 0;
    const int cols = poses.x ? (int)poses.dims[1] : 0;
    int status, fileError = 0;
    if (!inMemory) {
        const bool finished = interruptible([&](const std::atomic<bool> &stop) {
            CLocale c;
            r.stop = &stop;
            status = shot.movie(&r, file, poses.x, rows, cols, msg, sizeof msg);
            // errno is kept per thread, and this runs on another thread than the caller's, so it
            // must be copied here, directly after the call and before c is destroyed. 0 with a
            // failed status means that the failure was not a system error, and becomes a
            // RuntimeError below.
            fileError = status ? errno : 0;   // this thread's
        });
        if (!finished) return nullptr;
        if (status && fileError) {   // as open() raises it: OSError's subclass, errno, the path
            // Put back on this thread, because PyErr_SetFromErrnoWithFilenameObject reads errno
            // itself. ENOENT, for instance, then reaches Python as FileNotFoundError with the path
            // as the caller wrote it.
            errno = fileError;
            return PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, a.path.value);
        }
        if (status) return fail(PyExc_RuntimeError, msg);
        Py_RETURN_NONE;
    }
    unsigned char *data = nullptr;
    size_t n = 0;
    long frames = 0;
    const bool finished = interruptible([&](const std::atomic<bool> &stop) {
        CLocale c;
        r.stop = &stop;
        status = shot.movieBytes(&r, poses.x, rows, cols, &data, &n, &frames, msg, sizeof msg);
    });
    if (!finished) return nullptr;
    if (status) return fail(PyExc_RuntimeError, msg);
    int w, h;
    // The request may leave w and h at 0 for the default size, so the Movie's width and height are
    // asked of the library.
    shot.size(&r, &w, &h);
    Ref bytes(PyBytes_FromStringAndSize((const char *)data, (Py_ssize_t)n));
    shot.release(data);
    // The arguments are gathered only if the bytes object was made, so one null test covers both
    // failures with the first error intact.
    Ref kwargs(bytes ? movieArguments(a) : nullptr);
    if (!kwargs) return nullptr;
    // The values follow the order of Movie.__init__: data, format, width, height, frames,
    // delay_ms, arguments. The call takes its own references, so bytes and kwargs can be dropped
    // on return.
    return PyObject_CallFunction(newMovie, "OsiiiiO", bytes.get(), kFormats[r.format], w, h,
                                 (int)frames, r.delayMs, kwargs.get());
}

// _save(path, data): the bytes as the file at path, written as a movie is (Movie.save).
PyObject *save(PyObject *, PyObject *args)
{
    PyObject *pathBytes = nullptr;
    Py_buffer data;
    // If the second argument fails, the parser calls PyUnicode_FSConverter again to drop the path
    // it already made. After success both the path and the buffer are held here, and each later
    // exit must release the buffer.
    if (!PyArg_ParseTuple(args, "O&y*", PyUnicode_FSConverter, &pathBytes, &data)) return nullptr;
    Ref path(pathBytes);
    if (!loadShot()) return PyBuffer_Release(&data), nullptr;
    char msg[PATH_MAX + 160];
    int status;
    withoutGil([&] {
        status =
            shot.save(PyBytes_AS_STRING(path.get()), data.buf, (size_t)data.len, msg, sizeof msg);
    });
    PyBuffer_Release(&data);
    if (status) return fail(PyExc_RuntimeError, msg);
    Py_RETURN_NONE;
}

// _format_of(path): the format path's extension names ('gif', 'mp4', 'webm', 'webp');
// ValueError for an other one.
PyObject *formatName(PyObject *, PyObject *arg)
{
    PyObject *pathBytes = nullptr;
    if (!PyUnicode_FSConverter(arg, &pathBytes)) return nullptr;
    Ref path(pathBytes);
    if (!loadShot()) return nullptr;
    // With no format= given, the name alone decides for a file; something other than a file or
    // directory gives 'gif'.
    const int k = formatOf(PyBytes_AS_STRING(path.get()), nullptr);
    return k < 0 ? nullptr : PyUnicode_FromString(kFormats[k]);
}

// The underscore keeps these out of __all__ and dir(kvo). They still have to be in the module's
// namespace, where the Python text below looks them up by name when its methods run.
const PyMethodDef kPngMethods[] = {
    {"_png", png, METH_O, "_png(a) -> bytes: the PNG of an (H, W, 3) or (H, W, 4) uint8 array"},
    {"_save", save, METH_VARARGS, "_save(path, data): the bytes as the file at path"},
    {"_format_of", formatName, METH_O, "_format_of(path) -> str: the movie format of its name"},
    {nullptr, nullptr, 0, nullptr}};

// The picture type: a NumPy array that knows how a notebook shows it.
const char kPictureClass[] = R"(
import numpy as _np

class Picture(_np.ndarray):
    """A frame of the viewer, as picture() makes it: an (H, W, 3) uint8 array, RGB,
    top row first ((H, W, 4), RGBA, with background='none') (np.asarray gives the plain array; plt.imshow takes either), that
    a notebook shows as an image by itself (_repr_png_)."""

    def _repr_png_(self):
        if self.ndim != 3 or self.shape[2] not in (3, 4) or self.dtype != _np.uint8:
            return None
        return _png(_np.ascontiguousarray(self))

    def __array_wrap__(self, out, context=None, return_scalar=False):
        # A reduction to one value is that number (p.mean() a float), not a 0-d Picture.
        if out.ndim == 0:
            return out[()]
        return _np.ndarray.__array_wrap__(self, out, context)

def _new_picture(h, w, channels=3):
    return _np.empty((h, w, channels), dtype=_np.uint8).view(Picture)

Picture.__module__ = "kvo"

class Movie:
    """An animation as movie(None, ...) makes it, kept in memory: data holds the file's
    bytes in format ('gif', 'mp4', 'webm' or 'webp'); a notebook shows it by itself
    (_repr_html_: an HTML5 video or an animated image, from a data: URL); save(path)
    writes it."""

    _MIME = {"gif": "image/gif", "webp": "image/webp", "mp4": "video/mp4",
             "webm": "video/webm"}

    def __init__(self, data, format, width, height, frames, delay_ms, arguments):
        self.data, self.format = data, format
        self.width, self.height, self.frames, self.delay_ms = width, height, frames, delay_ms
        self._arguments = arguments

    def __repr__(self):
        return "<kvo.Movie %s %dx%d, %d frames of %d ms, %d bytes>" % (
            self.format, self.width, self.height, self.frames, self.delay_ms, len(self.data))

    def _repr_html_(self):
        import base64
        url = "data:%s;base64,%s" % (self._MIME[self.format],
                                     base64.b64encode(self.data).decode("ascii"))
        size = 'width="%d" height="%d"' % (self.width, self.height)
        if self.format in ("gif", "webp"):
            return '<img %s alt="kvo.movie" src="%s">' % (size, url)
        return ('<video %s autoplay loop muted playsinline controls src="%s"></video>'
                % (size, url))

    def save(self, path):
        """Writes the movie at path, in the format of path's extension: these bytes when
        it is this movie's format, else the same movie made again in that one."""
        if _format_of(path) == self.format:
            _save(path, self.data)
        else:
            movie(path, **self._arguments)

Movie.__module__ = "kvo"
)";

}   // namespace

PyMethodDef *pictureMethods()
{
    // The table is static because CPython's function objects keep pointing at their PyMethodDef,
    // so it has to outlive the module's functions. The count passed must match the array.
    static const Signature *const functions[] = {&kPicture, &kMovie};
    static PyMethodDef *table = methodTable(functions, 2, kPngMethods);
    return table;
}

int addPictureType(PyObject *module)
{
    // The Python text runs with the module's own dictionary as its globals, so Picture and Movie
    // become attributes of kvo, and their methods find _png, _save, _format_of and movie there at
    // call time.
    PyObject *dict = PyModule_GetDict(module);   // borrowed
    // Code finds import and the built-in names through __builtins__ in its globals, so the entry
    // is added when the module has none.
    if (!PyDict_GetItemString(dict, "__builtins__") &&
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) != 0)
        return -1;
    Ref done(PyRun_String(kPictureClass, Py_file_input, dict, dict));
    if (!done) return -1;
    newPicture = PyDict_GetItemString(dict, "_new_picture");   // borrowed
    newMovie = PyDict_GetItemString(dict, "Movie");            // borrowed
    if (!newPicture || !newMovie) return -1;
    // The dictionary's references are borrowed, and a script could delete or replace kvo.Movie.
    // With their own references the two pointers stay valid for the calls in picture and movie.
    Py_INCREF(newPicture);   // kept
    Py_INCREF(newMovie);
    return 0;
}
