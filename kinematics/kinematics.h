// SPDX-License-Identifier: MIT
// kinematics/kinematics.h -- forward kinematics with the Jacobian, and the iterative inverse.
// Joint values are radians (revolute) or length units (sliding); frames are in the base frame.
#ifndef KINEMATICS_KINEMATICS_H
#define KINEMATICS_KINEMATICS_H

#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

enum { NQMAX = 10 };   // largest joint count kinInverse handles; its storage is sized by it

// The fatal message for an arm longer than NQMAX, without a line end: kinInverse prints it as it
// is, the overlay's formatter with a line end.
extern const char *const NQMAX_MESSAGE;

// Flange frame in base coordinates and the 6 x nq Jacobian J, column k = joint k, stored column by
// column: rows 0-2 linear velocity of the flange origin, rows 3-5 angular velocity, both in flange
// axes, per radian (revolute) or per length unit (sliding). J holds 6*nq doubles, all written.
// With nq = 0 flange is the identity frame and J is not touched.
void kinForward(const Robot *robot, const double *q, Frame *flange, double *J);

// Newton passes from q (nq values, overwritten by every pass) towards the flange frame target.
// Returns k >= 0, the corrections applied, once the orientation error < tolOri and the position
// error < tolPos (both strict); -2 after maxIter+1 corrections without that; -3 when a pass's
// 6x6 system is singular, exactly or so nearly that the correction overflows (q then holds the
// values before that pass). Errors above maxPosStep and maxOriStep are capped, and a correction is
// shrunk as a whole so no joint k moves more than dqMax[k] (> 0). nq above NQMAX or below 6 prints
// a French message, no line end, and exits with 1.
int kinInverse(const Robot *robot, const Frame *target, double *q, int maxIter, double tolOri,
               double tolPos, double maxOriStep, double maxPosStep, const double *dqMax);

#endif
