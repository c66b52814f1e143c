// SPDX-License-Identifier: MIT
// kinematics/kinematics.h -- forward kinematics with the Jacobian, and the iterative inverse.
// Joint values are radians (revolute) or length units (sliding); frames are in the base frame.
#ifndef KINEMATICS_KINEMATICS_H
#define KINEMATICS_KINEMATICS_H

#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

enum { NQMAX = 10 };   // largest joint count kinInverse handles; its storage is sized by it

// What kinInverse returns besides k >= 0, the corrections applied before it converged. The two
// limits are checked before anything else and leave q alone; a program ends on them (kinLimit).
enum {
    KIN_NO_CONVERGENCE = -2,    // maxIter + 1 corrections without meeting the tolerances
    KIN_SINGULAR = -3,          // a pass's 6x6 system was singular
    KIN_TOO_MANY_JOINTS = -4,   // nq above NQMAX
    KIN_TOO_FEW_JOINTS = -5     // nq below 6
};

// The fatal message for an arm longer than NQMAX, without a line end: kinResultText's for
// KIN_TOO_MANY_JOINTS, and, with a line end, the program's when the overlay has no tool pose
// for such an arm (overlayTool).
extern const char *const NQMAX_MESSAGE;

// The one-line text of a kinInverse result. For the two limits it is the fatal message as a
// program writes it on standard output, without a line end, before it ends with status 1.
const char *kinResultText(int result);
// Non-zero for KIN_TOO_MANY_JOINTS and KIN_TOO_FEW_JOINTS, the results a program treats as fatal.
int kinLimit(int result);

// Flange frame in base coordinates and the 6 x nq Jacobian J, column k = joint k, stored column by
// column: rows 0-2 linear velocity of the flange origin, rows 3-5 angular velocity, both in flange
// axes, per radian (revolute) or per length unit (sliding). J holds 6*nq doubles, all written.
// With nq = 0 flange is the identity frame and J is not touched.
void kinForward(const Robot *robot, const double *q, Frame *flange, double *J);
// kinForward, and the turn of each revolute joint i about its axis, matRotAxis(q[i],
// axisDir[i]), in turn[i] (nq entries; a sliding joint's is not written): the joint frames from
// the base are built on the same turns, bit for bit, without their sines and cosines again.
void kinForwardTurns(const Robot *robot, const double *q, Frame *flange, double *J, Mat3 *turn);

// Newton passes from q (nq values, overwritten by every pass) towards the flange frame target.
// Returns k >= 0, the corrections applied, once the orientation error < tolOri and the position
// error < tolPos (both strict); KIN_NO_CONVERGENCE after maxIter+1 corrections without that;
// KIN_SINGULAR when a pass's 6x6 system is singular, exactly or so nearly that the correction
// overflows (q then holds the values before that pass). Errors above maxPosStep and maxOriStep
// are capped, and a correction is shrunk as a whole so no joint k moves more than dqMax[k] (> 0).
// nq above NQMAX or below 6: KIN_TOO_MANY_JOINTS or KIN_TOO_FEW_JOINTS, nothing printed.
int kinInverse(const Robot *robot, const Frame *target, double *q, int maxIter, double tolOri,
               double tolPos, double maxOriStep, double maxPosStep, const double *dqMax);

#endif
