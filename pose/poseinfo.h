// SPDX-License-Identifier: MIT
// pose/poseinfo.h -- what a pose of the arm means for the Cartesian jog, computed with the
// viewer's own kinematics: the flange frame, the Jacobian and its singular values, the singular
// configurations near the pose, the motion the arm is weakest in, and the twelve jogs (the key
// names: pose/keynames.h).
// Joint values are degrees as the overlay shows them; lengths are the robot description's units.
#ifndef POSE_POSEINFO_H
#define POSE_POSEINFO_H

#include "pose/keynames.h"

#include "viewer/viewer.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <stddef.h>

enum { POSE_JOINTS = 6, POSE_SINGULARITIES = 3, POSE_JOG_KEYS = 12 };
enum { POSE_LANES = 8 };   // poses per poseAnalyseJointsMany at most
enum { SINGULAR_WRIST, SINGULAR_ELBOW, SINGULAR_SHOULDER };

// The three singular configurations of this arm, each with a distance that is zero on it.
// wrist: angle between the lines of axes 4 and 6 (degrees, 0 to 90), so joint 5 near 0 or 180;
// elbow: angle between the lines shoulder-elbow and elbow-wrist centre (degrees, 0 to 90), so the
// arm stretched or folded; shoulder: distance of the wrist centre from the first axis (length).
// Every distance is measured on the joint frames, not read off the joint angles.
struct Singularity {
    const char *name;   // "wrist", "elbow", "shoulder"
    const char *unit;   // "deg" or "length"
    double distance;
    double threshold;   // near when distance < threshold
    int near;
};

struct PoseInfo {
    Frame flange;   // base coordinates
    double
        J[6 * POSE_JOINTS];   // flange axes, column by column, per radian: rows vx vy vz wx wy wz
    // Singular values of J, largest first; those at or below sigma[0] * 6 * DBL_EPSILON (the
    // SVD's rounding) are exactly 0.
    double sigma[POSE_JOINTS];
    double condition;        // sigma[0] / sigma[5]; +infinity when sigma[5] is 0
    double manipulability;   // product of the singular values, |det J|; 0 when sigma[5] is 0
    // The lost motion: the left singular vector of sigma[5] in base axes (J's singular vectors
    // turned by the flange rotation), a unit 6-vector, linear then angular: the flange origin's
    // (the wrist centre's) velocity direction and the tool's turning axis that J reaches least,
    // not at all when sigma[5] is 0. Its numbers within the SVD's rounding (6 * DBL_EPSILON) are
    // 0. Its sign: the first of its six numbers that is not 0 to rounding (|x| > POSE_LOST_ZERO)
    // is positive.
    double lost[6];
    Singularity sing[POSE_SINGULARITIES];
};
constexpr double POSE_LOST_ZERO = 1e-9;

// The robot must have six revolute joints laid out as the built-in rows lay them out (a
// spherical wrist at the origin of joint 5). axe: joints 1-6 in degrees.
PoseInfo *poseAnalyse(PoseInfo *info, const Robot *robot, const double *axe);
// The same from q, joints 1-6 in radians: poseAnalyse is this on axe[k] * DEG_TO_RAD.
PoseInfo *poseAnalyseJoints(PoseInfo *info, const Robot *robot, const double *q);
// poseAnalyseJoints(info + m, robot, q + 6 m) for every m < n <= POSE_LANES, bit for bit, the
// SVDs of the n Jacobians side by side in the processor's lanes (numeric/svd6many.h).
void poseAnalyseJointsMany(PoseInfo *info, const Robot *robot, const double *q, int n);
// The singular values of a 6 x 6 matrix J (column by column), largest first, as PoseInfo holds
// them: those at or below the SVD's own rounding (sigma[0] * 6 * DBL_EPSILON) exactly 0. U: the
// left singular vectors (svd6's), or null.
void poseSingularValues(double sigma[POSE_JOINTS], double *U, const double *J);
// poseSingularValues(sigma + 6 m, U + 36 m, J + 36 m) for every m < n, bit for bit, the SVDs side
// by side in the processor's lanes; U may be null.
void poseSingularValuesMany(double *sigma, double *U, const double *J, ptrdiff_t n);

// The keys x X y Y z Z l L t T r R in that order.
extern const unsigned char poseJogKeys[POSE_JOG_KEYS];

struct JogInfo {
    unsigned char key;
    int oki;                    // as the viewer would show it
    double d[POSE_JOINTS];      // the joint change the viewer makes, degrees (0 when oki < 0)
    double full[POSE_JOINTS];   // the solver's change before the dQl limit, degrees
    double scale;               // the part of full that d makes: 1, or dQl / largest |full| below 1
    int reason;                 // SOLVE_REACHED ... SOLVE_CAP (kinematics/closedform.h)
};

// One jog per key from axe (7 values), each from the same pose, through cartJog: once with dQl as
// the viewer does it, once with no limit to show how far the solver wanted to go; the reason is
// jogReason's (kinematics/closedform.h).
void poseJogs(JogInfo jog[POSE_JOG_KEYS], const Robot *robot, const Frame *toolFrame,
              double linStep, double angStep, double dQl, const double *axe);

#endif
