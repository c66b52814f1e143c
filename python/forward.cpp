// SPDX-License-Identifier: MIT
// python/forward.cpp -- forward, tool, frames, joints and singular of the module kvo over one pose
// or any array of poses (..., 6): the many-lane kernel (batch/), which agrees with the viewer's
// kinForward to a few units in the last place, every pose bit for bit the single call's (a pose
// alone runs through the same kernel), large batches split over threads; singular, kvo_pose's
// analysis of a pose (pose/poseinfo.h) on each, as kvo.explain gives it.
#include "python/functions.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "batch/batch.h"
#include "pose/poseinfo.h"
#include "kinematics/kinematics.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

namespace {

const char kJointsWanted[] = "the 6 joint values in radians, or an N x 6 array of them";

// The joint values of forward, tool and frames: one pose (6 values) or poses along the last axis
// of an array (..., 6); else null. A record's axe (7 values, degrees) is named in the message.
// Their finiteness is checked here unless the kernel's batch checks each block of rows as it
// reads it for the kernel (checked: false).
bool joints(Values *v, PyObject *obj, bool checked = true)
{
    if (!readValues(v, obj, MAX_DIMS, "q", kJointsWanted)) return false;
    if (v->nd == 0 || v->dims[v->nd - 1] != JOINTS) {
        if (v->nd == 1)
            bad(std::string("q: expected the 6 joint values in radians") +
                (v->n == 7 ? " (a record's axe, 7 values in degrees: kvo.joints(axe) gives them)"
                           : "") +
                ", got " + given(*v, obj));
        else
            bad(std::string("q: expected ") + kJointsWanted + ", got " + given(*v, obj));
        return false;
    }
    return !checked || finite(*v, "q", true);
}

// The shape of the results: the poses' leading dimensions, then tail.
int resultShape(Py_intptr_t *dims, const Values &v, std::initializer_list<Py_intptr_t> tail)
{
    int nd = 0;
    for (int d = 0; d + 1 < v.nd; ++d) dims[nd++] = v.dims[d];
    for (Py_intptr_t t : tail) dims[nd++] = t;
    return nd;
}

enum Jacobian {
    NO_JACOBIAN = BATCH_NO_JACOBIAN,
    FLANGE_JACOBIAN = BATCH_FLANGE_JACOBIAN,
    BASE_JACOBIAN = BATCH_BASE_JACOBIAN
};

// The built-in arm as the kernel reads it, from the viewer's robot (six joints: JOINTS).
const BatchArm &batchArm()
{
    static const BatchArm arm = [] {
        BatchArm a;
        const int built = batchArmBuild(&a, &startState().model.robot);
        (void)built;   // the module's arm has its JOINTS joints, as the kernel does
        return a;
    }();
    static_assert(int(BATCH_JOINTS) == int(JOINTS),
                  "the kernel and the module count the same joints");
    return arm;
}

// Where a batch's results go (null: not computed): the flange frames (tool frames with tool) as
// 16 values a pose, the Jacobians 36, the flange positions 3, the frames of frames(q) 8 x 16
// (joints 1 to 6, joint k's the flange of the arm cut after joint k; the flange; the tool).
// float32 results are computed in double, a few poses at a time on the stack, then stored.
enum { FRAMES = JOINTS + 2 };

// A batch of the kernel's that checks its joint values q as it reads them: each block of rows is
// looked over just before the kernel reads it, from the caches, so that a sweep reads them from
// memory once. notFinite: the first value that is not finite (its index in q), or -1.
struct CheckedWork : BatchWork {
    const double *q = nullptr;
    std::atomic<Py_ssize_t> notFinite{-1};

    // Whether the poses [begin, end) are finite: if not, the first bad value is kept (the
    // smallest index over every thread's) and the block is not to be computed.
    bool rowsFinite(Py_ssize_t begin, Py_ssize_t end)
    {
        const Py_ssize_t k = firstNotFinite(q + JOINTS * begin, JOINTS * (end - begin));
        if (k < 0) return true;
        const Py_ssize_t at = JOINTS * begin + k;
        Py_ssize_t first = notFinite.load();
        while ((first < 0 || at < first) && !notFinite.compare_exchange_weak(first, at)) {}
        return false;
    }
};

struct KernelWork : CheckedWork {
    void *F = nullptr, *J = nullptr, *positions = nullptr, *frames = nullptr,
         *manipulability = nullptr;
    Jacobian jacobian = NO_JACOBIAN;
    BatchRows rows = BATCH_ALL_ROWS;
    const Frame *tool = nullptr;
    Element element = ELEMENT_FLOAT64;

    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        if (!rowsFinite(begin, end)) return;
        if (element == ELEMENT_FLOAT64) {
            BatchOutput out =
                outputs(static_cast<double *>(F), static_cast<double *>(J),
                        static_cast<double *>(positions), static_cast<double *>(frames),
                        static_cast<double *>(manipulability), begin);
            batchForward(&batchArm(), q + JOINTS * begin, end - begin, &out);
            return;
        }
        const Py_ssize_t CHUNK = 16;
        double f[16 * CHUNK], j[36 * CHUNK], p[3 * CHUNK], fr[16 * FRAMES * CHUNK], m[CHUNK];
        for (Py_ssize_t at = begin; at < end; at += CHUNK) {
            const Py_ssize_t n = end - at < CHUNK ? end - at : CHUNK;
            BatchOutput out = outputs(F ? f : nullptr, J ? j : nullptr, positions ? p : nullptr,
                                      frames ? fr : nullptr, manipulability ? m : nullptr, 0);
            batchForward(&batchArm(), q + JOINTS * at, n, &out);
            store(F, f, 16, at, n);
            store(J, j, 36, at, n);
            store(positions, p, 3, at, n);
            store(frames, fr, 16 * FRAMES, at, n);
            store(manipulability, m, 1, at, n);
        }
    }

  private:
    // The kernel's output for the poses from pose `at` of the arrays given.
    BatchOutput outputs(double *f, double *j, double *p, double *fr, double *m, Py_ssize_t at) const
    {
        BatchOutput out;
        out.F = f ? f + 16 * at : nullptr;
        out.J = j ? j + 36 * at : nullptr;
        out.jacobian = BatchJacobian(jacobian);
        out.tool = tool;
        out.positions = p ? p + 3 * at : nullptr;
        out.frames = fr ? fr + 16 * FRAMES * at : nullptr;
        out.manipulability = m ? m + at : nullptr;
        out.rows = rows;
        return out;
    }
    static void store(void *to, const double *from, int per, Py_ssize_t at, Py_ssize_t n)
    {
        if (!to) return;
        float *x = static_cast<float *>(to) + per * at;
        for (Py_ssize_t k = 0; k < per * n; ++k) x[k] = float(from[k]);
    }
};

// The arrays of singular(q), each with a row per pose: kvo_pose's analysis (poseAnalyseJoints,
// here on POSE_LANES poses at a time, poseAnalyseJointsMany), which explain's record prints.
enum { SINGULAR_ARRAYS = 5 };
const char *const kSingularNames[SINGULAR_ARRAYS] = {"sigma", "condition", "manipulability",
                                                     "distances", "lost"};
const int kSingularWidth[SINGULAR_ARRAYS] = {JOINTS, 1, 1, POSE_SINGULARITIES, 6};

struct SingularWork : BatchWork {
    const double *q;
    double *out[SINGULAR_ARRAYS];
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        const Robot *robot = &startState().model.robot;
        PoseInfo info[POSE_LANES];
        for (Py_ssize_t at = begin; at < end; at += POSE_LANES) {
            const int n = end - at < POSE_LANES ? int(end - at) : int(POSE_LANES);
            poseAnalyseJointsMany(info, robot, q + JOINTS * at, n);
            for (int m = 0; m < n; ++m) {
                const Py_ssize_t i = at + m;
                memcpy(out[0] + JOINTS * i, info[m].sigma, sizeof info[m].sigma);
                out[1][i] = info[m].condition;
                out[2][i] = info[m].manipulability;
                for (int s = 0; s < POSE_SINGULARITIES; ++s)
                    out[3][POSE_SINGULARITIES * i + s] = info[m].sing[s].distance;
                memcpy(out[4] + 6 * i, info[m].lost, sizeof info[m].lost);
            }
        }
    }
};

// manipulability's condition and sigma_min: the singular values of kinForward's Jacobian as
// kvo_pose's analysis takes them (poseSingularValuesMany, POSE_LANES poses in the processor's
// lanes: singular's and explain's, bit for bit for every row), or of its three linear rows alone
// (the others made 0: three values and three zeros). condition: the largest over the smallest (+inf
// when it is 0); else the smallest.
enum { SIGMA_COST = 32 };   // against the kernel's pose, for the batches' blocks

struct SigmaWork : BatchWork {
    const double *q;
    void *out;
    bool condition, linear;
    Element element;
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        const Robot *robot = &startState().model.robot;
        const int last = linear ? 2 : JOINTS - 1;
        double J[6 * JOINTS * POSE_LANES], sigma[JOINTS * POSE_LANES];
        Frame F;
        for (Py_ssize_t at = begin; at < end; at += POSE_LANES) {
            const int n = end - at < POSE_LANES ? int(end - at) : int(POSE_LANES);
            for (int m = 0; m < n; ++m) {
                double *Jm = J + 6 * JOINTS * m;
                kinForward(robot, q + JOINTS * (at + m), &F, Jm);
                if (linear)
                    for (int c = 0; c < JOINTS; ++c)
                        Jm[6 * c + 3] = Jm[6 * c + 4] = Jm[6 * c + 5] = 0;
            }
            poseSingularValuesMany(sigma, nullptr, J, n);
            for (int m = 0; m < n; ++m) {
                const double *s = sigma + JOINTS * m;
                const double x = !condition ? s[last] : s[last] > 0.0 ? s[0] / s[last] : HUGE_VAL;
                if (element == ELEMENT_FLOAT32)
                    static_cast<float *>(out)[at + m] = float(x);
                else
                    static_cast<double *>(out)[at + m] = x;
            }
        }
    }
};

// The best manipulability of the poses whose tool point falls in each cell of a grid of boxes,
// computed without storing a frame: the kernel's tool frames and manipulabilities of a few poses
// at a time on the stack, each then kept in its cell if it beats what is there. The cells hold
// the values' bits (float64 or float32 as stored) as unsigned integers, which for numbers >= 0
// (a manipulability is |det|, never -0) order as the numbers do, so the threads keep the largest
// with a compare-and-swap; EMPTY, all ones, marks a cell that no pose reached.
struct WorkspaceWork : CheckedWork {
    double lo[3], cell;
    Py_ssize_t shape[3];
    void *cells;
    BatchRows rows = BATCH_ALL_ROWS;
    Element element = ELEMENT_FLOAT64;

    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        if (!rowsFinite(begin, end)) return;
        const Py_ssize_t CHUNK = 16;
        double T[16 * CHUNK], m[CHUNK];
        for (Py_ssize_t at = begin; at < end; at += CHUNK) {
            const Py_ssize_t n = end - at < CHUNK ? end - at : CHUNK;
            BatchOutput out;
            out.F = T;
            out.tool = &startState().model.toolFrame;
            out.manipulability = m;
            out.rows = rows;
            batchForward(&batchArm(), q + JOINTS * at, n, &out);
            for (Py_ssize_t i = 0; i < n; ++i) {
                const double p[3] = {T[16 * i + 3], T[16 * i + 7], T[16 * i + 11]};
                Py_ssize_t flat = 0;
                bool inside = true;
                for (int k = 0; k < 3 && inside; ++k) {
                    const double c = floor((p[k] - lo[k]) / cell);
                    inside = c >= 0 && c < double(shape[k]);
                    flat = flat * shape[k] + (inside ? Py_ssize_t(c) : 0);
                }
                if (!inside) continue;
                if (element == ELEMENT_FLOAT32)
                    keep(static_cast<uint32_t *>(cells) + flat, float(m[i]));
                else
                    keep(static_cast<uint64_t *>(cells) + flat, m[i]);
            }
        }
    }

    template <typename Bits, typename Number>
    static void keep(Bits *cell, Number x)
    {
        Bits bits;
        memcpy(&bits, &x, sizeof bits);
        Bits was = __atomic_load_n(cell, __ATOMIC_RELAXED);
        while ((was == Bits(~Bits(0)) || bits > was) &&
               !__atomic_compare_exchange_n(cell, &was, bits, true, __ATOMIC_RELAXED,
                                            __ATOMIC_RELAXED)) {}
    }
};

// Batches from this many poses on are computed without the GIL; from INLINE_POSES on, over
// threads in blocks of BLOCK_POSES (a few hundred microseconds each), with a look for a
// KeyboardInterrupt every 50 ms.
enum { UNLOCKED_POSES = 64, INLINE_POSES = 16384, BLOCK_POSES = 2048 };

bool runPoses(BatchWork &work, Py_ssize_t poses, int workers, int cost)
{
    if (poses < UNLOCKED_POSES) {
        const std::atomic<bool> never{false};
        work.run(0, poses, never);
        return true;
    }
    return runBatch(work, poses, BLOCK_POSES / cost, workers, INLINE_POSES / cost);
}

// The kernel's batch over the poses of v, then the ValueError of its first value that is not a
// finite number, if any.
bool runKernel(CheckedWork &work, const Values &v, int workers, int cost)
{
    if (!runPoses(work, v.n / JOINTS, workers, cost)) return false;
    const Py_ssize_t k = work.notFinite.load();
    return k < 0 || notFinite(v, k, "q", true);
}

// The array out= names, or a new one; null with the exception set.
PyObject *resultArray(PyObject *given, int nd, const Py_intptr_t *dims, const Values &in,
                      const char *what, Element element)
{
    if (!given) return newArray(nd, dims, element);
    if (!outArray(given, nd, dims, in, what, element)) return nullptr;
    Py_INCREF(given);
    return given;
}

// The arguments of forward, tool and frames, by name.
struct PosesArgs {
    Arg q, jacobian, positions, kind, rows, dtype, out, workers, lo, cell, shape;
};
#define AT(f) offsetof(PosesArgs, f)
const Param kForwardParams[] = {
    {"q", AT(q), nullptr, PARAM_POSITIONAL, "rad"},
    {"jacobian", AT(jacobian), "'flange'", PARAM_POSITIONAL, ""},
    {"positions", AT(positions), "False", PARAM_KEYWORD, ""},
    {"dtype", AT(dtype), "None", PARAM_KEYWORD, ""},
    {"out", AT(out), "None", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
const Param kToolParams[] = {
    {"q", AT(q), nullptr, PARAM_POSITIONAL, "rad"},
    {"dtype", AT(dtype), "None", PARAM_KEYWORD, ""},
    {"out", AT(out), "None", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
const Param kManipulabilityParams[] = {
    {"q", AT(q), nullptr, PARAM_POSITIONAL, "rad"},
    {"kind", AT(kind), "'yoshikawa'", PARAM_POSITIONAL, ""},
    {"rows", AT(rows), "'all'", PARAM_POSITIONAL, ""},
    {"dtype", AT(dtype), "None", PARAM_KEYWORD, ""},
    {"out", AT(out), "None", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
const Param kWorkspaceParams[] = {
    {"q", AT(q), nullptr, PARAM_POSITIONAL, "rad"},
    {"lo", AT(lo), nullptr, PARAM_POSITIONAL, ""},
    {"cell", AT(cell), nullptr, PARAM_POSITIONAL, ""},
    {"shape", AT(shape), nullptr, PARAM_POSITIONAL, ""},
    {"rows", AT(rows), "'all'", PARAM_POSITIONAL, ""},
    {"dtype", AT(dtype), "None", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
#undef AT

PyObject *forward(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *manipulability(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *tool(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *frames(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *jointsOf(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *singular(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *workspace(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

const Signature kForward = {"forward",       forward,    KVO_PARAMS(kForwardParams),
                            "(F, J)",        1,          SUMMARY_NAMES,
                            kForwardSummary, kForwardDoc};
const Signature kTool = {"tool",       tool,    KVO_PARAMS(kToolParams), "T", 1, SUMMARY_NAMES,
                         kToolSummary, kToolDoc};
const Signature kFrames = {"frames", frames,        KVO_PARAMS(kToolParams), "F",
                           1,        SUMMARY_NAMES, kFramesSummary,          kFramesDoc};

const Signature kManipulability = {"manipulability",
                                   manipulability,
                                   KVO_PARAMS(kManipulabilityParams),
                                   "m",
                                   1,
                                   SUMMARY_NAMES,
                                   kManipulabilitySummary,
                                   kManipulabilityDoc};

const Signature kWorkspace = {
    "workspace",       workspace,    KVO_PARAMS(kWorkspaceParams), "grid", 1, SUMMARY_NAMES,
    kWorkspaceSummary, kWorkspaceDoc};

// The arguments of singular: forward's but for out= (a dict of five arrays).
struct SingularArgs {
    Arg q, workers;
};
const Param kSingularParams[] = {
    {"q", offsetof(SingularArgs, q), nullptr, PARAM_POSITIONAL, "rad"},
    {"workers", offsetof(SingularArgs, workers), "None", PARAM_KEYWORD, ""},
};
const Signature kSingular = {"singular",       singular,    KVO_PARAMS(kSingularParams),
                             "dict",           1,           SUMMARY_NAMES,
                             kSingularSummary, kSingularDoc};

const Signature kJoints = {"joints", jointsOf,      KVO_PARAMS(kAxeParams), "q",
                           1,        SUMMARY_NAMES, kJointsSummary,         kJointsDoc};

// positions=: a truth value (True, False, 0, 1, numpy's bools); -1 with the exception set.
int truth(PyObject *obj, const char *what)
{
    if (!obj) return 0;
    const int t = PyObject_IsTrue(obj);
    if (t < 0 || !(PyBool_Check(obj) || PyLong_Check(obj) || PyArray_IsScalar(obj, Bool))) {
        PyErr_Clear();
        bad(std::string(what) + ": " + shown(obj) + " is not True or False");
        return -1;
    }
    return t;
}

PyObject *forward(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PosesArgs a = {};
    if (!parseArgs(kForward, args, nargs, kwnames, &a)) return nullptr;
    PyObject *kind = a.jacobian.value;
    Jacobian jacobian = FLANGE_JACOBIAN;
    if (kind == Py_False) {
        jacobian = NO_JACOBIAN;
    } else if (kind && kind != Py_True) {
        static const char *const kinds[] = {"flange", "base"};
        const int k = PyUnicode_Check(kind) ? choice(kind, "jacobian", kinds, 2) : -1;
        if (k < 0) {
            PyErr_Clear();
            return bad("jacobian: " + shown(kind) + " is not one of False, 'flange', 'base'");
        }
        jacobian = k == 0 ? FLANGE_JACOBIAN : BASE_JACOBIAN;
    }
    const int positions = truth(a.positions.value, "positions");
    Element element;
    if (positions < 0 || !elementOf(a.dtype.value, &element)) return nullptr;
    int workers;
    Values v;
    if (!joints(&v, a.q.value, false) || !workerCount(a.workers.value, &workers)) return nullptr;
    const Py_ssize_t poses = v.n / JOINTS;
    Py_intptr_t fDims[MAX_DIMS + 1], jDims[MAX_DIMS + 1];
    const int nd = positions ? resultShape(fDims, v, {3}) : resultShape(fDims, v, {4, 4});
    const int jNd = resultShape(jDims, v, {6, JOINTS});
    PyObject *out = a.out.value, *outF = out, *outJ = nullptr;
    if (out && jacobian != NO_JACOBIAN) {
        if (!PyTuple_Check(out) || PyTuple_GET_SIZE(out) != 2)
            return fail(PyExc_TypeError, std::string("out: expected a pair of arrays (") +
                                             (positions ? "P" : "F") +
                                             ", J) with a Jacobian, got " + shown(out));
        outF = PyTuple_GET_ITEM(out, 0);
        outJ = PyTuple_GET_ITEM(out, 1);
    }
    Ref F(resultArray(outF, nd, fDims, v, "out", element));
    if (!F) return nullptr;
    Ref J(jacobian == NO_JACOBIAN ? nullptr : resultArray(outJ, jNd, jDims, v, "out", element));
    if (jacobian != NO_JACOBIAN && !J) return nullptr;
    if (J) {   // both are written at once: neither may overlap the other
        const Py_ssize_t size = element == ELEMENT_FLOAT32 ? sizeof(float) : sizeof(double);
        const char *f = static_cast<const char *>(PyArray_DATA(arrayOf(F.get()))),
                   *j = static_cast<const char *>(PyArray_DATA(arrayOf(J.get())));
        const char *fEnd = f + (positions ? 3 : 16) * size * poses, *jEnd = j + 36 * size * poses;
        if (poses > 0 && f < jEnd && j < fEnd)
            return bad(std::string("out: ") + (positions ? "P" : "F") + " and J share memory");
    }
    KernelWork work;
    work.q = v.x;
    (positions ? work.positions : work.F) = PyArray_DATA(arrayOf(F.get()));
    work.J = J ? PyArray_DATA(arrayOf(J.get())) : nullptr;
    work.jacobian = jacobian;
    work.element = element;
    if (!runKernel(work, v, workers, 1)) return nullptr;
    return J ? pair(F.release(), J.release()) : F.release();
}

PyObject *tool(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PosesArgs a = {};
    if (!parseArgs(kTool, args, nargs, kwnames, &a)) return nullptr;
    int workers;
    Element element;
    Values v;
    if (!elementOf(a.dtype.value, &element) || !joints(&v, a.q.value, false) ||
        !workerCount(a.workers.value, &workers))
        return nullptr;
    Py_intptr_t dims[MAX_DIMS + 1];
    const int nd = resultShape(dims, v, {4, 4});
    Ref T(resultArray(a.out.value, nd, dims, v, "out", element));
    if (!T) return nullptr;
    KernelWork work;
    work.q = v.x;
    work.F = PyArray_DATA(arrayOf(T.get()));
    work.tool = &startState().model.toolFrame;
    work.element = element;
    if (!runKernel(work, v, workers, 1)) return nullptr;
    return T.release();
}

PyObject *frames(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PosesArgs a = {};
    if (!parseArgs(kFrames, args, nargs, kwnames, &a)) return nullptr;
    int workers;
    Element element;
    Values v;
    if (!elementOf(a.dtype.value, &element) || !joints(&v, a.q.value, false) ||
        !workerCount(a.workers.value, &workers))
        return nullptr;
    Py_intptr_t dims[MAX_DIMS + 2];
    const int nd = resultShape(dims, v, {FRAMES, 4, 4});
    Ref F(resultArray(a.out.value, nd, dims, v, "out", element));
    if (!F) return nullptr;
    KernelWork work;
    work.q = v.x;
    work.frames = PyArray_DATA(arrayOf(F.get()));
    work.tool = &startState().model.toolFrame;
    work.element = element;
    if (!runKernel(work, v, workers, FRAMES)) return nullptr;
    return F.release();
}

// One of the strings of choices named by what (left out: the first); -1 with the exception set.
int pick(PyObject *obj, const char *what, const char *const *choices, int count)
{
    if (!obj) return 0;
    const int k = PyUnicode_Check(obj) ? choice(obj, what, choices, count) : -1;
    if (k >= 0) return k;
    PyErr_Clear();
    std::string names;
    for (int i = 0; i < count; ++i) names += (i ? ", '" : "'") + std::string(choices[i]) + "'";
    bad(std::string(what) + ": " + shown(obj) + " is not one of " + names);
    return -1;
}

PyObject *manipulability(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PosesArgs a = {};
    if (!parseArgs(kManipulability, args, nargs, kwnames, &a)) return nullptr;
    static const char *const kinds[] = {"yoshikawa", "condition", "sigma_min"},
                             *const rowNames[] = {"all", "linear"};
    const int kind = pick(a.kind.value, "kind", kinds, 3);
    const int rows = kind < 0 ? -1 : pick(a.rows.value, "rows", rowNames, 2);
    int workers;
    Element element;
    Values v;
    if (rows < 0 || !elementOf(a.dtype.value, &element) || !joints(&v, a.q.value, kind > 0) ||
        !workerCount(a.workers.value, &workers))
        return nullptr;
    Py_intptr_t dims[MAX_DIMS];
    const int nd = resultShape(dims, v, {});
    Ref m(resultArray(a.out.value, nd, dims, v, "out", element));
    if (!m) return nullptr;
    if (kind > 0) {   // from the singular values
        SigmaWork work;
        work.q = v.x;
        work.out = PyArray_DATA(arrayOf(m.get()));
        work.condition = kind == 1;
        work.linear = rows == 1;
        work.element = element;
        if (!runPoses(work, v.n / JOINTS, workers, SIGMA_COST)) return nullptr;
        return m.release();
    }
    KernelWork work;
    work.q = v.x;
    work.manipulability = PyArray_DATA(arrayOf(m.get()));
    work.rows = rows == 1 ? BATCH_LINEAR_ROWS : BATCH_ALL_ROWS;
    work.element = element;
    if (!runKernel(work, v, workers, 1)) return nullptr;
    return m.release();
}

// shape=: three whole numbers of cells, each from 1 to 2^20, at most 2^31 in all.
bool gridShape(Py_ssize_t shape[3], PyObject *obj)
{
    const std::string wanted = "shape: expected three whole numbers of cells, got " + shown(obj);
    if (!PyTuple_Check(obj) && !PyList_Check(obj)) return fail(PyExc_TypeError, wanted), false;
    if (PySequence_Fast_GET_SIZE(obj) != 3) return bad(wanted), false;
    Py_ssize_t all = 1;
    for (int k = 0; k < 3; ++k) {
        PyObject *d = PySequence_Fast_GET_ITEM(obj, k);
        long long n;
        if (!wholeNumber(d, &n)) return fail(PyExc_TypeError, wanted), false;
        if (n < 1 || n > (1 << 20))
            return bad("shape: " + shown(d) + " is not a count of cells from 1 to 1048576"), false;
        shape[k] = Py_ssize_t(n);
        all *= shape[k];
    }
    if (all > (Py_ssize_t(1) << 31))
        return bad("shape: " + shown(obj) + " is more than 2^31 cells"), false;
    return true;
}

PyObject *workspace(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PosesArgs a = {};
    if (!parseArgs(kWorkspace, args, nargs, kwnames, &a)) return nullptr;
    static const char *const rowNames[] = {"all", "linear"};
    const int rows = pick(a.rows.value, "rows", rowNames, 2);
    WorkspaceWork work;
    int workers;
    Values v;
    if (rows < 0 ||
        values(work.lo, a.lo.value, "lo", 3, 3, "the grid's lowest corner, x y z") < 0 ||
        !scalar(a.cell.value, &work.cell, "cell") || !positive(work.cell, "cell") ||
        !gridShape(work.shape, a.shape.value) || !elementOf(a.dtype.value, &work.element) ||
        !joints(&v, a.q.value, false) || !workerCount(a.workers.value, &workers))
        return nullptr;
    const Py_intptr_t dims[3] = {work.shape[0], work.shape[1], work.shape[2]};
    Ref grid(newArray(3, dims, work.element));
    if (!grid) return nullptr;
    const Py_ssize_t count = dims[0] * dims[1] * dims[2];
    const size_t size = work.element == ELEMENT_FLOAT32 ? sizeof(float) : sizeof(double);
    work.cells = PyArray_DATA(arrayOf(grid.get()));
    memset(work.cells, 0xff, size * count);   // EMPTY
    work.q = v.x;
    work.rows = rows == 1 ? BATCH_LINEAR_ROWS : BATCH_ALL_ROWS;
    if (!runKernel(work, v, workers, 1)) return nullptr;
    // The cells no pose reached: NaN (their bits were a NaN's already, with the sign set).
    if (work.element == ELEMENT_FLOAT32) {
        float *x = static_cast<float *>(work.cells);
        for (Py_ssize_t k = 0; k < count; ++k)
            if (isnan(x[k])) x[k] = NAN;
    } else {
        double *x = static_cast<double *>(work.cells);
        for (Py_ssize_t k = 0; k < count; ++k)
            if (isnan(x[k])) x[k] = NAN;
    }
    return grid.release();
}

PyObject *singular(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    SingularArgs a = {};
    if (!parseArgs(kSingular, args, nargs, kwnames, &a)) return nullptr;
    int workers;
    Values v;
    if (!joints(&v, a.q.value) || !workerCount(a.workers.value, &workers)) return nullptr;
    Ref dict(PyDict_New());
    if (!dict) return nullptr;
    SingularWork work;
    work.q = v.x;
    for (int k = 0; k < SINGULAR_ARRAYS; ++k) {
        Py_intptr_t dims[MAX_DIMS];
        const int w = kSingularWidth[k];
        const int nd = w == 1 ? resultShape(dims, v, {}) : resultShape(dims, v, {w});
        Ref array(newArray(nd, dims));
        if (!array || PyDict_SetItemString(dict.get(), kSingularNames[k], array.get()) != 0)
            return nullptr;
        work.out[k] = dataOf(array.get());
    }
    if (!runPoses(work, v.n / JOINTS, workers, FRAMES)) return nullptr;
    return dict.release();
}

// q in radians from the joint values axe_deg in degrees, the viewer's factor: (..., 6) from
// (..., 6) or (..., 7), the gripper opening dropped.
PyObject *jointsOf(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    AxeArgs a = {};
    if (!parseArgs(kJoints, args, nargs, kwnames, &a)) return nullptr;
    PyObject *obj = a.axe_deg.value;
    const char wanted[] = "6 joint values in degrees, or a record's 7 with the gripper opening, "
                          "or an array of them (..., 6) or (..., 7)";
    Values v;
    if (!readValues(&v, obj, MAX_DIMS, "axe_deg", wanted)) return nullptr;
    const Py_ssize_t last = v.nd ? v.dims[v.nd - 1] : 0;
    if (last != JOINTS && last != AXE_COUNT)
        return bad(std::string("axe_deg: expected ") + wanted + ", got " + given(v, obj));
    if (!finite(v, "axe_deg", true)) return nullptr;
    Py_intptr_t dims[MAX_DIMS];
    const int nd = resultShape(dims, v, {JOINTS});
    PyObject *q = newArray(nd, dims);
    if (!q) return nullptr;
    double *to = dataOf(q);
    for (Py_ssize_t i = 0, rows = v.n / last; i < rows; ++i)
        for (int k = 0; k < JOINTS; ++k) to[JOINTS * i + k] = v.x[last * i + k] * DEG_TO_RAD;
    return q;
}

// For the benchmark script: seconds kinForward takes over the rows of q, alone (no arrays, no
// Python), so that a batched forward can be compared with the core in the same process.
PyObject *forwardCoreSeconds(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    PyObject *qObj = oneArgument("_forward_core_seconds", args, nargs, kwnames, "q");
    Values v;
    if (!qObj || !joints(&v, qObj)) return nullptr;
    const Py_ssize_t poses = v.n / JOINTS;
    double seconds = 0;
    withoutGil([&] {
        const Robot *robot = &startState().model.robot;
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

// For the benchmark script: seconds taken to write zeros over the arrays of a tuple (the frames
// and Jacobians of a sweep, say), pose by pose over workers threads as forward splits a batch:
// the bound that storing the results puts on a sweep. Each array's first axis is its poses.
struct FillWork : BatchWork {
    char *data[4];
    Py_ssize_t rowBytes[4];
    int arrays;
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        for (int k = 0; k < arrays; ++k)
            memset(data[k] + rowBytes[k] * begin, 0, size_t(rowBytes[k] * (end - begin)));
    }
};

PyObject *fillSeconds(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    if (kwnames || nargs != 2 || !PyTuple_Check(args[0]) || PyTuple_GET_SIZE(args[0]) < 1 ||
        PyTuple_GET_SIZE(args[0]) > 4)
        return fail(PyExc_TypeError, "_fill_seconds(arrays, workers): a tuple of 1 to 4 arrays "
                                     "with the same first axis, and a thread count");
    FillWork work;
    work.arrays = int(PyTuple_GET_SIZE(args[0]));
    Py_ssize_t rows = -1;
    for (int k = 0; k < work.arrays; ++k) {
        PyObject *a = PyTuple_GET_ITEM(args[0], k);
        if (!PyArray_Check(a) || !PyArray_IS_C_CONTIGUOUS(arrayOf(a)) ||
            !PyArray_ISWRITEABLE(arrayOf(a)) || PyArray_NDIM(arrayOf(a)) < 1 ||
            (rows >= 0 && PyArray_DIM(arrayOf(a), 0) != rows))
            return bad("_fill_seconds: writable C-ordered arrays with the same first axis");
        rows = PyArray_DIM(arrayOf(a), 0);
        work.data[k] = static_cast<char *>(PyArray_DATA(arrayOf(a)));
        work.rowBytes[k] = rows ? Py_ssize_t(PyArray_NBYTES(arrayOf(a))) / rows : 0;
    }
    int workers;
    if (!workerCount(args[1], &workers)) return nullptr;
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (!runPoses(work, rows, workers, 1)) return nullptr;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    return PyFloat_FromDouble((t1.tv_sec - t0.tv_sec) + 1e-9 * (t1.tv_nsec - t0.tv_nsec));
}

const PyMethodDef kCoreMethods[] = {
    {"_forward_core_seconds", KVO_FAST(forwardCoreSeconds), METH_FASTCALL | METH_KEYWORDS,
     kCoreDoc},
    {"_fill_seconds", KVO_FAST(fillSeconds), METH_FASTCALL | METH_KEYWORDS, kFillDoc},
    {nullptr, nullptr, 0, nullptr}};

}   // namespace

PyMethodDef *forwardMethods()
{
    static const Signature *const functions[] = {
        &kForward, &kTool, &kFrames, &kManipulability, &kJoints, &kSingular, &kWorkspace};
    static PyMethodDef *table = methodTable(functions, 7, kCoreMethods);
    return table;
}
