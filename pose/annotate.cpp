// SPDX-License-Identifier: MIT
#include "pose/annotate.h"

#include "pose/poseinfo.h"

#include "viewer/annotations.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

#include "numeric/svd6.h"

#include <math.h>

namespace {

// How far the singular lines reach past the joints they join, length units.
constexpr double kLineReach = 0.6, kAxisBelow = 1.5, kAxisAbove = 1.2;

}   // namespace

// The Jacobian's linear rows in base axes (3 x 6, column by column): the flange origin's velocity
// per radian of each joint, turned from flange axes by the flange's rotation.
void linearRows(double Jv[18], const Frame *flange, const double *J)
{
    for (int k = 0; k < POSE_JOINTS; ++k) {
        const Vec3 v = {J[6 * k], J[6 * k + 1], J[6 * k + 2]};
        Vec3 base;
        matVec(&base, &flange->R, &v);
        Jv[3 * k] = base.x, Jv[3 * k + 1] = base.y, Jv[3 * k + 2] = base.z;
    }
}

namespace {

int nearness(const Singularity *s)
{
    return s->distance < s->threshold       ? NEARNESS_NEAR
           : s->distance < 2 * s->threshold ? NEARNESS_CLOSE
                                            : NEARNESS_FAR;
}

// The line through p along the unit direction d, from below to above along d.
AnnotateLine *along(AnnotateLine *l, const Vec3 *p, const Vec3 *d, double below, double above,
                    int near)
{
    vecAddScaled(&l->a, p, -below, d);
    vecAddScaled(&l->b, p, above, d);
    l->nearness = near;
    return l;
}

// The line through p and q, reaching past both.
AnnotateLine *through(AnnotateLine *l, const Vec3 *p, const Vec3 *q, int near)
{
    Vec3 d;
    vecSub(&d, q, p);
    const double n = vecNormalize(&d, &d);
    return along(l, p, &d, kLineReach, n + kLineReach, near);
}

// The sign of a unit vector of n components that an SVD or an eigensolver gives, which rounding
// decides: +1 or -1 so that its first component beyond rounding is positive. (Its largest
// component would not do: two of them are often equal in size, as in (0, 0.71, -0.71), and the
// last bit then picks either.)
int canonicalSign(const double *u, int n)
{
    for (int i = 0; i < n; ++i)
        if (fabs(u[i]) > 1e-9) return u[i] > 0 ? 1 : -1;
    return 1;
}

}   // namespace

Annotations *annotate(Annotations *a, const AnnotateOptions *o, const Viewer *v)
{
    const ViewerModel &m = v->model;
    const Robot *robot = &m.robot;
    PoseInfo info;
    poseAnalyse(&info, robot, m.axe);
    a->options = *o;
    Frame tool;
    frameCompose(&tool, &info.flange, &m.toolFrame);
    a->tool = tool.p;

    // Joint i's frame after its own turn: the chain cut after joint i.
    Frame F[POSE_JOINTS];
    Vec3 axis[POSE_JOINTS];
    double q[NQMAX], J[6 * NQMAX];
    for (int i = 0; i < POSE_JOINTS; ++i) q[i] = m.axe[i] * DEG_TO_RAD;
    for (int i = 0; i < POSE_JOINTS; ++i) {
        Robot head = *robot;
        head.nq = i + 1;
        kinForward(&head, q, &F[i], J);
        matVec(&axis[i], &F[i].R, &robot->axisDir[i]);
    }

    if (o->ellipsoid) {
        // The linear rows' left singular vectors and values: the SVD of the 6 x 6 matrix whose
        // first three rows are they and the others 0. Its first two columns of U lie in the
        // first three coordinates (the rows are of rank 2 at least on this arm); the third axis
        // is their cross product, right-handed so that the drawn sphere's faces stay outward.
        double Jv[18], A[36] = {}, s[6], U[36];
        linearRows(Jv, &info.flange, info.J);
        for (int k = 0; k < POSE_JOINTS; ++k)
            for (int r = 0; r < 3; ++r) A[6 * k + r] = Jv[3 * k + r];
        svd6(s, U, A);
        for (int i = 0; i < 2; ++i) {
            // The solver's signs are rounding's: canonicalSign's.
            const double *u = U + 6 * i;
            const int sign = canonicalSign(u, 3);
            a->axis[i] = Vec3{sign * u[0], sign * u[1], sign * u[2]};
            vecNormalize(&a->axis[i], &a->axis[i]);
        }
        vecCross(&a->axis[2], &a->axis[0], &a->axis[1]);
        for (int i = 0; i < 3; ++i) {
            const double sigma = s[i];
            a->radius[i] = o->ellipsoid == ELLIPSOID_VELOCITY ? ELLIPSOID_SCALE * sigma
                           : sigma > ELLIPSOID_SCALE / ELLIPSOID_RADIUS_MAX
                               ? ELLIPSOID_SCALE / sigma
                               : ELLIPSOID_RADIUS_MAX;
        }
    }

    if (o->singular) {
        const int wrist = nearness(&info.sing[SINGULAR_WRIST]);
        const int elbow = nearness(&info.sing[SINGULAR_ELBOW]);
        const int shoulder = nearness(&info.sing[SINGULAR_SHOULDER]);
        // Shoulder at joint 2's origin, elbow at joint 3's, wrist centre at joint 5's.
        const Vec3 *base = &F[0].p, *elbowAt = &F[2].p, *centre = &F[4].p;
        along(&a->line[0], &F[3].p, &axis[3], kLineReach, kLineReach, wrist);
        along(&a->line[1], &F[5].p, &axis[5], kLineReach, kLineReach, wrist);
        through(&a->line[2], &F[1].p, elbowAt, elbow);
        through(&a->line[3], elbowAt, centre, elbow);
        along(&a->line[4], base, &axis[0], kAxisBelow, kAxisAbove, shoulder);
        // The wrist centre's distance from the first axis, as a segment to its foot.
        Vec3 r, foot;
        vecSub(&r, centre, base);
        vecAddScaled(&foot, base, r.x * axis[0].x + r.y * axis[0].y + r.z * axis[0].z, &axis[0]);
        a->line[5] = AnnotateLine{*centre, foot, shoulder};
        a->lostShown = 0;
        for (int s = 0; s < POSE_SINGULARITIES; ++s) a->lostShown |= info.sing[s].near;
        // The analysis's lost motion, in base axes already.
        if (a->lostShown) {
            a->lostLinear = Vec3{info.lost[0], info.lost[1], info.lost[2]};
            a->lostAngular = Vec3{info.lost[3], info.lost[4], info.lost[5]};
        }
    }

    if (o->axes) {
        matIdentity(&a->frame[0].R);
        a->frame[0].p = Vec3{0, 0, 0};
        for (int i = 0; i < POSE_JOINTS; ++i) a->frame[1 + i] = F[i];
        a->frame[ANNOTATE_FRAMES - 1] = tool;
    }
    return a;
}
