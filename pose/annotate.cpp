// SPDX-License-Identifier: MIT
#include "pose/annotate.h"

#include "pose/poseinfo.h"

#include "viewer/annotations.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

#include <Eigen/Eigenvalues>
#include <Eigen/SVD>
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

// The lost motion: the left singular vector of J's smallest singular value (J in flange axes,
// turned into base axes by R), its sign by canonicalSign.
void lostMotion(Vec3 *linear, Vec3 *angular, const double *J, const Mat3 *R)
{
    Eigen::Map<const Eigen::Matrix<double, 6, 6>> M(J);
    Eigen::JacobiSVD<Eigen::Matrix<double, 6, 6>> svd(M, Eigen::ComputeFullU);
    Eigen::Matrix<double, 6, 1> u = svd.matrixU().col(5);
    if (canonicalSign(u.data(), 6) < 0) u = -u;
    const Vec3 l = {u(0), u(1), u(2)}, w = {u(3), u(4), u(5)};
    matVec(linear, R, &l);
    matVec(angular, R, &w);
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
        double Jv[18];
        linearRows(Jv, &info.flange, info.J);
        Eigen::Map<const Eigen::Matrix<double, 3, 6>> T(Jv);
        const Eigen::Matrix3d A = T * T.transpose();
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(A);
        for (int i = 0; i < 3; ++i) {
            const double sigma = sqrt(fmax(0.0, eig.eigenvalues()(i)));
            const auto &u = eig.eigenvectors().col(i);
            a->axis[i] = Vec3{u(0), u(1), u(2)};
            a->radius[i] = o->ellipsoid == ELLIPSOID_VELOCITY ? ELLIPSOID_SCALE * sigma
                           : sigma > ELLIPSOID_SCALE / ELLIPSOID_RADIUS_MAX
                               ? ELLIPSOID_SCALE / sigma
                               : ELLIPSOID_RADIUS_MAX;
        }
        // The solver's signs are rounding's: the first two axes signed by canonicalSign, the
        // third their cross product, right-handed so that the drawn sphere's faces stay outward.
        for (int i = 0; i < 2; ++i) {
            Vec3 &u = a->axis[i];
            const double c[3] = {u.x, u.y, u.z};
            if (canonicalSign(c, 3) < 0) vecScale(&u, -1, &u);
        }
        vecCross(&a->axis[2], &a->axis[0], &a->axis[1]);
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
        if (a->lostShown) lostMotion(&a->lostLinear, &a->lostAngular, info.J, &info.flange.R);
    }

    if (o->axes) {
        matIdentity(&a->frame[0].R);
        a->frame[0].p = Vec3{0, 0, 0};
        for (int i = 0; i < POSE_JOINTS; ++i) a->frame[1 + i] = F[i];
        a->frame[ANNOTATE_FRAMES - 1] = tool;
    }
    return a;
}
