// SPDX-License-Identifier: MIT
// python/kvo.cpp -- the Python module kvo: the built-in arm with the viewer's own kinematics,
// solver and Cartesian jog, and kvo_pose's JSON records as dictionaries. Every input is checked
// here, before any core routine runs: the core's fatal guards end the process, and a Python process
// must only ever see a ValueError. explain and replay run poseMain, kvo_pose's whole command line,
// with --json into a memory stream, so their fields and values are the program's by construction.
#include "pose/cli.h"
#include "pose/poseinfo.h"

#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace py = pybind11;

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

[[noreturn]] void bad(const std::string &message)
{
    throw py::value_error(message);
}

// h as Python writes it, cut to its first SHOWN_MAX characters for a message.
enum { SHOWN_MAX = 80 };

std::string shown(const py::handle &h)
{
    std::string s = py::repr(h).cast<std::string>();
    if (s.size() > SHOWN_MAX) s = s.substr(0, SHOWN_MAX - 3) + "...";
    return s;
}

// x with 17 significant digits: read back, it is x again.
std::string exact(double x)
{
    CLocale c;   // the point kvo_pose reads
    char buf[32];
    snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// x for a message: as Python writes it, the shortest form that reads back as x.
std::string number(double x)
{
    return shown(py::float_(x));
}

// obj as a C-ordered array of doubles, or ValueError naming what was wanted.
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

Doubles asDoubles(const py::handle &obj, const char *what, const char *wanted)
{
    if (py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj))
        bad(std::string(what) + ": expected " + wanted + ", got a string");
    Doubles a = Doubles::ensure(obj);   // null, the error cleared, when NumPy cannot convert it
    if (!a) bad(std::string(what) + ": expected " + wanted + ", got " + shown(obj));
    return a;
}

void checkFinite(const double *x, py::ssize_t n, const char *what)
{
    for (py::ssize_t i = 0; i < n; ++i)
        if (!isfinite(x[i]))
            bad(std::string(what) + "[" + std::to_string(i) + "] is " + number(x[i]) +
                ": every value must be a finite number");
}

// What was given, for a message: the shape of an array, the object itself otherwise.
std::string given(const py::handle &obj, const py::array &a)
{
    if (a.ndim() == 0) return shown(obj);
    return "an array of shape " + shown(py::tuple(a.attr("shape")));
}

// A flat sequence of lo to hi finite numbers; returns how many.
py::ssize_t values(double *dst, const py::handle &obj, const char *what, py::ssize_t lo,
                   py::ssize_t hi, const char *wanted)
{
    auto a = asDoubles(obj, what, wanted);
    if (a.ndim() != 1) bad(std::string(what) + ": expected " + wanted + ", got " + given(obj, a));
    const py::ssize_t n = a.shape(0);
    if (n < lo || n > hi)
        bad(std::string(what) + ": expected " + wanted + ", got " + std::to_string(n) + " value" +
            (n == 1 ? "" : "s"));
    checkFinite(a.data(), n, what);
    memcpy(dst, a.data(), n * sizeof(double));
    return n;
}

void positive(double x, const char *what)
{
    if (!(isfinite(x) && x > 0))
        bad(std::string(what) + ": " + number(x) + " is not a positive finite number");
}

// A rigid frame from a 4x4 matrix: a rotation (orthonormal to 1e-6, determinant +1) and a
// position, last row 0 0 0 1.
Frame frameOf(const py::handle &obj, const char *what)
{
    auto a = asDoubles(obj, what, "a 4x4 frame (rotation and position, last row 0 0 0 1)");
    if (a.ndim() != 2 || a.shape(0) != 4 || a.shape(1) != 4)
        bad(std::string(what) + ": expected a 4x4 frame, got " + given(obj, a));
    const double *m = a.data();   // row by row
    checkFinite(m, 16, what);
    if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != 1)
        bad(std::string(what) + ": the last row must be 0 0 0 1, got " + number(m[12]) + " " +
            number(m[13]) + " " + number(m[14]) + " " + number(m[15]));
    Frame f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) f.R.m[r + 3 * c] = m[4 * r + c];
    }
    f.p = Vec3{m[3], m[7], m[11]};
    Mat3 RtR, I;
    matTransMul(&RtR, &f.R, &f.R);
    matIdentity(&I);
    double worst = 0;   // largest element of R^T R - I
    for (int k = 0; k < 9; ++k) worst = fmax(worst, fabs(RtR.m[k] - I.m[k]));
    const double *R = f.R.m;
    const double det = R[0] * (R[4] * R[8] - R[7] * R[5]) - R[3] * (R[1] * R[8] - R[7] * R[2]) +
                       R[6] * (R[1] * R[5] - R[4] * R[2]);
    if (!(worst <= 1e-6) || det < 0)
        bad(std::string(what) +
            ": the upper-left 3x3 block is not a rotation (R^T R differs "
            "from the identity by " +
            number(worst) + ", det R is " + number(det) + ")");
    return f;
}

py::array_t<double> array(const double *x, std::vector<py::ssize_t> shape)
{
    py::array_t<double> a(shape);
    memcpy(a.mutable_data(), x, a.size() * sizeof(double));
    return a;
}

// The flange frame as a 4x4 homogeneous matrix, row by row.
py::array_t<double> matrixOf(const Frame &f)
{
    const double m[16] = {f.R.m[0], f.R.m[3], f.R.m[6], f.p.x, f.R.m[1], f.R.m[4], f.R.m[7], f.p.y,
                          f.R.m[2], f.R.m[5], f.R.m[8], f.p.z, 0,        0,        0,        1};
    return array(m, {4, 4});
}

// --- The functions.

py::tuple forward(const py::handle &qObj)
{
    double q[JOINTS], J[6 * JOINTS], rows[6 * JOINTS];
    values(q, qObj, "q", JOINTS, JOINTS, "the 6 joint values in radians");
    Frame F;
    kinForward(&startState().robot, q, &F, J);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < JOINTS; ++c) rows[JOINTS * r + c] = J[r + 6 * c];
    return py::make_tuple(matrixOf(F), array(rows, {6, JOINTS}));
}

py::tuple inverse(const py::handle &targetObj, const py::handle &q0Obj, long long maxIter,
                  double tolOri, double tolPos, double maxOriStep, double maxPosStep,
                  const py::handle &dqMaxObj)
{
    const Frame target = frameOf(targetObj, "target");
    double q[JOINTS], dqMax[JOINTS];
    values(q, q0Obj, "q0", JOINTS, JOINTS, "the 6 start joint values in radians");
    if (maxIter < 0 || maxIter > INT_MAX)
        bad("max_iter: " + std::to_string(maxIter) + " is not a pass budget from 0 to " +
            std::to_string(INT_MAX));
    positive(tolOri, "tol_ori");
    positive(tolPos, "tol_pos");
    positive(maxOriStep, "max_ori_step");
    positive(maxPosStep, "max_pos_step");
    auto d = asDoubles(dqMaxObj, "dq_max", "a number or 6 numbers, radians");
    if (d.ndim() == 0) {
        for (double &x : dqMax) x = *d.data();
    } else {
        values(dqMax, dqMaxObj, "dq_max", JOINTS, JOINTS, "a number or 6 numbers, radians");
    }
    for (int k = 0; k < JOINTS; ++k) {
        std::string what = "dq_max[" + std::to_string(k) + "]";
        positive(dqMax[k], what.c_str());
    }
    int code;
    {
        py::gil_scoped_release unlocked;
        code = kinInverse(&startState().robot, &target, q, (int)maxIter, tolOri, tolPos, maxOriStep,
                          maxPosStep, dqMax);
    }
    return py::make_tuple(array(q, {JOINTS}), code);
}

py::tuple jog(const py::handle &axeObj, const py::handle &keyObj, double dQl)
{
    double axe[AXE_COUNT];
    memcpy(axe, startState().axe, sizeof axe);   // the start's gripper opening when left out
    const py::ssize_t n = values(axe, axeObj, "axe_deg", JOINTS, AXE_COUNT,
                                 "6 joint values in degrees, and the gripper opening if you like");
    const std::string keys(poseJogKeys, poseJogKeys + POSE_JOG_KEYS);
    std::string key;
    if (py::isinstance<py::str>(keyObj)) key = keyObj.cast<std::string>();
    if (key.size() != 1 || keys.find(key[0]) == std::string::npos) {
        std::string list;
        for (char k : keys) list += std::string(list.empty() ? "" : " ") + k;
        bad("key: " + shown(keyObj) + " is not a Cartesian key, one of " + list);
    }
    if (!(isfinite(dQl) && dQl >= 0.5))
        bad("dql: " + number(dQl) +
            " is not a jog limit: give a finite number of degrees, at least 0.5 (the viewer's "
            "floor)");
    const Viewer &v = startState();
    int oki;
    {
        py::gil_scoped_release unlocked;
        oki =
            cartJog((unsigned char)key[0], &v.robot, &v.toolFrame, v.linStep, v.angStep, dQl, axe);
    }
    return py::make_tuple(array(axe, {n}), oki);
}

// poseMain with args after the program's name; its JSON object as a dict.
py::object runPose(const std::vector<std::string> &args)
{
    std::vector<char *> argv{(char *)"kvo_pose"};
    for (const std::string &s : args) argv.push_back((char *)s.c_str());
    argv.push_back(nullptr);
    std::string text, message;
    int status;
    {
        py::gil_scoped_release unlocked;
        CLocale c;
        status = poseCapture((int)argv.size() - 1, argv.data(), &text, &message);
    }
    if (status != 0) {
        // Only reached for something the checks here let through: the program's own first line.
        message = message.substr(0, message.find('\n'));
        if (message.rfind("kvo_pose: ", 0) == 0) message.erase(0, 10);
        if (status == 2) bad(message);
        throw std::runtime_error(message.empty() ? "kvo_pose failed" : message);
    }
    return py::module_::import("json").attr("loads")(py::str(text));
}

py::object explain(const py::handle &axeObj)
{
    double axe[AXE_COUNT];
    const py::ssize_t n = values(axe, axeObj, "axe_deg", JOINTS, AXE_COUNT,
                                 "6 joint values in degrees, and the gripper opening if you like");
    std::vector<std::string> args{"--json", "--"};   // after "--" every argument is a value
    for (py::ssize_t i = 0; i < n; ++i) args.push_back(exact(axe[i]));
    return runPose(args);
}

py::object replay(const py::handle &keysObj)
{
    std::vector<std::string> names;
    std::string sequence;   // a string goes to kvo_pose as it is, a list joined by blanks
    if (py::isinstance<py::str>(keysObj)) {
        const std::string s = keysObj.cast<std::string>();
        sequence = s;
        if (s.find('\0') != std::string::npos) bad("keys: the sequence holds a NUL character");
        size_t at = 0;
        while ((at = s.find_first_not_of(" \t\n\v\f\r", at)) != std::string::npos) {
            size_t end = s.find_first_of(" \t\n\v\f\r", at);
            names.push_back(s.substr(at, end - at));
            at = end;
        }
    } else {
        py::iterator it;
        try {
            it = py::iter(keysObj);
        } catch (py::error_already_set &) {
            bad("keys: expected a string of key names separated by blanks, or a list of names, "
                "got " +
                shown(keysObj));
        }
        for (; it != py::iterator::sentinel(); ++it) {
            if (!py::isinstance<py::str>(*it))
                bad("keys: every name must be a string, got " + shown(*it));
            names.push_back(it->cast<std::string>());
        }
    }
    const bool joined = !py::isinstance<py::str>(keysObj);
    for (size_t i = 0; i < names.size(); ++i) {
        PoseKey key;
        if (!poseKeyNamed(&key, names[i].c_str()) || names[i].find('\0') != std::string::npos)
            bad("keys: unknown key name " + shown(py::str(names[i])) + " (key " +
                std::to_string(i + 1) + "); the names are those of kvo_pose --help");
        if (joined) sequence += (i ? " " : "") + names[i];
    }
    return runPose({"--json", "--keys", sequence});
}

const char kModuleDoc[] =
    R"(The KVO_Visu robot arm in Python: the viewer's own kinematics, solver and jog.

The module wraps the viewer's built-in six-joint arm (no display, no GL). It
is built for Debian's interpreter, /usr/bin/python3, and uses NumPy arrays.
Angles are radians unless the name ends in _deg; lengths are the arm's units
(links 1 long, shoulder 1.5 high, tool 0.371 beyond the flange).

forward(q)             flange frame (4x4) and Jacobian (6x6) of joint values q
inverse(target, q0)    the iterative solver towards a flange frame, from q0
jog(axe_deg, key)      one Cartesian jog of the viewer (keys x X y Y z Z l L t T r R)
explain(axe_deg)       kvo_pose --json for a pose, as a dict
replay(keys)           kvo_pose --json --keys for a key sequence, as a dict

Bad input (a wrong shape, a number that is not finite, an unknown key)
raises ValueError; no call ends the process.)";

const char kForwardDoc[] = R"(forward(q) -> (F, J)

The flange frame and the Jacobian of the joint values q (6 numbers, radians).

F is the 4x4 homogeneous flange frame in base coordinates (rotation columns
are the flange's x, y, z axes; last column the origin). J is the 6x6 Jacobian
in flange axes, rows vx vy vz wx wy wz (linear, then angular velocity of the
flange), one column per joint, per radian. The tool frame (0.371 along the
flange's y axis) is not applied. Both are float64 ndarrays.)";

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

const char kReplayDoc[] = R"(replay(keys) -> dict

kvo_pose --json --keys: the keys replayed from the viewer's start state
through its own key rules, one frame per key. keys is a string of key names
separated by blanks ("x x 2 +") or a list of names; the names are kvo_pose's
(+ - 1-7 c C d D f F p P e E V v x X y Y z Z l L t T r R, Escape Delete Left
Up Right Down PageUp PageDown Home End Insert). The dict holds the program's
fields and values: mode, keys, count, applied, escape, overlay (the four
status lines), tool, axe, selAxe, oki, perspective, dQl, camera and light.)";

}   // namespace

PYBIND11_MODULE(kvo, m)
{
    py::options options;
    options.disable_function_signatures();   // each docstring's first line is the signature
    m.doc() = kModuleDoc;
    startState();
    m.def("forward", &forward, py::arg("q"), kForwardDoc);
    m.def("inverse", &inverse, py::arg("target"), py::arg("q0"), py::arg("max_iter") = 1000,
          py::arg("tol_ori") = 5e-4, py::arg("tol_pos") = 5e-4, py::arg("max_ori_step") = 0.2,
          py::arg("max_pos_step") = 0.2, py::arg("dq_max") = 0.2, kInverseDoc);
    m.def("jog", &jog, py::arg("axe_deg"), py::arg("key"), py::arg("dql") = 10.0, kJogDoc);
    m.def("explain", &explain, py::arg("axe_deg"), kExplainDoc);
    m.def("replay", &replay, py::arg("keys"), kReplayDoc);
}
