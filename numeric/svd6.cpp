// SPDX-License-Identifier: MIT
#include "numeric/svd6.h"

#include <float.h>
#include <math.h>
#include <string.h>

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
        for (int p = 0; p < 5; ++p)
            for (int q = p + 1; q < 6; ++q) {
                const double alpha = n2[p], beta = n2[q];
                double gamma = 0;
                for (int k = 0; k < 6; ++k) gamma += b[p][k] * b[q][k];
                if (!(gamma * gamma > DBL_EPSILON * DBL_EPSILON * alpha * beta)) continue;
                // 2. The rotation that makes rows p and q orthogonal, the smaller angle of the
                //    two (|t| <= 1), so that the sweep converges.
                const double zeta = (beta - alpha) / (2 * gamma);
                const double t = (zeta >= 0 ? 1 : -1) / (fabs(zeta) + sqrt(1 + zeta * zeta));
                const double c = 1 / sqrt(1 + t * t), sn = c * t;
                for (int k = 0; k < 6; ++k) {
                    const double bp = b[p][k], bq = b[q][k], wp = w[p][k], wq = w[q][k];
                    b[p][k] = c * bp - sn * bq;
                    b[q][k] = sn * bp + c * bq;
                    w[p][k] = c * wp - sn * wq;
                    w[q][k] = sn * wp + c * wq;
                }
                n2[p] = alpha - t * gamma;
                n2[q] = beta + t * gamma;
                rotated = 1;
            }
    }
    // 3. The singular values are the column norms, sorted largest first with their vectors
    //    (insertion sort: stable, six entries).
    double norm[6];
    int order[6];
    for (int i = 0; i < 6; ++i) {
        double n2 = 0;
        for (int k = 0; k < 6; ++k) n2 += b[i][k] * b[i][k];
        norm[i] = sqrt(n2);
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
