// SPDX-License-Identifier: MIT
#include "numeric/svd6.h"

#include <float.h>
#include <math.h>
#include <string.h>

// The 15 pairs of a sweep in five rounds of three disjoint pairs: the rotations of one round do
// not depend on one another, so the processor overlaps their divisions and square roots, which
// the row-by-row order (0 1, 0 2, ...) chains one after the other.
static const int kPairs[15][2] = {{0, 1}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 5}, {0, 3}, {1, 5},
                                  {2, 4}, {0, 4}, {1, 3}, {2, 5}, {0, 5}, {1, 2}, {3, 4}};

// One-sided Jacobi on B = A^T: right rotations G make the columns of B W orthogonal, B W = Q S.
// Then W^T A = S Q^T, so A = W S Q^T and the accumulated rotations W are the left singular
// vectors of A. Working on the rows of A (the columns of B) keeps W an exact product of rotations:
// orthonormal to rounding whatever the rank, where normalising the columns of A V would divide by
// a zero singular value.
void svd6(double s[6], double U[36], const double A[36])
{
    double b[6][6], w[6][6];   // b[i]: row i of A, then rotated; w[i]: column i of W
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            b[i][k] = A[i + 6 * k];
            w[i][k] = i == k;
        }
    // 1. Sweeps over the 15 pairs until no pair is off orthogonal by more than the rounding of
    //    its norms; the rotation count per sweep falls fast (quadratic convergence), and 6 to 8
    //    sweeps are usual. The squared norms are taken afresh at each sweep and carried through
    //    its rotations (exactly so in exact arithmetic), which saves two of the three dot
    //    products per pair. The cap only bounds the time for a matrix of NaNs.
    double n2[6];
    for (int sweep = 0, rotated = 1; rotated && sweep < 60; ++sweep) {
        rotated = 0;
        for (int i = 0; i < 6; ++i) {
            n2[i] = 0;
            for (int k = 0; k < 6; ++k) n2[i] += b[i][k] * b[i][k];
        }
        for (int round = 0; round < 15; round += 3) {
            // 2. Per pair the rotation that makes rows p and q orthogonal, the smaller angle of
            //    the two (|t| <= 1), so that the sweep converges; none (t = 0) for a pair already
            //    orthogonal. The three pairs of the round are computed side by side.
            double t[3], c[3], sn[3], gamma[3];
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                gamma[j] = 0;
                for (int k = 0; k < 6; ++k) gamma[j] += b[p][k] * b[q][k];
            }
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                const double alpha = n2[p], beta = n2[q], g = gamma[j];
                const int off = g * g > DBL_EPSILON * DBL_EPSILON * alpha * beta;
                const double zeta = (beta - alpha) / (2 * (off ? g : 1));
                t[j] = off ? (zeta >= 0 ? 1 : -1) / (fabs(zeta) + sqrt(1 + zeta * zeta)) : 0;
                c[j] = 1 / sqrt(1 + t[j] * t[j]);
                sn[j] = c[j] * t[j];
                rotated |= off;
            }
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                if (t[j] == 0) continue;
                for (int k = 0; k < 6; ++k) {
                    const double bp = b[p][k], bq = b[q][k], wp = w[p][k], wq = w[q][k];
                    b[p][k] = c[j] * bp - sn[j] * bq;
                    b[q][k] = sn[j] * bp + c[j] * bq;
                    w[p][k] = c[j] * wp - sn[j] * wq;
                    w[q][k] = sn[j] * wp + c[j] * wq;
                }
                n2[p] -= t[j] * gamma[j];
                n2[q] += t[j] * gamma[j];
            }
        }
    }
    // 3. The singular values are the column norms, sorted largest first with their vectors
    //    (insertion sort: stable, six entries).
    double norm[6];
    int order[6];
    for (int i = 0; i < 6; ++i) {
        double sum = 0;
        for (int k = 0; k < 6; ++k) sum += b[i][k] * b[i][k];
        norm[i] = sqrt(sum);
        order[i] = i;
        for (int j = i; j > 0 && norm[order[j]] > norm[order[j - 1]]; --j) {
            const int o = order[j];
            order[j] = order[j - 1];
            order[j - 1] = o;
        }
    }
    for (int i = 0; i < 6; ++i) s[i] = norm[order[i]];
    if (U)
        for (int i = 0; i < 6; ++i) memcpy(U + 6 * i, w[order[i]], sizeof w[0]);
}
