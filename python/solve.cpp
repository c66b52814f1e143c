// SPDX-License-Identifier: MIT
// python/solve.cpp -- inverse and jog of the module kvo: the viewer's iterative solver towards a
// flange or a tool frame, one target or an array of them over threads, and its Cartesian jog.
#include "python/functions.h"

#include "python/closed.h"
#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "kinematics/cartjog.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "pose/options.h"
#include "pose/poseinfo.h"

#include <limits.h>
#include <memory>
#include <new>
#include <math.h>
#include <stddef.h>
#include <string.h>

namespace {

// The solver's arguments but the target and the start.
struct Solve {
    int maxIter;
    double tolOri, tolPos, maxOriStep, maxPosStep;
    double dqMax[JOINTS];
};

// Corrections between two looks at the stop flag: about a millisecond.
enum { CHUNK = 1000 };

// kinInverse from q towards target, its budget run CHUNK corrections at a time so that stop is
// seen between them. Bit for bit the one call: a pass reads nothing but q, and a call that spends
// its budget leaves q after its last correction, where the next call's pass 0 starts as the one
// call's next pass would. *stopped tells a result cut short by stop.
int solveChunked(const Frame *target, double *q, const Solve &s, const std::atomic<bool> &stop,
                 bool *stopped)
{
    const Robot *robot = &startState().model.robot;
    const long long total = (long long)s.maxIter + 1;   // corrections allowed
    for (long long done = 0;;) {
        const long long left = total - done, chunk = left < CHUNK ? left : (long long)CHUNK;
        const int code = kinInverse(robot, target, q, (int)(chunk - 1), s.tolOri, s.tolPos,
                                    s.maxOriStep, s.maxPosStep, s.dqMax);
        if (code >= 0) return (int)(done + code);
        if (code != KIN_NO_CONVERGENCE) return code;
        done += chunk;
        if (done >= total) return KIN_NO_CONVERGENCE;
        if (stop.load(std::memory_order_relaxed)) {
            *stopped = true;
            return KIN_NO_CONVERGENCE;
        }
    }
}

// The solver's limits (an arm whose joint count it cannot take) end a program with a French
// message; here they raise RuntimeError with it. True when code is one, the error then set.
bool limitRaised(int code)
{
    if (!kinLimit(code)) return false;
    const char *text = kinResultText(code);
    Ref message(PyUnicode_Decode(text, (Py_ssize_t)strlen(text), "cp1252", "strict"));
    if (message) PyErr_SetObject(PyExc_RuntimeError, message.get());
    return true;
}

// The reason beside kinInverse's code on the flange frame target: the closed form's verdict on it.
int newtonReason(int code, const Frame *target)
{
    int verdict = -1;
    if (code < 0 && closedArmDerived()) {
        ClosedSolutions all;
        verdict = closedInverse(closedArmDerived(), target, nullptr, &all);
    }
    return solveReason(code, verdict);
}

// method='closed': the solution nearest q (overwritten with it, turned by whole turns to lie
// within half a turn of the start), code 0; for a target out of reach NaN and
// KIN_NO_CONVERGENCE. *reason is reached, singular (a family's member, its free joints kept at
// q's values) or unreachable.
int closedSolve(const Frame *target, double *q, int *reason)
{
    ClosedSolutions all;
    double q0[JOINTS];
    memcpy(q0, q, sizeof q0);
    closedInverse(closedArmDerived(), target, q0, &all);
    const int b = closedNearest(&all, q0, q);
    if (b < 0) {
        for (int k = 0; k < JOINTS; ++k) q[k] = NAN;
        *reason = SOLVE_UNREACHABLE;
        return KIN_NO_CONVERGENCE;
    }
    *reason = all.freeJoints[b] ? SOLVE_SINGULAR : SOLVE_REACHED;
    return 0;
}

// Tolerances for the flange under which the tool, 0.371 beyond it, meets the ones asked for. The
// orientation error is the same for both frames; the tool's position error is at most the
// flange's plus |tool offset| times the remaining angle (sin of which is the orientation error):
// half the position tolerance each.
void toolTolerances(Solve *s)
{
    const double offset = vecNorm(&startState().model.toolFrame.p);
    if (offset > 0) s->tolOri = fmin(s->tolOri, 0.45 * s->tolPos / offset);
    s->tolPos *= 0.5;
}

// A batch of solves towards TargetsWork's targets: starts (6 values per target, or one start for
// all when seedStride is 0), results q (6 per target), codes and reasons, by the Newton solver or
// (closed) the closed form's nearest solution. A solve cut short writes nothing.
struct SolveWork : TargetsWork {
    const double *starts;
    Py_ssize_t seedStride;
    double *q;
    int *codes;
    int *reasons = nullptr;   // one per target: SOLVE_REACHED ... (kinematics/closedform.h)
    bool closed = false;      // method='closed'
    Solve s;                  // the tolerances for the flange
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &stop) override
    {
        for (Py_ssize_t i = begin; i < end; ++i) {
            Frame target;
            if (!targetAt(i, &target)) continue;
            double at[JOINTS];
            memcpy(at, starts + seedStride * i, sizeof at);
            bool stopped = false;
            int reason;
            const int code = closed ? closedSolve(&target, at, &reason)
                                    : solveChunked(&target, at, s, stop, &stopped);
            if (stopped) return;
            if (!closed) reason = newtonReason(code, &target);
            memcpy(q + JOINTS * i, at, sizeof at);
            codes[i] = code;
            reasons[i] = reason;
        }
    }
};

// Solves whose budgets add up to at most this many corrections (some 50 ms at the worst) run on
// the calling thread; larger batches over threads in blocks of BLOCK_TARGETS.
enum { INLINE_CORRECTIONS = 50000, BLOCK_TARGETS = 16 };

// The arguments of inverse, by name.
struct InverseArgs {
    Arg target, q0, max_iter, tol_ori, tol_pos, max_ori_step, max_pos_step, dq_max, frame, workers,
        method;
};

bool solverArguments(Solve *s, const InverseArgs &args)
{
    long long maxIter = 1000;
    if (PyObject *m = args.max_iter.value) {
        if (!PyIndex_Check(m) || PyFloat_Check(m)) {
            fail(PyExc_TypeError, "max_iter: expected a whole number, got " + shown(m));
            return false;
        }
        int overflow = 0;
        Ref index(PyNumber_Index(m));
        if (!index) return false;
        maxIter = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
        if (overflow || maxIter < 0 || maxIter > INT_MAX) {
            bad("max_iter: " + shown(index.get()) + " is not a pass budget from 0 to " +
                std::to_string(INT_MAX));
            return false;
        }
    }
    s->maxIter = (int)maxIter;
    double limits[4] = {5e-4, 5e-4, 0.2, 0.2};   // the jog's tolerances and caps
    const Arg *given[4] = {&args.tol_ori, &args.tol_pos, &args.max_ori_step, &args.max_pos_step};
    for (int k = 0; k < 4; ++k) {
        const Arg &a = *given[k];   // the defaults are positive
        if (a.value && (!scalar(a.value, &limits[k], a.name) || !positive(limits[k], a.name)))
            return false;
    }
    s->tolOri = limits[0], s->tolPos = limits[1], s->maxOriStep = limits[2],
    s->maxPosStep = limits[3];
    PyObject *dq = args.dq_max.value;
    if (!dq) {
        for (double &x : s->dqMax) x = 0.2;
    } else {
        Values d;
        const char wanted[] = "a number or 6 numbers, radians";
        if (!readValues(&d, dq, 1, "dq_max", wanted)) return false;
        if (d.nd == 0)
            for (double &x : s->dqMax) x = d.x[0];
        else if (countedValues(s->dqMax, d, dq, "dq_max", JOINTS, JOINTS, wanted) < 0)
            return false;
    }
    for (int k = 0; k < JOINTS; ++k)
        if (!(isfinite(s->dqMax[k]) && s->dqMax[k] > 0)) {
            bad("dq_max[" + std::to_string(k) + "]: " + number(s->dqMax[k]) +
                " is not a positive finite number");
            return false;
        }
    return true;
}

// method=: 0 for 'newton' (left out), 1 for 'closed', whose arm is derived here; -1, the error
// set, for anything else or rows the closed form refuses.
int methodOf(PyObject *obj)
{
    static const char *const methods[] = {"newton", "closed"};
    const int m = obj ? choice(obj, "method", methods, 2) : 0;
    if (m == 1 && !closedArm()) return -1;
    return m;
}

PyObject *inverse(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *jog(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

#define AT(f) offsetof(InverseArgs, f)
const Param kInverseParams[] = {
    {"target", AT(target), nullptr, PARAM_POSITIONAL, ""},
    {"q0", AT(q0), nullptr, PARAM_POSITIONAL, "rad"},
    {"max_iter", AT(max_iter), "1000", PARAM_POSITIONAL, ""},
    {"tol_ori", AT(tol_ori), "0.0005", PARAM_POSITIONAL, "rad"},
    {"tol_pos", AT(tol_pos), "0.0005", PARAM_POSITIONAL, ""},
    {"max_ori_step", AT(max_ori_step), "0.2", PARAM_POSITIONAL, "rad"},
    {"max_pos_step", AT(max_pos_step), "0.2", PARAM_POSITIONAL, ""},
    {"dq_max", AT(dq_max), "0.2", PARAM_POSITIONAL, "rad"},
    {"frame", AT(frame), "'flange'", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
    {"method", AT(method), "'newton'", PARAM_KEYWORD, ""},
};
#undef AT
const Signature kInverse = {"inverse",       inverse,    KVO_PARAMS(kInverseParams),
                            "(q, code)",     2,          SUMMARY_NAMES,
                            kInverseSummary, kInverseDoc};

struct JogArgs {
    Arg axe_deg, key, dql_deg;
};
#define AT(f) offsetof(JogArgs, f)
const Param kJogParams[] = {
    {"axe_deg", AT(axe_deg), nullptr, PARAM_POSITIONAL, "deg"},
    {"key", AT(key), nullptr, PARAM_POSITIONAL, ""},
    {"dql_deg", AT(dql_deg), "10.0", PARAM_POSITIONAL, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
};
#undef AT
const Signature kJog = {
    "jog", jog, KVO_PARAMS(kJogParams), "(axe_deg, oki)", 2, SUMMARY_NAMES, kJogSummary, kJogDoc};

PyObject *inverse(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    InverseArgs a = {};
    if (!parseArgs(kInverse, args, nargs, kwnames, &a)) return nullptr;
    PyObject *targetObj = a.target.value, *q0 = a.q0.value, *frameObj = a.frame.value;
    Values tv;
    const char frameWanted[] = "a 4x4 frame (rotation and position, last row 0 0 0 1)";
    if (!readValues(&tv, targetObj, MAX_DIMS, "target", frameWanted)) return nullptr;
    const bool batch = tv.nd > 2;
    Solve s;
    int workers, frame = 0, closed;
    static const char *const frames[] = {"flange", "tool"};
    if (!batch) {
        Frame target;
        double q[JOINTS];
        if (tv.nd != 2 || tv.dims[0] != 4 || tv.dims[1] != 4)
            return bad("target: expected a 4x4 frame, got " + given(tv, targetObj));
        if (!finite(tv, "target") || !frameFrom(&target, tv.x, "target")) return nullptr;
        Values qv;
        const char wanted[] = "the 6 start joint values in radians";
        if (!readValues(&qv, q0, 1, "q0", wanted)) return nullptr;
        if (qv.nd == 1 && qv.n == 7)
            return bad(std::string("q0: expected ") + wanted +
                       " (a record's axe, 7 values in degrees: kvo.joints(axe) gives them), got " +
                       given(qv, q0));
        if (countedValues(q, qv, q0, "q0", JOINTS, JOINTS, wanted) < 0) return nullptr;
        if (!solverArguments(&s, a)) return nullptr;
        if (frameObj && (frame = choice(frameObj, "frame", frames, 2)) < 0) return nullptr;
        if (!workerCount(a.workers.value, &workers)) return nullptr;
        if ((closed = methodOf(a.method.value)) < 0) return nullptr;
        if (frame == 1) {
            towardsTool(&target);
            toolTolerances(&s);
        }
        int code, reason;
        if (closed) {
            code = closedSolve(&target, q, &reason);
        } else if ((long long)s.maxIter + 1 <= INLINE_CORRECTIONS) {
            withoutGil([&] {
                code = kinInverse(&startState().model.robot, &target, q, s.maxIter, s.tolOri,
                                  s.tolPos, s.maxOriStep, s.maxPosStep, s.dqMax);
                reason = newtonReason(code, &target);
            });
        } else {   // a long budget: on a thread of its own, so that an interrupt is seen
            double m[16];
            putFrame(m, target);
            SolveWork work;
            work.targets = m;
            work.tool = false;
            work.firstBad = 1;
            work.starts = q;
            work.seedStride = 0;
            work.q = q;
            work.codes = &code;
            work.reasons = &reason;
            work.closed = false;
            work.s = s;
            if (!runBatch(work, 1, 1, 1, 0)) return nullptr;
        }
        if (limitRaised(code)) return nullptr;
        const Py_intptr_t dims[1] = {JOINTS};
        PyObject *out = newArray(1, dims);
        if (out) memcpy(dataOf(out), q, sizeof q);
        PyObject *items[3] = {out, PyLong_FromLong(code), reasonNames(&reason, 0, nullptr)};
        return resultRecord(RESULT_INVERSE, items, 3);
    }
    // A batch: targets (..., 4, 4), starts (..., 6) of the same leading shape or one (6,).
    if (tv.dims[tv.nd - 2] != 4 || tv.dims[tv.nd - 1] != 4)
        return bad(std::string("target: expected a 4x4 frame, or an array of them (..., 4, 4), "
                               "got ") +
                   given(tv, targetObj));
    if (!finite(tv, "target", true)) return nullptr;
    const Py_ssize_t count = tv.n / 16;
    Values qv;
    const char wanted[] = "the 6 start joint values in radians, one start for every target "
                          "(..., 6) or one for all";
    if (!readValues(&qv, q0, MAX_DIMS, "q0", wanted)) return nullptr;
    bool same = qv.nd == tv.nd - 1 && qv.dims[qv.nd - 1] == JOINTS;
    for (int d = 0; same && d + 2 < tv.nd; ++d) same = qv.dims[d] == tv.dims[d];
    if (!same && !(qv.nd == 1 && qv.n == JOINTS))
        return bad(std::string("q0: expected ") + wanted + ", got " + given(qv, q0) +
                   " for targets of shape " + given(tv, targetObj).substr(18));
    if (!finite(qv, "q0", true)) return nullptr;
    if (!solverArguments(&s, a)) return nullptr;
    if (frameObj && (frame = choice(frameObj, "frame", frames, 2)) < 0) return nullptr;
    if (!workerCount(a.workers.value, &workers)) return nullptr;
    if ((closed = methodOf(a.method.value)) < 0) return nullptr;
    if (frame == 1) toolTolerances(&s);
    Py_intptr_t qDims[MAX_DIMS];
    for (int d = 0; d + 2 < tv.nd; ++d) qDims[d] = tv.dims[d];
    qDims[tv.nd - 2] = JOINTS;
    Ref q(newArray(tv.nd - 1, qDims));
    if (!q) return nullptr;
    Ref codes(PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(NPY_INT), tv.nd - 2, qDims,
                                   nullptr, nullptr, 0, nullptr));
    if (!codes) return nullptr;
    SolveWork work;
    work.targets = tv.x;
    work.tool = frame == 1;
    work.firstBad = count;
    work.starts = qv.x;
    work.seedStride = same ? JOINTS : 0;
    work.q = dataOf(q.get());
    work.codes = static_cast<int *>(PyArray_DATA(arrayOf(codes.get())));
    std::unique_ptr<int[]> reasons(new (std::nothrow) int[count ? count : 1]);
    if (!reasons) return PyErr_NoMemory();
    work.reasons = reasons.get();
    work.closed = closed;
    work.s = s;
    // A closed-form target is about a microsecond, as one correction.
    const long long corrections = (long long)count * (closed ? 1 : (long long)s.maxIter + 1);
    if (!runBatch(work, count, BLOCK_TARGETS, workers,
                  corrections <= INLINE_CORRECTIONS ? count : 0))
        return nullptr;
    if (!work.allFrames(count, "target")) return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i)
        if (limitRaised(work.codes[i])) return nullptr;
    PyObject *items[3] = {q.release(), codes.release(),
                          reasonNames(reasons.get(), tv.nd - 2, qDims)};
    return resultRecord(RESULT_INVERSE, items, 3);
}

// reachable: for each target, first the closed form's verdict where the arm has one (a target
// out of reach: code REACH_OUT, q NaN, no start tried), then the solver from each start in turn
// until one reaches it, each start with the whole budget; code 1 reached, -2 (KIN_NO_CONVERGENCE)
// no start reached it, -3 (KIN_SINGULAR) every start ended on a singular system; q the joints
// reached (else where the last start ended); passes the corrections spent in all (a start that
// ends on a singular system adds none: the solver does not say after how many).
enum { REACH_OUT = 0 };
struct ReachWork : TargetsWork {
    const double *starts;
    Py_ssize_t startCount;
    double *q;
    signed char *codes;
    int *passes;
    Solve s;
    const ClosedArm *arm;   // null: an arm the closed form does not solve, no verdict
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &stop) override
    {
        for (Py_ssize_t i = begin; i < end; ++i) {
            Frame target;
            if (!targetAt(i, &target)) continue;
            double at[JOINTS];
            long long spent = 0;
            int verdict = KIN_SINGULAR;
            ClosedSolutions closed;
            if (arm && closedInverse(arm, &target, nullptr, &closed) == CLOSED_UNREACHABLE) {
                for (double &x : at) x = NAN;
                memcpy(q + JOINTS * i, at, sizeof at);
                codes[i] = REACH_OUT;
                passes[i] = 0;
                continue;
            }
            for (Py_ssize_t k = 0; k < startCount; ++k) {
                memcpy(at, starts + JOINTS * k, sizeof at);
                bool stopped = false;
                const int code = solveChunked(&target, at, s, stop, &stopped);
                if (stopped) return;
                if (code >= 0) {
                    spent += code;
                    verdict = 1;
                    break;
                }
                if (kinLimit(code)) {
                    verdict = code;
                    break;
                }
                if (code == KIN_NO_CONVERGENCE) {
                    spent += (long long)s.maxIter + 1;
                    verdict = KIN_NO_CONVERGENCE;
                }
            }
            memcpy(q + JOINTS * i, at, sizeof at);
            codes[i] = (signed char)(kinLimit(verdict) ? -1 : verdict);
            passes[i] = spent > INT_MAX ? INT_MAX : (int)spent;
            if (kinLimit(verdict)) limit.store(verdict);
        }
    }
    std::atomic<int> limit{0};
};

struct ReachArgs {
    Arg targets, starts, max_iter, frame, workers;
};
PyObject *reachable(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
#define AT(f) offsetof(ReachArgs, f)
const Param kReachParams[] = {
    {"targets", AT(targets), nullptr, PARAM_POSITIONAL, ""},
    {"starts", AT(starts), nullptr, PARAM_POSITIONAL, "rad"},
    {"max_iter", AT(max_iter), "1000", PARAM_POSITIONAL, ""},
    {"frame", AT(frame), "'flange'", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
#undef AT
const Signature kReachable = {
    "reachable", reachable,     KVO_PARAMS(kReachParams), "(code, q, passes)",
    2,           SUMMARY_NAMES, kReachableSummary,        kReachableDoc};

PyObject *reachable(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    ReachArgs a = {};
    if (!parseArgs(kReachable, args, nargs, kwnames, &a)) return nullptr;
    Values tv, sv;
    const char frameWanted[] = "a 4x4 frame, or an array of them (..., 4, 4)";
    if (!readValues(&tv, a.targets.value, MAX_DIMS, "targets", frameWanted)) return nullptr;
    if (tv.nd < 2 || tv.dims[tv.nd - 2] != 4 || tv.dims[tv.nd - 1] != 4)
        return bad(std::string("targets: expected ") + frameWanted + ", got " +
                   given(tv, a.targets.value));
    if (!finite(tv, "targets", true)) return nullptr;
    const char startsWanted[] = "the starts to try in turn, K x 6 joint values in radians";
    if (!readValues(&sv, a.starts.value, 2, "starts", startsWanted)) return nullptr;
    if (sv.nd != 2 || sv.dims[1] != JOINTS || sv.dims[0] < 1)
        return bad(std::string("starts: expected ") + startsWanted + ", got " +
                   given(sv, a.starts.value));
    if (!finite(sv, "starts", true)) return nullptr;
    InverseArgs budget = {};
    budget.max_iter = a.max_iter;
    Solve s;
    int workers, frame = 0;
    static const char *const frames[] = {"flange", "tool"};
    if (!solverArguments(&s, budget)) return nullptr;
    if (a.frame.value && (frame = choice(a.frame.value, "frame", frames, 2)) < 0) return nullptr;
    if (!workerCount(a.workers.value, &workers)) return nullptr;
    if (frame == 1) toolTolerances(&s);
    const Py_ssize_t count = tv.n / 16;
    Py_intptr_t dims[MAX_DIMS];
    for (int d = 0; d + 2 < tv.nd; ++d) dims[d] = tv.dims[d];
    dims[tv.nd - 2] = JOINTS;
    Ref q(newArray(tv.nd - 1, dims));
    Ref codes(PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(NPY_INT8), tv.nd - 2, dims,
                                   nullptr, nullptr, 0, nullptr));
    Ref passes(PyArray_NewFromDescr(&PyArray_Type, PyArray_DescrFromType(NPY_INT32), tv.nd - 2,
                                    dims, nullptr, nullptr, 0, nullptr));
    if (!q || !codes || !passes) return nullptr;
    ReachWork work;
    work.targets = tv.x;
    work.tool = frame == 1;
    work.starts = sv.x;
    work.startCount = sv.dims[0];
    work.q = dataOf(q.get());
    work.codes = static_cast<signed char *>(PyArray_DATA(arrayOf(codes.get())));
    work.passes = static_cast<int *>(PyArray_DATA(arrayOf(passes.get())));
    work.s = s;
    work.firstBad = count;
    work.arm = closedArm();
    if (!work.arm) PyErr_Clear();   // no verdict for an arm the closed form refuses
    const long long corrections = (long long)count * sv.dims[0] * ((long long)s.maxIter + 1);
    if (!runBatch(work, count, BLOCK_TARGETS, workers,
                  corrections <= INLINE_CORRECTIONS ? count : 0))
        return nullptr;
    if (!work.allFrames(count, "targets")) return nullptr;
    if (limitRaised(work.limit.load())) return nullptr;
    PyObject *t = PyTuple_New(3);
    if (!t) return nullptr;
    PyTuple_SET_ITEM(t, 0, codes.release());
    PyTuple_SET_ITEM(t, 1, q.release());
    PyTuple_SET_ITEM(t, 2, passes.release());
    return t;
}

// A jog is a microsecond: it keeps the GIL.
PyObject *jog(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    JogArgs a = {};
    if (!parseArgs(kJog, args, nargs, kwnames, &a)) return nullptr;
    PyObject *keyObj = a.key.value;
    const Viewer &v = startState();
    double axe[AXE_COUNT];
    memcpy(axe, v.model.axe, sizeof axe);   // the start's gripper opening when left out
    const Py_ssize_t n = values(axe, a.axe_deg.value, "axe_deg", JOINTS, AXE_COUNT, kAxeWanted);
    if (n < 0) return nullptr;
    int key = -1;
    if (PyUnicode_Check(keyObj) && PyUnicode_GET_LENGTH(keyObj) == 1) {
        const Py_UCS4 c = PyUnicode_READ_CHAR(keyObj, 0);
        for (int k = 0; k < POSE_JOG_KEYS; ++k)
            if (c == poseJogKeys[k]) key = c;
    }
    if (key < 0) {
        std::string list;
        for (unsigned char k : poseJogKeys) list += std::string(list.empty() ? "" : " ") + char(k);
        return bad("key: " + shown(keyObj) + " is not a Cartesian key, one of " + list);
    }
    double dQl = 10.0;
    if (a.dql_deg.value && !jogLimitOf(a.dql_deg.value, &dQl, a.dql_deg.name)) return nullptr;
    double before[AXE_COUNT];
    memcpy(before, axe, sizeof before);
    const int oki = cartJog((unsigned char)key, &v.model.robot, &v.model.toolFrame, v.model.linStep,
                            v.model.angStep, dQl, axe);
    if (limitRaised(oki)) return nullptr;
    if (!closedArm()) PyErr_Clear();   // an arm the closed form refuses: reasons without it
    const int reason = jogReason(closedArmDerived(), oki, (unsigned char)key, &v.model.robot,
                                 &v.model.toolFrame, v.model.linStep, v.model.angStep, dQl, before);
    const Py_intptr_t dims[1] = {n};
    PyObject *out = newArray(1, dims);
    if (out) memcpy(dataOf(out), axe, n * sizeof(double));
    PyObject *items[3] = {out, PyLong_FromLong(oki), reasonNames(&reason, 0, nullptr)};
    return resultRecord(RESULT_JOG, items, 3);
}

}   // namespace

bool jogLimitOf(PyObject *obj, double *dQl, const char *what)
{
    if (!scalar(obj, dQl, what)) return false;
    if (isfinite(*dQl) && *dQl >= DQL_FLOOR) return true;
    bad(std::string(what) + ": " + number(*dQl) +
        " is not a jog limit: give a finite number of degrees, at least 0.5 (the viewer's floor)");
    return false;
}

PyMethodDef *solveMethods()
{
    static const Signature *const functions[] = {&kInverse, &kReachable, &kJog};
    static PyMethodDef *table = methodTable(functions, 3, nullptr);
    return table;
}
