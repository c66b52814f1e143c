// SPDX-License-Identifier: MIT
// batch/batch.h -- forward kinematics of many poses at once: the flange (or tool) frame, the
// Jacobian in flange or base axes, every joint's frame, the flange positions. Two to eight poses
// share one pass, one in each lane of a vector register, with a sine and cosine of its own: the
// Python module's batches are computed with it. The viewer, kvo_pose and the solver keep
// kinForward; the two agree to a few units in the last place (a few 1e-15 for this arm).
// A pose's results depend on its joint values alone, never on its neighbours in the batch or on
// the instruction set chosen, so that a batch row equals the same pose given alone, bit for bit.
// Nothing here allocates, prints or keeps state beyond the choice of instruction set.
#ifndef BATCH_BATCH_H
#define BATCH_BATCH_H

#include "kinematics/kinematics.h"
#include "numeric/simd.h"

#include <stddef.h>

enum { BATCH_JOINTS = 6 };

// A joint turning about a coordinate axis of its own frame (to rounding: the rows give the axes
// through the cosine and sine of whole degrees) is turned with the two columns it changes.
enum BatchAxis { BATCH_AXIS_X, BATCH_AXIS_Y, BATCH_AXIS_Z, BATCH_AXIS_ANY };

// The arm as the kernel reads it, from a Robot's rows.
struct BatchArm {
    int revolute[BATCH_JOINTS];
    BatchAxis axis[BATCH_JOINTS];
    double u[BATCH_JOINTS][3];        // unit axis, or exactly the coordinate axis
    double origin[BATCH_JOINTS][3];   // the joint's origin in the previous joint's frame
    bool originZero[BATCH_JOINTS][3];
    // The last three joints turn about axes through the flange origin (joints 5 and 6 at joint
    // 4's origin): the Jacobian about it has no linear part in their columns, and its
    // determinant is that of the first three columns' linear rows times that of the last three's
    // angular rows.
    bool wristAtFlange;
};

enum { BATCH_ARM_READY = 0, BATCH_ARM_NOT_SIX_JOINTS = -1 };

// Fills arm from robot: BATCH_ARM_READY, or BATCH_ARM_NOT_SIX_JOINTS (arm untouched).
int batchArmBuild(BatchArm *arm, const Robot *robot);

enum BatchJacobian { BATCH_NO_JACOBIAN, BATCH_FLANGE_JACOBIAN, BATCH_BASE_JACOBIAN };

// Which rows of the Jacobian the manipulability sqrt(det(J J^T)) is of: all six (|det J|, the
// product of its singular values, as kvo_pose --explain gives it) or the three linear ones
// (the tool point's velocities alone). Either is the same in flange and in base axes.
enum BatchRows { BATCH_ALL_ROWS, BATCH_LINEAR_ROWS };

// Where the results of each pose go; a null pointer is a result not computed. Matrices are
// stored row by row: 4 x 4 frames (16 values), the 6 x 6 Jacobian (36: rows x y z then the
// angular ones, columns joints 1 to 6) about the flange origin.
struct BatchOutput {
    double *F = nullptr;   // the flange frame, or the tool frame when tool is given
    double *J = nullptr;   // with jacobian
    BatchJacobian jacobian = BATCH_NO_JACOBIAN;
    const Frame *tool = nullptr;   // the tool in flange axes
    double *frames = nullptr;      // 8 frames a pose: joints 1 to 6, the flange, the tool (tool
                                   // needed), joint k's the flange of the arm cut after joint k
    double *positions = nullptr;   // 3 a pose: the flange origin
    double *manipulability = nullptr;   // 1 a pose: Yoshikawa's, of the rows below
    BatchRows rows = BATCH_ALL_ROWS;
};

// The results of poses rows of q (6 joint values each, radians) into out, on the instruction
// set of simdBest(), or AVX2 where that is AVX-512 and out asks for every joint's frame (which
// runs faster on four lanes than on eight).
void batchForward(const BatchArm *arm, const double *q, ptrdiff_t poses, const BatchOutput *out);

// The same on a chosen instruction set: the widest that simdBest() allows of it and below.
void batchForwardOn(Simd simd, const BatchArm *arm, const double *q, ptrdiff_t poses,
                    const BatchOutput *out);

// Angles beyond this many radians, and values that are not finite, take libm's sin and cos:
// within it the reduction by pi/2 in three parts is exact to rounding.
const double BATCH_ANGLE_LIMIT = 823549.6;   // 2^19 * pi/2

// The sine and cosine of x as the kernel computes them, one lane's worth (for the tests).
void batchSinCos(double x, double *s, double *c);

#endif
