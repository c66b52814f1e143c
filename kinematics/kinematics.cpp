// SPDX-License-Identifier: MIT
#include "kinematics/kinematics.h"

#include "numeric/dense.h"

#include <math.h>

const char *const NQMAX_MESSAGE = "NQMAX limit\xE9 \xE0 10. Recompiler pour augmenter sa valeur !";

const char *kinResultText(int result)
{
    if (result >= 0) return "convergence";
    switch (result) {
    case KIN_NO_CONVERGENCE:
        return "pas de convergence";
    case KIN_SINGULAR:
        return "syst\xE8me singulier";
    case KIN_TOO_MANY_JOINTS:
        return NQMAX_MESSAGE;
    case KIN_TOO_FEW_JOINTS:
        return "L'inversion suppose au moins 6 axes !";
    }
    return "r\xE9sultat inconnu";
}

int kinLimit(int result)
{
    return result == KIN_TOO_MANY_JOINTS || result == KIN_TOO_FEW_JOINTS;
}

// kinForward, and with TURNS each revolute joint's turn about its own axis.
template <bool TURNS>
static void forward(const Robot *robot, const double *q, Frame *flange, double *J, Mat3 *turn)
{
    Frame F = {{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    // Last joint first: F then holds joint i's view of the flange, which is what column i needs.
    for (int i = robot->nq - 1; i >= 0; --i) {
        const Vec3 *u = &robot->axisDir[i];
        Frame T;
        Vec3 l, w;
        if (robot->jointType[i]) {
            T.p = robot->axisOrigin[i];
            matRotAxis(&T.R, q[i], u);
            if (TURNS) turn[i] = T.R;
            vecCross(&l, u, &F.p);   // the axis passes through joint i's origin
            w = *u;
        } else {
            vecAddScaled(&T.p, &robot->axisOrigin[i], q[i], u);
            matIdentity(&T.R);
            l = *u;
            vecFill(&w, 0.0);
        }
        // Both halves re-expressed in flange axes.
        matTransVec(&l, &F.R, &l);
        matTransVec(&w, &F.R, &w);
        double *col = J + 6 * i;
        col[0] = l.x, col[1] = l.y, col[2] = l.z, col[3] = w.x, col[4] = w.y, col[5] = w.z;
        frameCompose(&F, &T, &F);
    }
    *flange = F;
}

void kinForward(const Robot *robot, const double *q, Frame *flange, double *J)
{
    forward<false>(robot, q, flange, J, nullptr);
}

void kinForwardTurns(const Robot *robot, const double *q, Frame *flange, double *J, Mat3 *turn)
{
    forward<true>(robot, q, flange, J, turn);
}

int kinInverse(const Robot *robot, const Frame *target, double *q, int maxIter, double tolOri,
               double tolPos, double maxOriStep, double maxPosStep, const double *dqMax)
{
    const int nq = robot->nq;
    if (nq > NQMAX) return KIN_TOO_MANY_JOINTS;
    if (nq < 6) return KIN_TOO_FEW_JOINTS;
    static_assert(6 <= DIMENSION_MAX, "solvmat takes the 6x6 system of every pass");
    double J[6 * NQMAX], A[36], e[6], dq[NQMAX], ratio[NQMAX];
    Frame Fc;
    Mat3 M;
    for (int pass = 0;;) {
        // 1. Current flange frame and Jacobian (flange axes).
        kinForward(robot, q, &Fc, J);
        // 2. Position error in the target's axes.
        Vec3 ep, eo;
        vecSub(&ep, &target->p, &Fc.p);
        matTransVec(&ep, &target->R, &ep);
        double errPos = vecNorm(&ep);
        // 3. Orientation error: the remaining rotation M in flange axes, u*sin(theta).
        matTransMul(&M, &Fc.R, &target->R);
        const double *m = M.m;
        eo = Vec3{0.5 * (m[5] - m[7]), 0.5 * (m[6] - m[2]), 0.5 * (m[1] - m[3])};
        // 4. Beyond a quarter turn u*sin(theta) shrinks while the error grows: keep the unit axis.
        double errOri;
        if (m[0] + m[4] + m[8] < 1.0) {
            errOri = 1.0;
            vecNormalize(&eo, &eo);   // an exact half turn gives (1, 0, 0)
        } else {
            errOri = vecNorm(&eo);
        }
        // 5. Converged, both strictly, on the errors before capping.
        if (errOri < tolOri && errPos < tolPos) return pass;
        // 6. Caps, only when strictly exceeded.
        if (errPos > maxPosStep) vecScale(&ep, maxPosStep / errPos, &ep);
        if (errOri > maxOriStep) vecScale(&eo, maxOriStep / errOri, &eo);
        // 7. Six-number error, position first like J's rows.
        e[0] = ep.x, e[1] = ep.y, e[2] = ep.z, e[3] = eo.x, e[4] = eo.y, e[5] = eo.z;
        // 8. Correction: J itself when square, else minimum norm through J*J^T (J kept intact).
        int ok;
        if (nq == 6) {
            ok = solvmat(dq, J, e, 6, 1, 0);
        } else {
            matNMulTrans(A, J, J, 6, nq, 6);
            ok = solvmat(e, A, e, 6, 1, 0);
            if (ok == SOLVMAT_SOLVED) matNTransMul(dq, J, e, nq, 6, 1);
        }
        if (ok != SOLVMAT_SOLVED) return KIN_SINGULAR;
        // A pivot that is tiny but not zero (a pose within rounding of a singular one) can make
        // the correction overflow; shrinking it below would then turn inf into NaN joints.
        // The system is singular to working precision: report it as such, q as before the pass.
        for (int k = 0; k < nq; ++k)
            if (!isfinite(dq[k])) return KIN_SINGULAR;
        // 9. Shrink the whole correction by one factor when a joint would pass its cap.
        double mx = vecNMax(vecNAbs(ratio, vecNDiv(ratio, dq, dqMax, nq), nq), nq);
        if (mx > 1.0) vecNScale(dq, 1.0 / mx, dq, nq);
        // 10-11. Apply; the correction after the last pass is not tested.
        vecNAdd(q, q, dq, nq);
        if (++pass > maxIter) return KIN_NO_CONVERGENCE;
    }
}
