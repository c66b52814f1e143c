// SPDX-License-Identifier: MIT
// numeric/svd6lanes.h -- the body of svd6 on a vector of matrices, one per lane, compiled once
// per instruction set: each file that includes it names its namespace (SVD6_NS), its lanes per
// register (SVD6_LANES) and its registers side by side (SVD6_WAYS), and is compiled with its own
// flags. Every step is svd6's own IEEE operation, in svd6's order, element by element on the
// compiler's vectors, with no contraction into fused multiply-adds (-ffp-contract=off): a lane's
// bits are svd6's for its matrix alone.
#ifndef SVD6_NS
#error "SVD6_NS names the namespace of this instruction set's lanes"
#endif

#include "numeric/svd6many.h"

#include <float.h>
#include <math.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vectors are passed by value between the inline functions of one file only: the warning that
// their calling convention differs with AVX enabled concerns calls across files, of which there
// are none (the entry point takes pointers).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace SVD6_NS {

#define KVO_LANES SVD6_LANES
#include "numeric/lanes.h"

#define SVD6_INLINE LANES_INLINE

// The correctly rounded square root of every lane: the instruction svd6's sqrt is on x86-64;
// elsewhere sqrt itself, lane by lane.
SVD6_INLINE V root(V x)
{
#if SVD6_LANES == 8 && defined(__AVX512F__)
    return _mm512_mask_sqrt_pd(x, __mmask8(0xff), x);   // _mm512_sqrt_pd's undefined source warns
#elif SVD6_LANES == 4 && defined(__AVX__)
    return _mm256_sqrt_pd(x);
#elif SVD6_LANES == 2 && defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    for (int l = 0; l < LANES; ++l) x[l] = sqrt(x[l]);
    return x;
#endif
}

// Rows bp, bq and, with VECTORS, columns wp, wq of W turned by (c, s) in every lane, as svd6
// turns them. W never feeds back into the rows: without U it is left as it is.
template <bool VECTORS>
SVD6_INLINE void rotate(V *bp, V *bq, V *wp, V *wq, V c, V s)
{
    for (int k = 0; k < 6; ++k) {
        const V p = bp[k], q = bq[k];
        bp[k] = c * p - s * q;
        bq[k] = s * p + c * q;
        if (!VECTORS) continue;
        const V u = wp[k], v = wq[k];
        wp[k] = c * u - s * v;
        wq[k] = s * u + c * v;
    }
}

// The same in the lanes of turn only; the others keep their numbers (-0 and NaNs too).
template <bool VECTORS>
SVD6_INLINE void rotateSome(V *bp, V *bq, V *wp, V *wq, V c, V s, VI turn)
{
    for (int k = 0; k < 6; ++k) {
        const V p = bp[k], q = bq[k];
        bp[k] = turn ? c * p - s * q : p;
        bq[k] = turn ? s * p + c * q : q;
        if (!VECTORS) continue;
        const V u = wp[k], v = wq[k];
        wp[k] = turn ? c * u - s * v : u;
        wq[k] = turn ? s * u + c * v : v;
    }
}

// svd6's pairs and rounds (numeric/svd6.cpp): three disjoint pairs per round.
const int kPairs[15][2] = {{0, 1}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 5}, {0, 3}, {1, 5},
                           {2, 4}, {0, 4}, {1, 3}, {2, 5}, {0, 5}, {1, 2}, {3, 4}};

// Vectors side by side (SVD6_WAYS): each round's divisions and square roots are a chain that the
// next round waits for, so one vector of lanes leaves the divider idle between them; two vectors'
// chains overlap.
enum { WAYS = SVD6_WAYS, PER_GROUP = LANES * WAYS };

// svd6 of the matrices A + 36 m, m < n <= PER_GROUP, matrix m in lane m % LANES of vector
// m / LANES; the lanes from n on hold zeros, which never rotate.
template <bool VECTORS>
static void group(double *s, double *U, const double *A, int n)
{
    V b[WAYS][6][6], w[WAYS][6][6];   // b[h][i]: row i of A, then rotated; w[h][i]: column i of W
    for (int h = 0; h < WAYS; ++h)
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 6; ++k) {
                for (int l = 0; l < LANES; ++l) {
                    const int m = LANES * h + l;
                    b[h][i][k][l] = m < n ? A[36 * m + i + 6 * k] : 0.0;
                }
                w[h][i][k] = splat(i == k);
            }
    // 1. svd6's sweeps, lane by lane: a lane takes part in a sweep while it rotated in every
    //    sweep before (and fewer than 60 were made); the vectors sweep while any lane does. A lane
    //    out of the sweeps, or whose pair svd6 would not turn (t == 0), keeps its rows, W and
    //    norms as they are by a select: a rotation by c = 1, s = 0 would still turn -0 into +0.
    V n2[WAYS][6];
    VI active[WAYS];
    bool any = true;
    for (int h = 0; h < WAYS; ++h) active[h] = VI{} - 1;
    for (int sweep = 0; any && sweep < 60; ++sweep) {
        VI rotated[WAYS] = {};
        for (int h = 0; h < WAYS; ++h)
            for (int i = 0; i < 6; ++i) {
                n2[h][i] = V{};
                for (int k = 0; k < 6; ++k) n2[h][i] += b[h][i][k] * b[h][i][k];
            }
#pragma GCC unroll 5
        for (int round = 0; round < 15; round += 3) {
            // The round's three pairs in every vector side by side: first the rotations (none
            // computed for a pair that no lane turns), then the turns.
            V gamma[WAYS][3], t[WAYS][3], c[WAYS][3], sn[WAYS][3];
            VI off[WAYS][3];
            for (int h = 0; h < WAYS; ++h)
                for (int j = 0; j < 3; ++j) {
                    const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                    gamma[h][j] = V{};
                    for (int k = 0; k < 6; ++k) gamma[h][j] += b[h][p][k] * b[h][q][k];
                    const V alpha = n2[h][p], beta = n2[h][q], g = gamma[h][j];
                    off[h][j] =
                        (g * g > splat(DBL_EPSILON * DBL_EPSILON) * alpha * beta) & active[h];
                    rotated[h] |= off[h][j];
                }
            for (int h = 0; h < WAYS; ++h)
                for (int j = 0; j < 3; ++j) {
                    const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                    const V alpha = n2[h][p], beta = n2[h][q], g = gamma[h][j];
                    const VI o = off[h][j];
                    if (!anyLane(o)) {
                        t[h][j] = V{};
                        continue;
                    }
                    const V zeta = (beta - alpha) / (splat(2) * (o ? g : splat(1)));
                    const V sign = zeta >= splat(0) ? splat(1) : splat(-1);
                    t[h][j] = o ? sign / (magnitude(zeta) + root(splat(1) + zeta * zeta)) : V{};
                    c[h][j] = splat(1) / root(splat(1) + t[h][j] * t[h][j]);
                    sn[h][j] = c[h][j] * t[h][j];
                }
            for (int h = 0; h < WAYS; ++h)
                for (int j = 0; j < 3; ++j) {
                    const int p = kPairs[round + j][0], q = kPairs[round + j][1];
                    const VI turn = t[h][j] != V{};
                    if (allLanes(turn))
                        rotate<VECTORS>(b[h][p], b[h][q], w[h][p], w[h][q], c[h][j], sn[h][j]);
                    else if (anyLane(turn))
                        rotateSome<VECTORS>(b[h][p], b[h][q], w[h][p], w[h][q], c[h][j], sn[h][j],
                                            turn);
                    else
                        continue;
                    n2[h][p] = turn ? n2[h][p] - t[h][j] * gamma[h][j] : n2[h][p];
                    n2[h][q] = turn ? n2[h][q] + t[h][j] * gamma[h][j] : n2[h][q];
                }
        }
        any = false;
        for (int h = 0; h < WAYS; ++h) {
            active[h] = rotated[h];
            any = any || anyLane(active[h]);
        }
    }
    // 2. The column norms, sorted largest first as svd6's stable insertion sort sorts them: the
    //    place of norm i is the count of norms above it and of those equal to it before it (no
    //    branch to mispredict on every comparison). A NaN compares with nothing, so a lane that
    //    has one goes through the sort itself.
    for (int h = 0; h < WAYS && LANES * h < n; ++h) {
        V norm[6];
        VI place[6], nan = VI{};
        for (int i = 0; i < 6; ++i) {
            V sum = V{};
            for (int k = 0; k < 6; ++k) sum += b[h][i][k] * b[h][i][k];
            norm[i] = root(sum);
            nan |= norm[i] != norm[i];
        }
        for (int i = 0; i < 6; ++i) {
            place[i] = VI{};
            for (int j = 0; j < 6; ++j) {
                place[i] -= norm[j] > norm[i];
                if (j < i) place[i] -= norm[j] == norm[i];
            }
        }
        for (int l = 0; l < LANES && LANES * h + l < n; ++l) {
            const int m = LANES * h + l;
            int at[6];
            for (int i = 0; i < 6; ++i) at[i] = int(place[i][l]);
            if (nan[l]) {
                int order[6];
                for (int i = 0; i < 6; ++i) {
                    order[i] = i;
                    for (int j = i; j > 0 && norm[order[j]][l] > norm[order[j - 1]][l]; --j) {
                        const int o = order[j];
                        order[j] = order[j - 1];
                        order[j - 1] = o;
                    }
                }
                for (int i = 0; i < 6; ++i) at[order[i]] = i;
            }
            for (int i = 0; i < 6; ++i) {
                s[6 * m + at[i]] = norm[i][l];
                if (VECTORS)
                    for (int k = 0; k < 6; ++k) U[36 * m + 6 * at[i] + k] = w[h][i][k][l];
            }
        }
    }
}

void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n)
{
    for (ptrdiff_t at = 0; at < n; at += PER_GROUP) {
        const int m = n - at < PER_GROUP ? int(n - at) : int(PER_GROUP);
        if (U)
            group<true>(s + 6 * at, U + 36 * at, A + 36 * at, m);
        else
            group<false>(s + 6 * at, nullptr, A + 36 * at, m);
    }
}

}   // namespace SVD6_NS
