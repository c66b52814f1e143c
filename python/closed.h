// SPDX-License-Identifier: MIT
// python/closed.h -- what inverse, jog and inverse_all of the module kvo share: the closed form
// of the built-in arm, the reasons beside a solve's code, and the result records (tuples of two
// or three items whose further fields are read by name, so that q, code = inverse(...) holds).
#ifndef PYTHON_CLOSED_H
#define PYTHON_CLOSED_H

#include <Python.h>

#include "python/guard.h"

#include "kinematics/closedform.h"
#include "numeric/geom3.h"

#include <atomic>

// The closed form of the start state's robot, derived at the first call; null, RuntimeError set
// with closedArmText's French message, for rows it cannot solve.
const ClosedArm *closedArm();
// The same without Python, for a batch's threads: null for rows it cannot solve. Call closedArm
// first, on the calling thread.
const ClosedArm *closedArmDerived();

// For a tool target: the flange frame that puts the tool on it, as the jog takes it back.
void towardsTool(Frame *target);

// A batch over targets (16 values each, row by row; tool frames with tool) whose threads read the
// targets themselves, so that no serial pass over the input precedes them: a target that is not a
// frame is not solved, and the first of them is kept in firstBad (set it to the count first) for
// the caller's message.
struct TargetsWork : BatchWork {
    const double *targets;
    bool tool;
    std::atomic<Py_ssize_t> firstBad;
    // Target i as the flange frame to solve for, into *target; false, i noted, when not a frame.
    bool targetAt(Py_ssize_t i, Frame *target);
    // After the batch over count targets: false, with the ValueError of the first that was not a
    // frame (named name[i]) raised, when there was one.
    bool allFrames(Py_ssize_t count, const char *name);

  protected:
    ~TargetsWork() = default;
};

enum ResultKind { RESULT_INVERSE, RESULT_JOG, RESULT_SOLUTIONS, RESULT_KINDS };

// The records kvo.InverseResult (q, code; reason), kvo.JogResult (axe_deg, oki; reason) and
// kvo.Solutions (solutions, count, flags; verdict, miss, free), added to module: 0, or -1 with
// the error set.
int addResultTypes(PyObject *module);
// A record of kind from its items, new references it takes (released, null returned, when one is
// null or the record cannot be made).
PyObject *resultRecord(ResultKind kind, PyObject *const *items, int count);

// The names of the reasons (solveReasonName) or verdicts for count items: a str when nd is 0,
// else a NumPy array of str of the shape dims.
PyObject *reasonNames(const int *reasons, int nd, const Py_intptr_t *dims);
PyObject *verdictNames(const int *verdicts, int nd, const Py_intptr_t *dims);

#endif
