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

// distances for n <= LANES poses side by side, pose m in lane m: jointFrames' and the geometry's
// own operations in their order, element by element (the square roots and atan2 lane by lane), so
// that every pose gets distances' bits. Two lanes, the baseline's registers (SSE2 on x86-64):
// wider vectors than the registers took longer than distances itself.
enum { LANES = 2 };
typedef double Lanes __attribute__((vector_size(8 * LANES)));
struct LaneVec {
    Lanes x, y, z;
};

static LaneVec laneSub(const LaneVec &a, const LaneVec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

static LaneVec laneCross(const LaneVec &a, const LaneVec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static Lanes laneSquare(const LaneVec &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// matVec(R, u) for the same u in every lane.
static LaneVec laneTurn(const Lanes R[9], const Vec3 &u)
{
    return {u.x * R[0] + u.y * R[3] + u.z * R[6], u.x * R[1] + u.y * R[4] + u.z * R[7],
            u.x * R[2] + u.y * R[5] + u.z * R[8]};
}

static void distancesLanes(PoseInfo *info, const Robot *robot, const double *q,
                           const Mat3 (*turn)[NQMAX], int n)
{
    // 3. jointFrames: prev = prev * T, T's origin the same in every lane.
    Lanes R[9], T[9];
    LaneVec p = {}, axis[POSE_JOINTS], at[POSE_JOINTS];
    for (int k = 0; k < 9; ++k) R[k] = Lanes{} + (k % 4 == 0 ? 1.0 : 0.0);
    double t[POSE_JOINTS][9][LANES];   // the turns lane by lane
    for (int m = 0; m < LANES; ++m)
        for (int i = 0; i < POSE_JOINTS; ++i) {
            Mat3 turned = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
            if (m < n && i < robot->nq && robot->jointType[i])
                turned = turn[m][i];
            else if (m < n)
                matRotAxis(&turned, q[POSE_JOINTS * m + i], &robot->axisDir[i]);
            for (int k = 0; k < 9; ++k) t[i][k][m] = turned.m[k];
        }
    for (int i = 0; i < POSE_JOINTS; ++i) {
        memcpy(T, t[i], sizeof T);
        const LaneVec o = laneTurn(R, robot->axisOrigin[i]);   // frameCompose: q = R * T.p
        Lanes product[9];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                product[r + 3 * c] =
                    R[r] * T[3 * c] + R[r + 3] * T[1 + 3 * c] + R[r + 6] * T[2 + 3 * c];
        memcpy(R, product, sizeof R);
        p = {p.x + o.x, p.y + o.y, p.z + o.z};
        at[i] = p;
        axis[i] = laneTurn(R, robot->axisDir[i]);
    }
    // 4. As distances, lineAngle's atan2 and vecNorm's sqrt lane by lane.
    const LaneVec upper = laneSub(at[2], at[1]), fore = laneSub(at[4], at[2]);
    const LaneVec off = laneCross(laneSub(at[4], at[0]), axis[0]);
    const LaneVec wristCross = laneCross(axis[3], axis[5]), elbowCross = laneCross(upper, fore);
    const Lanes wristDot = axis[3].x * axis[5].x + axis[3].y * axis[5].y + axis[3].z * axis[5].z;
    const Lanes elbowDot = upper.x * fore.x + upper.y * fore.y + upper.z * fore.z;
    const Lanes wristSquare = laneSquare(wristCross), elbowSquare = laneSquare(elbowCross),
                offSquare = laneSquare(off);
    for (int m = 0; m < n; ++m) {
        singularity(&info[m].sing[SINGULAR_WRIST], "wrist", "deg",
                    atan2(sqrt(wristSquare[m]), fabs(wristDot[m])) * RAD_TO_DEG, kWristNear);
        singularity(&info[m].sing[SINGULAR_ELBOW], "elbow", "deg",
                    atan2(sqrt(elbowSquare[m]), fabs(elbowDot[m])) * RAD_TO_DEG, kElbowNear);
        singularity(&info[m].sing[SINGULAR_SHOULDER], "shoulder", "length", sqrt(offSquare[m]),
                    kShoulderNear);
    }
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
    for (int m = 0; m < n; m += LANES)
        distancesLanes(info + m, robot, q + POSE_JOINTS * m, turn + m,
                       n - m < LANES ? n - m : LANES);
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
