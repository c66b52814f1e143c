// SPDX-License-Identifier: MIT
// python/matrices.cpp -- frames and Jacobians between NumPy's row-by-row 4x4 and 6x6 arrays and the
// core's types (rotations stored column by column).
#include "python/convert.h"

#include <math.h>

namespace {

// Which test of frameRead failed, so that frameFrom can word its error; frameValid folds both
// faults into false.
enum FrameFault { FRAME_OK, FRAME_LAST_ROW, FRAME_NOT_ROTATION };

// Fills *f as it goes, so *f is overwritten even when the answer is FRAME_NOT_ROTATION. *worst and
// *det are set only once the last row has passed; after FRAME_LAST_ROW they hold nothing to read,
// and frameFrom's message for that fault uses m alone.
FrameFault frameRead(Frame *f, const double *m, double *worst, double *det)
{
    // m row by row
    if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != 1) return FRAME_LAST_ROW;
    // Row r, column c sits at 4r + c in m and at r + 3c in R: for r = 1, c = 2, m[6] goes to
    // R.m[7].
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) f->R.m[r + 3 * c] = m[4 * r + c];
    }
    f->p = Vec3{m[3], m[7], m[11]};
    Mat3 RtR, I;
    matTransMul(&RtR, &f->R, &f->R);
    matIdentity(&I);
    *worst = 0;   // largest element of R^T R - I
    for (int k = 0; k < 9; ++k) *worst = fmax(*worst, fabs(RtR.m[k] - I.m[k]));
    const double *R = f->R.m;
    *det = R[0] * (R[4] * R[8] - R[7] * R[5]) - R[3] * (R[1] * R[8] - R[7] * R[2]) +
           R[6] * (R[1] * R[5] - R[4] * R[2]);
    // The sign of the determinant is needed beside R^T R: the mirror diag(1, 1, -1) gives exactly
    // the identity there, yet its determinant is -1.
    return !(*worst <= 1e-6) || *det < 0 ? FRAME_NOT_ROTATION : FRAME_OK;
}

}   // namespace

bool frameValid(Frame *f, const double *m)
{
    double worst, det;
    return frameRead(f, m, &worst, &det) == FRAME_OK;
}

bool frameFrom(Frame *f, const double *m, const std::string &what)
{
    double worst, det;
    switch (frameRead(f, m, &worst, &det)) {
    case FRAME_OK:
        return true;
    case FRAME_LAST_ROW:
        bad(what + ": the last row must be 0 0 0 1, got " + number(m[12]) + " " + number(m[13]) +
            " " + number(m[14]) + " " + number(m[15]));
        return false;
    case FRAME_NOT_ROTATION:
        break;
    }
    bad(what + ": the upper-left 3x3 block is not a rotation (R^T R differs from the identity by " +
        number(worst) + ", det R is " + number(det) + ")");
    return false;
}

void putFrame(double *m, const Frame &f)
{
    const double *R = f.R.m;   // column by column
    m[0] = R[0], m[1] = R[3], m[2] = R[6], m[3] = f.p.x;
    m[4] = R[1], m[5] = R[4], m[6] = R[7], m[7] = f.p.y;
    m[8] = R[2], m[9] = R[5], m[10] = R[8], m[11] = f.p.z;
    m[12] = 0, m[13] = 0, m[14] = 0, m[15] = 1;
}

// The Jacobian, stored by kinForward column by column, row by row into m.
void putJacobian(double *m, const double *J)
{
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < JOINTS; ++c) m[JOINTS * r + c] = J[r + 6 * c];
}

void putJacobianInBase(double *m, const double *J, const Mat3 &R)
{
    // R turns the upper and the lower three entries of a column separately, with no term mixing
    // them: the axes change, the reference point does not.
    for (int c = 0; c < JOINTS; ++c) {
        const double *col = J + 6 * c;
        Vec3 l = {col[0], col[1], col[2]}, w = {col[3], col[4], col[5]};
        matVec(&l, &R, &l);
        matVec(&w, &R, &w);
        m[c] = l.x, m[JOINTS + c] = l.y, m[2 * JOINTS + c] = l.z;
        m[3 * JOINTS + c] = w.x, m[4 * JOINTS + c] = w.y, m[5 * JOINTS + c] = w.z;
    }
}
