// SPDX-License-Identifier: MIT
#include "pose/poseinfo.h"

#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <Eigen/SVD>
#include <float.h>
#include <math.h>
#include <string.h>

// Near: within these distances some Cartesian key, with the viewer's steps and its start dQl of
// 10 degrees, asks a joint for more than dQl and stops short (measured beside the start pose:
// the wrist from 4.6 degrees, the elbow from 10, the shoulder from 0.14), rounded up.
static const double kWristNear = 5, kElbowNear = 10, kShoulderNear = 0.15;

// Joint i's frame after its own motion, in base coordinates: the chain cut after joint i.
static Frame *jointFrame(Frame *dst, const Robot *robot, const double *q, int i)
{
    Robot head = *robot;
    double J[6 * NQMAX];
    head.nq = i + 1;
    kinForward(&head, q, dst, J);
    return dst;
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

PoseInfo *poseAnalyse(PoseInfo *info, const Robot *robot, const double *axe)
{
    double q[NQMAX];
    Frame F[POSE_JOINTS];
    Vec3 axis[POSE_JOINTS], upper, fore, reach, off;
    // 1. Flange frame and Jacobian, as the solver sees them.
    for (int i = 0; i < POSE_JOINTS; ++i) q[i] = axe[i] * DEG_TO_RAD;
    kinForward(robot, q, &info->flange, info->J);
    // 2. Singular values. A fixed-size 6 x 6 matrix: Eigen takes nothing from the heap.
    Eigen::Map<const Eigen::Matrix<double, 6, 6>> J(info->J);
    Eigen::JacobiSVD<Eigen::Matrix<double, 6, 6>> svd(J);
    // A singular value at or below the SVD's own rounding, the largest one times the order times
    // the unit roundoff (the rank rule of Eigen's SVD), is zero: at an exactly singular pose the
    // rounding of J leaves 1e-34 to 1e-17 there, which would give a condition of 1e17 and a
    // manipulability of 1e-18 that mean nothing. Every output reads these values.
    const double zero = svd.singularValues()(0) * POSE_JOINTS * DBL_EPSILON;
    info->manipulability = 1;
    for (int i = 0; i < POSE_JOINTS; ++i) {
        const double s = svd.singularValues()(i);
        info->sigma[i] = s <= zero ? 0.0 : s;
        info->manipulability *= info->sigma[i];
    }
    info->condition = info->sigma[5] > 0 ? info->sigma[0] / info->sigma[5] : HUGE_VAL;
    // 3. Joint frames and axes in base coordinates; a joint's turn leaves its own axis as it was.
    for (int i = 0; i < POSE_JOINTS; ++i) {
        jointFrame(&F[i], robot, q, i);
        matVec(&axis[i], &F[i].R, &robot->axisDir[i]);
    }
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
    return info;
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
