// SPDX-License-Identifier: MIT
// python/closed.h -- what inverse, jog and inverse_all of the module kvo share: the closed form
// of the built-in arm, the reasons beside a solve's code, and the result records (tuples of two
// or three items whose further fields are read by name, so that q, code = inverse(...) holds).
#ifndef PYTHON_CLOSED_H
#define PYTHON_CLOSED_H

#include <Python.h>

#include "kinematics/closedform.h"
#include "numeric/geom3.h"

// The closed form of the start state's robot, derived at the first call; null, RuntimeError set
// with closedArmText's French message, for rows it cannot solve.
const ClosedArm *closedArm();
// The same without Python, for a batch's threads: null for rows it cannot solve. Call closedArm
// first, on the calling thread.
const ClosedArm *closedArmDerived();

// For a tool target: the flange frame that puts the tool on it, as the jog takes it back.
void towardsTool(Frame *target);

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
