// SPDX-License-Identifier: MIT
#include "kinematics/closedform.h"

#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"

#include <math.h>
#include <string.h>

namespace {

// Rows are read to within this; a reach, a distance to an axis or a wrist sine within it counts as
// exact, which keeps the flange within a few times it of the target.
const double ROW_TOL = 1e-12, SOLVE_TOL = 1e-12;

const double PI = 3.141592653589793;

int near(const Vec3 *v, double x, double y, double z)
{
    return fabs(v->x - x) <= ROW_TOL && fabs(v->y - y) <= ROW_TOL && fabs(v->z - z) <= ROW_TOL;
}

// A link: a positive length along y, nothing across.
int alongY(const Vec3 *v)
{
    return fabs(v->x) <= ROW_TOL && fabs(v->z) <= ROW_TOL && v->y > ROW_TOL;
}

// Joints 4 to 6 for one arm branch, from M = Rx(q2 + q3)^T Rz(q1)^T R, the rotation the wrist
// must make: Ry(q4) Rx(q5) Ry(q6). Fills the no-flip branch b (whose q1 to q3 are set) and, unless
// the wrist is singular, the flipped one b | CLOSED_FLIP.
void solveWrist(const Mat3 *M, const double *keep, int b, int freeArm, ClosedSolutions *out)
{
    const double *m = M->m;   // element (r, c) at m[r + 3c]
    const double s5 = hypot(m[3], m[5]), c5 = m[4];
    const int singular = s5 <= SOLVE_TOL;
    for (int flip = 0; flip < 2 && !(flip && singular); ++flip) {
        const int f = b | (flip ? CLOSED_FLIP : 0);
        double *w = out->q[f];
        w[0] = out->q[b][0], w[1] = out->q[b][1], w[2] = out->q[b][2];
        double q4, q5;
        if (singular) {
            // Axes 4 and 6 in line: only q4 + q6 (q5 = 0) or q4 - q6 (q5 = pi) is fixed.
            q4 = keep ? keep[3] : 0;
            q5 = c5 > 0 ? 0 : PI;
        } else {
            const double sign = flip ? -1 : 1;
            q4 = atan2(sign * m[3], sign * m[5]);
            q5 = atan2(sign * s5, c5);
        }
        // q6 from what q4 leaves of M (Rx(q5) keeps the x axis: column 0 of Ry(q4) Rx(q5) is
        // (c4, 0, -s4)), so the frame stays whole when q4 is poorly fixed.
        const double c4 = cos(q4), s4 = sin(q4);
        w[3] = closedReduce(q4);
        w[4] = closedReduce(q5);
        w[5] = closedReduce(atan2(c4 * m[6] - s4 * m[8], c4 * m[0] - s4 * m[2]));
        out->valid[f] = 1;
        out->freeJoints[f] = freeArm | (singular ? 1 << 3 : 0);
    }
}

}   // namespace

double closedReduce(double x)
{
    x = remainder(x, 2 * PI);
    return (x <= -PI ? x + 2 * PI : x) + 0.0;   // + 0.0: a zero is +0, never shown as -0
}

int solveReason(int code, int verdict)
{
    if (code >= 0) return SOLVE_REACHED;
    if (verdict == CLOSED_UNREACHABLE) return SOLVE_UNREACHABLE;
    if (code == KIN_SINGULAR || verdict == CLOSED_SINGULAR) return SOLVE_SINGULAR;
    return SOLVE_BUDGET;
}

int jogReason(const ClosedArm *arm, int oki, unsigned char key, const Robot *robot,
              const Frame *toolFrame, double linStep, double angStep, double dQl,
              const double axe[7])
{
    if (oki >= 0) {   // the same jog with no limit: how far the solver wanted to go
        double full[7];
        memcpy(full, axe, sizeof full);
        cartJog(key, robot, toolFrame, linStep, angStep, HUGE_VAL, full);   // |d / inf| is 0
        double m = 0;
        for (int k = 0; k < 6; ++k) m = fmax(m, fabs(full[k] - axe[k]));
        return m > dQl ? SOLVE_CAP : SOLVE_REACHED;
    }
    int verdict = -1;
    Frame target;
    double q[NQMAX] = {0};
    if (arm && robot->nq <= NQMAX &&
        cartTarget(&target, q, key, robot, toolFrame, linStep, angStep, axe)) {
        ClosedSolutions all;
        verdict = closedInverse(arm, &target, nullptr, &all);
    }
    return solveReason(oki, verdict);
}

const char *solveReasonName(int reason)
{
    static const char *const names[SOLVE_REASONS] = {"reached", "budget", "singular", "unreachable",
                                                     "cap"};
    return reason >= 0 && reason < SOLVE_REASONS ? names[reason] : "unknown";
}

const char *closedArmText(int result)
{
    switch (result) {
    case CLOSED_ARM_DERIVED:
        return "forme close d\xE9"
               "duite des lignes du robot";
    case CLOSED_ARM_NOT_SIX:
        return "Forme close impossible : le robot n'a pas six axes.";
    case CLOSED_ARM_SLIDING:
        return "Forme close impossible : un axe est glissant.";
    case CLOSED_ARM_SHOULDER:
        return "Forme close impossible : l'axe 1 n'est pas vertical ou l'axe 2 ne le coupe pas "
               "\xE0 angle droit.";
    case CLOSED_ARM_LINKS:
        return "Forme close impossible : l'axe 3 n'est pas parall\xE8le \xE0 l'axe 2 ou un "
               "segment ne lui est pas perpendiculaire.";
    case CLOSED_ARM_WRIST:
        return "Forme close impossible : les axes 4, 5 et 6 ne se coupent pas \xE0 angle droit "
               "au centre du poignet.";
    }
    return "r\xE9sultat inconnu";
}

const char *closedVerdictText(int verdict)
{
    switch (verdict) {
    case CLOSED_REACHED:
        return "cible atteinte";
    case CLOSED_SINGULAR:
        return "cible atteinte par une famille singuli\xE8re";
    case CLOSED_UNREACHABLE:
        return "cible hors d'atteinte";
    }
    return "r\xE9sultat inconnu";
}

int closedDerive(const Robot *robot, ClosedArm *arm)
{
    if (robot->nq != 6) return CLOSED_ARM_NOT_SIX;
    for (int i = 0; i < 6; ++i)
        if (!robot->jointType[i]) return CLOSED_ARM_SLIDING;
    const Vec3 *u = robot->axisDir, *o = robot->axisOrigin;
    // Joint 2's origin may sit anywhere on axis 1: the two axes still meet there.
    if (!near(&u[0], 0, 0, 1) || !near(&u[1], 1, 0, 0) || fabs(o[1].x) > ROW_TOL ||
        fabs(o[1].y) > ROW_TOL)
        return CLOSED_ARM_SHOULDER;
    if (!near(&u[2], 1, 0, 0) || !alongY(&o[2]) || !alongY(&o[3])) return CLOSED_ARM_LINKS;
    if (!near(&u[3], 0, 1, 0) || !near(&u[4], 1, 0, 0) || !near(&u[5], 0, 1, 0) ||
        !near(&o[4], 0, 0, 0) || !near(&o[5], 0, 0, 0))
        return CLOSED_ARM_WRIST;
    arm->shoulder = Vec3{o[0].x, o[0].y, o[0].z + o[1].z};
    arm->upper = o[2].y;
    arm->fore = o[3].y;
    return CLOSED_ARM_DERIVED;
}

int closedInverse(const ClosedArm *arm, const Frame *target, const double *keep,
                  ClosedSolutions *out)
{
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        out->valid[b] = 0;
        out->freeJoints[b] = 0;
        for (int k = 0; k < 6; ++k) out->q[b][k] = NAN;
    }
    out->count = 0;
    out->miss = 0;

    // 1. The wrist centre is the flange origin: seen from the shoulder, its distance across axis
    //    1 (r) and along it (z) fix the arm's plane and the two links' triangle.
    Vec3 d;
    vecSub(&d, &target->p, &arm->shoulder);
    const double r = hypot(d.x, d.y), D = hypot(r, d.z);
    const double L1 = arm->upper, L2 = arm->fore;
    const double outer = L1 + L2, inner = fabs(L1 - L2);
    int finite = isfinite(D);
    for (int i = 0; i < 9; ++i) finite = finite && isfinite(target->R.m[i]);
    if (!finite || D > outer + SOLVE_TOL || D < inner - SOLVE_TOL) {
        out->verdict = CLOSED_UNREACHABLE;
        out->miss = !finite ? NAN : D > outer ? D - outer : inner - D;
        return out->verdict;
    }

    // 2. Elbow: cos q3 from the triangle; sin q3 from the factored 1 - c^2, exact near both ends.
    //    Stretched or folded within SOLVE_TOL, the up and down branches are one.
    const double c3 = (D * D - L1 * L1 - L2 * L2) / (2 * L1 * L2);
    const double far = outer - D, close = D - inner;
    const int stretched = far <= SOLVE_TOL, folded = close <= SOLVE_TOL;
    const double s3 =
        (stretched || folded) ? 0 : sqrt(far * (outer + D) * close * (D + inner)) / (2 * L1 * L2);
    const double q3abs = stretched ? 0 : folded ? PI : atan2(s3, c3);

    // 3. Shoulder: joint 1 faces the wrist centre (front) or turns away from it (back). On axis 1
    //    every joint 1 value does; the back branches are then the front ones again.
    const int onAxis = r <= SOLVE_TOL;
    const int foldedOnShoulder = folded && D <= SOLVE_TOL;
    for (int back = 0; back < 2 && !(back && onAxis); ++back) {
        const double q1 = closedReduce(onAxis ? (keep ? keep[0] : 0)
                                              : atan2(back ? d.x : -d.x, back ? -d.y : d.y));
        Mat3 Rz, Rx, A, M;
        matTransMul(&A, matRotZ(&Rz, q1), &target->R);
        // The wrist centre in the arm's plane: a along joint 1's y axis, b up.
        const double a = onAxis ? -d.x * sin(q1) + d.y * cos(q1) : (back ? -r : r), bz = d.z;
        for (int down = 0; down < 2 && !(down && (stretched || folded)); ++down) {
            // Front: the elbow above the line for q3 < 0; a back arm is the mirror image.
            const double q3 = (down != back) ? q3abs : -q3abs;
            double q2;
            if (foldedOnShoulder)
                q2 = closedReduce(keep ? keep[1] : 0);
            else
                q2 = atan2(bz, a) - atan2(L2 * sin(q3), L1 + L2 * cos(q3));
            const int b = (back ? CLOSED_BACK : 0) | (down ? CLOSED_DOWN : 0);
            out->q[b][0] = q1;
            out->q[b][1] = closedReduce(q2);
            out->q[b][2] = closedReduce(q3);
            const int freeArm = (onAxis ? 1 : 0) | (foldedOnShoulder ? 2 : 0);
            // 4. The wrist turns what the arm leaves of the target's rotation.
            matTransMul(&M, matRotX(&Rx, q2 + q3), &A);
            solveWrist(&M, keep, b, freeArm, out);
        }
    }

    int family = 0;
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        out->count += out->valid[b];
        family |= out->freeJoints[b];
    }
    out->verdict = family ? CLOSED_SINGULAR : CLOSED_REACHED;
    return out->verdict;
}

int closedNearest(const ClosedSolutions *solutions, const double q0[6], double q[6])
{
    int best = -1;
    double bestDist = 0;
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        if (!solutions->valid[b]) continue;
        double dist = 0;
        for (int k = 0; k < 6; ++k) {
            const double e = closedReduce(solutions->q[b][k] - q0[k]);
            dist += e * e;
        }
        if (best < 0 || dist < bestDist) best = b, bestDist = dist;
    }
    if (best >= 0 && q)
        for (int k = 0; k < 6; ++k) q[k] = q0[k] + closedReduce(solutions->q[best][k] - q0[k]);
    return best;
}
