// SPDX-License-Identifier: MIT
// numeric/svd6lanes.h -- the body of svd6 on a vector of matrices, one per lane, compiled once
// per instruction set: each file that includes it names its namespace (SVD6_NS) and its lanes
// (SVD6_LANES) and is compiled with its own flags. Every step is svd6's own IEEE operation, in
// svd6's order, element by element on the compiler's vectors, with no contraction into fused
// multiply-adds (-ffp-contract=off): a lane's bits are svd6's for its matrix alone.
#ifndef SVD6_NS
#error "SVD6_NS names the namespace of this instruction set's lanes"
#endif

#include "numeric/svd6many.h"

#include <float.h>
#include <math.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vectors are passed by value between the inline helpers of one file only: the warning that
// their calling convention differs with AVX enabled concerns calls across files, of which there
// are none (the entry point takes pointers).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace SVD6_NS {

enum { LANES = SVD6_LANES };
typedef double V __attribute__((vector_size(8 * LANES)));
typedef long long VI __attribute__((vector_size(8 * LANES)));

#define SVD6_INLINE static inline __attribute__((always_inline))

SVD6_INLINE V splat(double x)
{
    V v;
    for (int l = 0; l < LANES; ++l) v[l] = x;
    return v;
}

// The correctly rounded square root of every lane: the instruction svd6's sqrt is on x86-64;
// elsewhere sqrt itself, lane by lane.
SVD6_INLINE V root(V x)
{
#if SVD6_LANES == 4 && defined(__AVX__)
    return _mm256_sqrt_pd(x);
#elif SVD6_LANES == 2 && defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    for (int l = 0; l < LANES; ++l) x[l] = sqrt(x[l]);
    return x;
#endif
}

// fabs, lane by lane: the sign bit cleared, NaNs included.
SVD6_INLINE V magnitude(V x)
{
    return (V)((VI)x & (VI{} + 0x7fffffffffffffffLL));
}

SVD6_INLINE bool anyLane(VI x)
{
    long long any = 0;
    for (int l = 0; l < LANES; ++l) any |= x[l];
    return any != 0;
}

// svd6's pairs and rounds (numeric/svd6.cpp): three disjoint pairs per round.
const int kPairs[15][2] = {{0, 1}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 5}, {0, 3}, {1, 5},
                           {2, 4}, {0, 4}, {1, 3}, {2, 5}, {0, 5}, {1, 2}, {3, 4}};

// svd6 of the matrices A + 36 l, l < m <= LANES; lanes from m on hold zeros, which never rotate.
static void group(double *s, double *U, const double *A, int m)
{
    V b[6][6], w[6][6];   // b[i]: row i of each lane's A, then rotated; w[i]: column i of W
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            for (int l = 0; l < LANES; ++l) b[i][k][l] = l < m ? A[36 * l + i + 6 * k] : 0.0;
            w[i][k] = splat(i == k);
        }
    // 1. svd6's sweeps, lane by lane: a lane takes part in a sweep while it rotated in every
    //    sweep before (and fewer than 60 were made); the vector sweeps while any lane does. A lane
    //    out of the sweeps, or whose pair svd6 would not turn (t == 0), keeps its rows, W and
    //    norms as they are by a select: a rotation by c = 1, s = 0 would still turn -0 into +0.
    V n2[6];
    VI active = VI{} - 1;
    for (int sweep = 0; anyLane(active) && sweep < 60; ++sweep) {
        VI rotated = VI{};
        for (int i = 0; i < 6; ++i) {
            n2[i] = V{};
            for (int k = 0; k < 6; ++k) n2[i] += b[i][k] * b[i][k];
        }
        for (int round = 0; round < 15; round += 3) {
            V t[3], c[3], sn[3], gamma[3];
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                gamma[j] = V{};
                for (int k = 0; k < 6; ++k) gamma[j] += b[p][k] * b[q][k];
            }
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                const V alpha = n2[p], beta = n2[q], g = gamma[j];
                const VI off = (g * g > splat(DBL_EPSILON * DBL_EPSILON) * alpha * beta) & active;
                const V zeta = (beta - alpha) / (splat(2) * (off ? g : splat(1)));
                const V sign = zeta >= splat(0) ? splat(1) : splat(-1);
                t[j] = off ? sign / (magnitude(zeta) + root(splat(1) + zeta * zeta)) : V{};
                c[j] = splat(1) / root(splat(1) + t[j] * t[j]);
                sn[j] = c[j] * t[j];
                rotated |= off;
            }
            for (int j = 0; j < 3; ++j) {
                const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                const VI turn = t[j] != V{};
                if (!anyLane(turn)) continue;
                for (int k = 0; k < 6; ++k) {
                    const V bp = b[p][k], bq = b[q][k], wp = w[p][k], wq = w[q][k];
                    b[p][k] = turn ? c[j] * bp - sn[j] * bq : bp;
                    b[q][k] = turn ? sn[j] * bp + c[j] * bq : bq;
                    w[p][k] = turn ? c[j] * wp - sn[j] * wq : wp;
                    w[q][k] = turn ? sn[j] * wp + c[j] * wq : wq;
                }
                n2[p] = turn ? n2[p] - t[j] * gamma[j] : n2[p];
                n2[q] = turn ? n2[q] + t[j] * gamma[j] : n2[q];
            }
        }
        active = rotated;
    }
    // 2. The column norms, then svd6's stable insertion sort lane by lane.
    V norm[6];
    for (int i = 0; i < 6; ++i) {
        V sum = V{};
        for (int k = 0; k < 6; ++k) sum += b[i][k] * b[i][k];
        norm[i] = root(sum);
    }
    for (int l = 0; l < m; ++l) {
        int order[6];
        for (int i = 0; i < 6; ++i) {
            order[i] = i;
            for (int j = i; j > 0 && norm[order[j]][l] > norm[order[j - 1]][l]; --j) {
                const int o = order[j];
                order[j] = order[j - 1];
                order[j - 1] = o;
            }
        }
        for (int i = 0; i < 6; ++i) s[6 * l + i] = norm[order[i]][l];
        if (U)
            for (int i = 0; i < 6; ++i)
                for (int k = 0; k < 6; ++k) U[36 * l + 6 * i + k] = w[order[i]][k][l];
    }
}

void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n)
{
    for (ptrdiff_t at = 0; at < n; at += LANES)
        group(s + 6 * at, U ? U + 36 * at : nullptr, A + 36 * at,
              n - at < LANES ? int(n - at) : int(LANES));
}

}   // namespace SVD6_NS
