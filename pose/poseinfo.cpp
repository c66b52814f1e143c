// SPDX-License-Identifier: MIT
#include "pose/poseinfo.h"

#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"
#include "numeric/svd6.h"
#include "numeric/svd6many.h"

#include <float.h>
#include <math.h>
#include <string.h>

// Near: within these distances some Cartesian key, with the viewer's steps and its start dQl of
// 10 degrees, asks a joint for more than dQl and stops short (measured beside the start pose:
// the wrist from 4.6 degrees, the elbow from 10, the shoulder from 0.14), rounded up.
static const double kWristNear = 5, kElbowNear = 10, kShoulderNear = 0.15;

// The frame of every joint after its own motion, in base coordinates (F[i]: the chain cut after
// joint i), in one pass from the base: F[i] = F[i-1] * T[i], T[i] joint i's turn about its axis
// through its origin, as kinForward builds it (turn: kinForwardTurns' turns of the revolute ones).
static void jointFrames(Frame F[POSE_JOINTS], const Robot *robot, const double *q,
                        const Mat3 turn[NQMAX])
{
    Frame prev = {{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    for (int i = 0; i < POSE_JOINTS; ++i) {
        Frame T;
        T.p = robot->axisOrigin[i];
        if (i < robot->nq && robot->jointType[i])
            T.R = turn[i];
        else
            matRotAxis(&T.R, q[i], &robot->axisDir[i]);
        prev = *frameCompose(&F[i], &prev, &T);
    }
}

static double dot(const Vec3 *a, const Vec3 *b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Degrees between the lines along a and b, 0 to 90: parallel either way gives 0. atan2 keeps
// the precision near 0 that acos loses.
static double lineAngle(const Vec3 *a, const Vec3 *b)
{
    Vec3 c;
    vecCross(&c, a, b);
    return atan2(vecNorm(&c), fabs(dot(a, b))) * RAD_TO_DEG;
}

static void singularity(Singularity *s, const char *name, const char *unit, double distance,
                        double threshold)
{
    s->name = name;
    s->unit = unit;
    s->distance = distance;
    s->threshold = threshold;
    s->near = distance < threshold;
}

// The left singular vector u (flange axes) in base axes, both halves turned by R, with the sign
// rule of PoseInfo::lost.
static void lostInBase(double lost[6], const double *u, const Mat3 *R)
{
    Vec3 v = {u[0], u[1], u[2]}, w = {u[3], u[4], u[5]};
    matVec(&v, R, &v);
    matVec(&w, R, &w);
    const double x[6] = {v.x, v.y, v.z, w.x, w.y, w.z};
    int k = 0;
    while (k < 5 && !(fabs(x[k]) > POSE_LOST_ZERO)) ++k;
    const double sign = x[k] < 0 ? -1 : 1;
    // A number at or below the SVD's rounding of a unit vector (the order times the unit
    // roundoff, as for the singular values) is 0, and no 0 takes the sign as -0.
    for (int i = 0; i < 6; ++i)
        lost[i] = fabs(x[i]) <= POSE_JOINTS * DBL_EPSILON ? 0.0 : sign * x[i];
}

// A singular value at or below the SVD's own rounding, the largest one times the order times the
// unit roundoff, is zero: at an exactly singular pose the rounding of J leaves 1e-34 to 1e-17
// there, which would give a condition of 1e17 and a manipulability of 1e-18 that mean nothing.
// Every output reads these values.
static void zeroRounding(double sigma[POSE_JOINTS])
{
    const double zero = sigma[0] * POSE_JOINTS * DBL_EPSILON;
    for (int i = 0; i < POSE_JOINTS; ++i)
        if (sigma[i] <= zero) sigma[i] = 0.0;
}

void poseSingularValues(double sigma[POSE_JOINTS], double *U, const double *J)
{
    svd6(sigma, U, J);
    zeroRounding(sigma);
}

void poseSingularValuesMany(double *sigma, double *U, const double *J, ptrdiff_t n)
{
    svd6Many(sigma, U, J, n);
    for (ptrdiff_t m = 0; m < n; ++m) zeroRounding(sigma + POSE_JOINTS * m);
}

// The products of the singular values and the lost motion, from info's sigma and the singular
// vectors U (svd6's) of its Jacobian.
static void fromSingularValues(PoseInfo *info, const double *U)
{
    info->manipulability = 1;
    for (int i = 0; i < POSE_JOINTS; ++i) info->manipulability *= info->sigma[i];
    info->condition = info->sigma[5] > 0 ? info->sigma[0] / info->sigma[5] : HUGE_VAL;
    lostInBase(info->lost, U + 6 * 5, &info->flange.R);
}

// The distances from the three singular configurations, on the joint frames of q (turn:
// kinForwardTurns').
static void distances(PoseInfo *info, const Robot *robot, const double *q, const Mat3 turn[NQMAX])
{
    Frame F[POSE_JOINTS];
    Vec3 axis[POSE_JOINTS], upper, fore, reach, off;
    // 3. Joint frames and axes in base coordinates; a joint's turn leaves its own axis as it was.
    jointFrames(F, robot, q, turn);
    for (int i = 0; i < POSE_JOINTS; ++i) matVec(&axis[i], &F[i].R, &robot->axisDir[i]);
    // 4. Shoulder at joint 2's origin, elbow at joint 3's, wrist centre where axes 5 and 6 meet.
    const Vec3 *shoulder = &F[1].p, *elbow = &F[2].p, *wrist = &F[4].p;
    vecSub(&upper, elbow, shoulder);
    vecSub(&fore, wrist, elbow);
    vecSub(&reach, wrist, &F[0].p);
    vecCross(&off, &reach, &axis[0]);   // |off|: distance from the first axis (a unit vector)
    singularity(&info->sing[SINGULAR_WRIST], "wrist", "deg", lineAngle(&axis[3], &axis[5]),
                kWristNear);
    singularity(&info->sing[SINGULAR_ELBOW], "elbow", "deg", lineAngle(&upper, &fore), kElbowNear);
    singularity(&info->sing[SINGULAR_SHOULDER], "shoulder", "length", vecNorm(&off), kShoulderNear);
}

PoseInfo *poseAnalyseJoints(PoseInfo *info, const Robot *robot, const double *q)
{
    // 1. Flange frame and Jacobian, as the solver sees them; their singular values and vectors.
    Mat3 turn[NQMAX];
    kinForwardTurns(robot, q, &info->flange, info->J, turn);
    double U[36];
    poseSingularValues(info->sigma, U, info->J);
    fromSingularValues(info, U);
    distances(info, robot, q, turn);
    return info;
}

void poseAnalyseJointsMany(PoseInfo *info, const Robot *robot, const double *q, int n)
{
    if (n < 1) return;
    double J[36 * POSE_LANES], sigma[POSE_JOINTS * POSE_LANES], U[36 * POSE_LANES];
    Mat3 turn[POSE_LANES][NQMAX];
    for (int m = 0; m < n; ++m) {
        kinForwardTurns(robot, q + POSE_JOINTS * m, &info[m].flange, J + 36 * m, turn[m]);
        memcpy(info[m].J, J + 36 * m, sizeof info[m].J);
    }
    poseSingularValuesMany(sigma, U, J, n);
    for (int m = 0; m < n; ++m) {
        memcpy(info[m].sigma, sigma + POSE_JOINTS * m, sizeof info[m].sigma);
        fromSingularValues(&info[m], U + 36 * m);
    }
    for (int m = 0; m < n; ++m) distances(&info[m], robot, q + POSE_JOINTS * m, turn[m]);
}

PoseInfo *poseAnalyse(PoseInfo *info, const Robot *robot, const double *axe)
{
    double q[POSE_JOINTS];
    for (int i = 0; i < POSE_JOINTS; ++i) q[i] = axe[i] * DEG_TO_RAD;
    return poseAnalyseJoints(info, robot, q);
}

const unsigned char poseJogKeys[POSE_JOG_KEYS] = {'x', 'X', 'y', 'Y', 'z', 'Z',
                                                  'l', 'L', 't', 'T', 'r', 'R'};

void poseJogs(JogInfo jog[POSE_JOG_KEYS], const Robot *robot, const Frame *toolFrame,
              double linStep, double angStep, double dQl, const double *axe)
{
    ClosedArm arm;
    const int closed = closedDerive(robot, &arm) == CLOSED_ARM_DERIVED;
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        JogInfo *j = &jog[n];
        double a[AXE_COUNT], b[AXE_COUNT], m = 0;
        memcpy(a, axe, sizeof a);
        memcpy(b, axe, sizeof b);
        j->key = poseJogKeys[n];
        j->oki = cartJog(j->key, robot, toolFrame, linStep, angStep, dQl, a);
        cartJog(j->key, robot, toolFrame, linStep, angStep, HUGE_VAL, b);   // |d / inf| is 0
        for (int k = 0; k < POSE_JOINTS; ++k) {
            j->d[k] = a[k] - axe[k];
            j->full[k] = b[k] - axe[k];
            m = fmax(m, fabs(j->full[k]));
        }
        j->scale = m > dQl ? dQl / m : 1;
        j->reason = jogReason(closed ? &arm : nullptr, j->oki, j->key, robot, toolFrame, linStep,
                              angStep, dQl, axe);
    }
}
