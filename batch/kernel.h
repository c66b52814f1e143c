// SPDX-License-Identifier: MIT
// batch/kernel.h -- the body of the many-lane kernel, compiled once per instruction set: each
// file that includes it names its namespace (BATCH_NS) and is compiled with its own flags. Every
// step is an element-wise IEEE operation on the compiler's vectors, with no contraction into
// fused multiply-adds (-ffp-contract=off), so that every instruction set gives every lane the
// same bits; a lane's results depend on its own joint values only.
#ifndef BATCH_NS
#error "BATCH_NS names the namespace of this instruction set's kernel"
#endif

#include "batch/batch.h"

#include <math.h>
#include <stdint.h>
#include <string.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vectors are passed by value between the inline helpers of one file only: the warning that
// their calling convention differs with AVX enabled concerns calls across files, of which
// there are none (the entry points below take doubles).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace BATCH_NS {

// Four lanes (one AVX2 register), eight in one AVX-512 register (BATCH_LANES 8), or two where
// the file is compiled for SSE2's registers (BATCH_LANES 2), which the compiler's four-lane
// vectors would spill through memory.
#ifndef BATCH_LANES
#define BATCH_LANES 4
#endif
#define KVO_LANES BATCH_LANES
#include "numeric/lanes.h"

#define BATCH_INLINE LANES_INLINE

// Reduction by pi/2 in three parts of 33, 33 and 53 bits: n * C1 and n * C2 are exact for
// |n| < 2^20, so the remainder carries only the rounding of two subtractions. The kernels on
// [-pi/4, pi/4] are the classic minimax polynomials (error below one unit in the last place).
const double TWO_OVER_PI = 6.36619772367581382433e-01;
const double C1 = 1.57079632673412561417e+00, C2 = 6.07710050630396597660e-11,
             C3 = 2.02226624871116645580e-21;
const double ROUND = 6755399441055744.0;   // 1.5 * 2^52: x + ROUND - ROUND rounds to a whole
const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
             S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
             S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
const double K1 = 4.16666666666666019037e-02, K2 = -1.38888888888741095749e-03,
             K3 = 2.48015872894767294178e-05, K4 = -2.75573143513906633035e-07,
             K5 = 2.08757232129817482790e-09, K6 = -1.13596475577881948265e-11;

BATCH_INLINE void sinCos(const V &x, V *s, V *c)
{
    const V big = x * splat(TWO_OVER_PI) + splat(ROUND);
    const V n = big - splat(ROUND);
    // n's quadrant n mod 4 (exact for |n| < 2^50, the same on both paths): the low bits of big's
    // mantissa with AVX2; in doubles on SSE2, which compares doubles but not 64-bit integers.
#ifdef __AVX2__
    VI low;
    memcpy(&low, &big, sizeof low);
    low = low & 3;
    const VI odd = (low & 1) != 0, flipSin = (low & 2) != 0, flipCos = ((low + 1) & 2) != 0;
#else
    const V quarter = n * splat(0.25);
    V below = (quarter + splat(ROUND)) - splat(ROUND);
    below = (below > quarter) ? below - splat(1.0) : below;   // floor(n / 4)
    const V k = n - splat(4.0) * below;
    const VI odd = (k == splat(1.0)) | (k == splat(3.0)), flipSin = k >= splat(2.0),
             flipCos = (k == splat(1.0)) | (k == splat(2.0));
#endif
    // The remainder r + t: x - n C1 is exact, and so are n C1 and n C2; the roundings of the two
    // later subtractions are carried in t (n = 0 leaves x as it is, -0 included).
    const V y = x - n * splat(C1), nc2 = n * splat(C2), nc3 = n * splat(C3);
    const V r1 = y - nc2;
    const V t1 = (y - r1) - nc2;
    const V r = r1 - nc3;
    const V t = ((r1 - r) - nc3) + t1;
    const V z = r * r;
    const V ps = splat(S2) + z * (splat(S3) + z * (splat(S4) + z * (splat(S5) + z * splat(S6))));
    // sin(r + t) = sin r + t cos r and cos(r + t) = cos r - t sin r, to the last place.
    V sr = r + (t * (splat(1.0) - splat(0.5) * z) + (z * r) * (splat(S1) + z * ps));
    sr = (r == splat(0.0)) ? r : sr;   // sin(-0) is -0
    const V pc =
        z * (splat(K1) +
             z * (splat(K2) + z * (splat(K3) + z * (splat(K4) + z * (splat(K5) + z * splat(K6))))));
    const V hz = splat(0.5) * z, w = splat(1.0) - hz;
    const V cr = w + (((splat(1.0) - w) - hz) + (z * pc - r * t));
    const V sq = odd ? cr : sr, cq = odd ? sr : cr;
    *s = flipSin ? -sq : sq;
    *c = flipCos ? -cq : cq;
    // Far angles, infinities and NaN: libm, lane by lane (the same libm on every path).
    const VI far = !(x <= splat(BATCH_ANGLE_LIMIT) && x >= splat(-BATCH_ANGLE_LIMIT));
    if (anyLane(far))
        for (int l = 0; l < LANES; ++l)
            if (far[l]) (*s)[l] = sin(x[l]), (*c)[l] = cos(x[l]);
}

// p += R * v, v the same in every lane; its zero components skipped (zero[k]).
BATCH_INLINE void addRotated(V *p, const V *R, const double *v, const bool *zero)
{
    for (int k = 0; k < 3; ++k) {
        if (zero[k]) continue;
        const V vk = splat(v[k]);
        p[0] = p[0] + R[3 * k] * vk;
        p[1] = p[1] + R[3 * k + 1] * vk;
        p[2] = p[2] + R[3 * k + 2] * vk;
    }
}

// Columns a and b of R turned by the angle (s, c) about the remaining coordinate axis:
// a' = c a + s b, b' = c b - s a.
BATCH_INLINE void turnColumns(V *R, int a, int b, const V &s, const V &c)
{
    for (int r = 0; r < 3; ++r) {
        const V ca = R[3 * a + r], cb = R[3 * b + r];
        R[3 * a + r] = c * ca + s * cb;
        R[3 * b + r] = c * cb - s * ca;
    }
}

// R = R * rotation(u, angle), u any unit axis: the rotation's columns as the viewer builds them
// (diagonal 1 + k (u_i^2 - 1)), then R times each.
BATCH_INLINE void turnAbout(V *R, const double *u, const V &s, const V &c)
{
    const V k = splat(1.0) - c;
    const V x = splat(u[0]), y = splat(u[1]), z = splat(u[2]);
    const V one = splat(1.0);
    const V T[9] = {one + k * (x * x - one), k * x * y + s * z,       k * x * z - s * y,
                    k * x * y - s * z,       one + k * (y * y - one), k * y * z + s * x,
                    k * x * z + s * y,       k * y * z - s * x,       one + k * (z * z - one)};
    V out[9];
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < 3; ++r)
            out[3 * col + r] =
                R[r] * T[3 * col] + R[3 + r] * T[3 * col + 1] + R[6 + r] * T[3 * col + 2];
    for (int i = 0; i < 9; ++i) R[i] = out[i];
}

// count results a pose, vals[k] the k-th of each lane's, stored at m for the first `lanes` poses,
// stride apart.
BATCH_INLINE void storeValues(double *m, ptrdiff_t stride, int lanes, const V *vals, int count)
{
    for (int l = 0; l < lanes; ++l)
        for (int k = 0; k < count; ++k) m[stride * l + k] = vals[k][l];
}

// One frame of the lanes stored row by row (4 x 4) for the first `lanes` poses, stride apart.
BATCH_INLINE void storeFrame(double *m, ptrdiff_t stride, int lanes, const V *R, const V *p)
{
    const V vals[16] = {R[0], R[3], R[6], p[0], R[1],     R[4],     R[7],     p[1],
                        R[2], R[5], R[8], p[2], splat(0), splat(0), splat(0), splat(1)};
    storeValues(m, stride, lanes, vals, 16);
}

// R * A, A the same in every lane (column-major 3 x 3), and p + R * a.
BATCH_INLINE void compose(V *Rout, V *pout, const V *R, const V *p, const Frame &a)
{
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < 3; ++r)
            Rout[3 * col + r] = R[r] * splat(a.R.m[3 * col]) +
                                R[3 + r] * splat(a.R.m[3 * col + 1]) +
                                R[6 + r] * splat(a.R.m[3 * col + 2]);
    for (int r = 0; r < 3; ++r)
        pout[r] = p[r] + R[r] * splat(a.p.x) + R[3 + r] * splat(a.p.y) + R[6 + r] * splat(a.p.z);
}

// det of the 3 x 3 of rows r0..r0+2 of columns c0..c0+2 of c[j][r].
BATCH_INLINE V det3(V (*c)[6], const int *cols, int r0)
{
    const V *a = c[cols[0]] + r0, *b = c[cols[1]] + r0, *d = c[cols[2]] + r0;
    return a[0] * (b[1] * d[2] - b[2] * d[1]) - b[0] * (a[1] * d[2] - a[2] * d[1]) +
           d[0] * (a[1] * b[2] - a[2] * b[1]);
}

// |det A| of six columns a[c][r], by elimination with partial pivoting lane by lane: a row that
// beats the pivot so far trades places with it (a transposition, which only flips the sign).
BATCH_INLINE V absDet6(V (*a)[6])
{
    V det = splat(1.0);
    for (int k = 0; k < 6; ++k) {
        for (int r = k + 1; r < 6; ++r) {
            const VI wins = magnitude(a[k][r]) > magnitude(a[k][k]);
            for (int c = k; c < 6; ++c) {
                const V top = a[c][k];
                a[c][k] = wins ? a[c][r] : top;
                a[c][r] = wins ? top : a[c][r];
            }
        }
        const V pivot = a[k][k];
        det = det * pivot;
        const VI zero = pivot == splat(0.0);
        for (int r = k + 1; r < 6; ++r) {
            const V f = zero ? splat(0.0) : a[k][r] / pivot;
            for (int c = k + 1; c < 6; ++c) a[c][r] = a[c][r] - f * a[c][k];
        }
    }
    return magnitude(det);
}

// sqrt(det(L L^T)) of the three linear rows L of six columns c[j][0..2], by Cauchy-Binet: the
// root of the sum of the squares of L's twenty 3 x 3 minors, each to rounding (the Gram
// determinant itself would lose half the digits near a singular pose).
BATCH_INLINE V linearManipulability(V (*c)[6])
{
    V sum = splat(0.0);
    for (int i = 0; i < BATCH_JOINTS; ++i)
        for (int j = i + 1; j < BATCH_JOINTS; ++j)
            for (int k = j + 1; k < BATCH_JOINTS; ++k) {
                const int cols[3] = {i, j, k};
                const V m = det3(c, cols, 0);
                sum = sum + m * m;
            }
    V root;
    for (int l = 0; l < LANES; ++l) root[l] = sqrt(sum[l]);
    return root;
}

// Yoshikawa's manipulability of the six columns c (about the flange origin, base axes).
BATCH_INLINE V manipulabilityOf(const BatchArm &arm, BatchRows rows, V (*c)[6])
{
    static const int first[3] = {0, 1, 2}, last[3] = {3, 4, 5};
    if (arm.wristAtFlange) {   // J = [A 0; B C]
        const V a = magnitude(det3(c, first, 0));
        return rows == BATCH_LINEAR_ROWS ? a : a * magnitude(det3(c, last, 3));
    }
    if (rows == BATCH_LINEAR_ROWS) return linearManipulability(c);
    V a[BATCH_JOINTS][6];
    memcpy(a, c, sizeof a);
    return absDet6(a);
}

// The lines that the results of a block some way ahead will be stored in, asked for now with
// the intent to write: a block stores its results at its end, a burst of stores that would
// otherwise wait for each line to be read from memory before it is written, and hold up the
// next block's arithmetic behind them. `per` values a pose, from pose `at`; a prefetch past the
// end of the results is harmless (it never faults), and the address is formed as an integer.
const ptrdiff_t PREFETCH_POSES = 64;

BATCH_INLINE void prefetchForWrite(const double *results, int per, ptrdiff_t at)
{
    if (!results) return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(results) +
                           sizeof(double) * per * uintptr_t(at + PREFETCH_POSES);
    for (uintptr_t k = 0; k < sizeof(double) * per * LANES; k += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(from + k), 1, 3);
}

// Poses [0, lanes) of q (lanes <= LANES; the lanes past them compute copies of the last pose).
BATCH_INLINE void block(const BatchArm &arm, const double *q, int lanes, const BatchOutput &out,
                        ptrdiff_t at)
{
    prefetchForWrite(out.F, 16, at);
    prefetchForWrite(out.J, 36, at);
    prefetchForWrite(out.frames, 128, at);
    V angle[BATCH_JOINTS];
    for (int j = 0; j < BATCH_JOINTS; ++j)
        for (int l = 0; l < LANES; ++l)
            angle[j][l] = q[BATCH_JOINTS * (l < lanes ? l : lanes - 1) + j];

    V R[9] = {splat(1), splat(0), splat(0), splat(0), splat(1),
              splat(0), splat(0), splat(0), splat(1)};
    V p[3] = {splat(0), splat(0), splat(0)};
    V axis[BATCH_JOINTS][3], origin[BATCH_JOINTS][3];
    // Every joint's sine and cosine first: independent of one another, they overlap, where the
    // chain of turns below waits on each in turn.
    V sines[BATCH_JOINTS], cosines[BATCH_JOINTS];
    for (int j = 0; j < BATCH_JOINTS; ++j)
        if (arm.revolute[j]) sinCos(angle[j], &sines[j], &cosines[j]);
    for (int j = 0; j < BATCH_JOINTS; ++j) {
        const double *u = arm.u[j];
        if (arm.revolute[j]) {
            addRotated(p, R, arm.origin[j], arm.originZero[j]);
            const V &s = sines[j], &c = cosines[j];
            switch (arm.axis[j]) {
            case BATCH_AXIS_X:
                turnColumns(R, 1, 2, s, c);
                break;
            case BATCH_AXIS_Y:
                turnColumns(R, 2, 0, s, c);
                break;
            case BATCH_AXIS_Z:
                turnColumns(R, 0, 1, s, c);
                break;
            default:
                turnAbout(R, u, s, c);
            }
        } else {   // prismatic: along u by the joint value, no turn
            addRotated(p, R, arm.origin[j], arm.originZero[j]);
            for (int k = 0; k < 3; ++k) {
                const V step = angle[j] * splat(u[k]);
                p[0] = p[0] + R[3 * k] * step;
                p[1] = p[1] + R[3 * k + 1] * step;
                p[2] = p[2] + R[3 * k + 2] * step;
            }
        }
        if (arm.axis[j] != BATCH_AXIS_ANY) {   // the turn leaves its own axis's column
            const int k = arm.axis[j];
            axis[j][0] = R[3 * k], axis[j][1] = R[3 * k + 1], axis[j][2] = R[3 * k + 2];
        } else {
            for (int r = 0; r < 3; ++r)
                axis[j][r] = R[r] * splat(u[0]) + R[3 + r] * splat(u[1]) + R[6 + r] * splat(u[2]);
        }
        origin[j][0] = p[0], origin[j][1] = p[1], origin[j][2] = p[2];
        if (out.frames && j + 1 < BATCH_JOINTS)
            storeFrame(out.frames + 128 * at + 16 * j, 128, lanes, R, p);
    }

    if (out.positions)
        for (int l = 0; l < lanes; ++l) {
            double *x = out.positions + 3 * (at + l);
            x[0] = p[0][l], x[1] = p[1][l], x[2] = p[2][l];
        }
    if (out.frames) {
        V Rt[9], pt[3];
        compose(Rt, pt, R, p, *out.tool);
        storeFrame(out.frames + 128 * at + 16 * (BATCH_JOINTS - 1), 128, lanes, R, p);
        storeFrame(out.frames + 128 * at + 16 * BATCH_JOINTS, 128, lanes, R, p);
        storeFrame(out.frames + 128 * at + 16 * (BATCH_JOINTS + 1), 128, lanes, Rt, pt);
    }
    if (out.F) {
        if (out.tool) {
            V Rt[9], pt[3];
            compose(Rt, pt, R, p, *out.tool);
            storeFrame(out.F + 16 * at, 16, lanes, Rt, pt);
        } else {
            storeFrame(out.F + 16 * at, 16, lanes, R, p);
        }
    }
    const bool jacobian = out.J && out.jacobian != BATCH_NO_JACOBIAN;
    if (!jacobian && !out.manipulability) return;

    // Column j about the flange origin, in base axes: a x (p - o) and a for a turning joint, a and
    // 0 for a sliding one; in flange axes, each half through R's transpose.
    V col[BATCH_JOINTS][6];
    for (int j = 0; j < BATCH_JOINTS; ++j) {
        const V *a = axis[j];
        V *c = col[j];
        if (arm.revolute[j]) {
            const V d0 = p[0] - origin[j][0], d1 = p[1] - origin[j][1], d2 = p[2] - origin[j][2];
            c[0] = a[1] * d2 - a[2] * d1;
            c[1] = a[2] * d0 - a[0] * d2;
            c[2] = a[0] * d1 - a[1] * d0;
            c[3] = a[0], c[4] = a[1], c[5] = a[2];
        } else {
            c[0] = a[0], c[1] = a[1], c[2] = a[2];
            c[3] = c[4] = c[5] = splat(0);
        }
    }
    if (out.manipulability) {
        const V m = manipulabilityOf(arm, out.rows, col);
        for (int l = 0; l < lanes; ++l) out.manipulability[at + l] = m[l];
    }
    if (!jacobian) return;
    if (out.jacobian == BATCH_FLANGE_JACOBIAN)
        for (int j = 0; j < BATCH_JOINTS; ++j)
            for (int h = 0; h < 6; h += 3) {
                V *c = col[j];
                const V x = c[h], y = c[h + 1], z = c[h + 2];
                c[h] = R[0] * x + R[1] * y + R[2] * z;
                c[h + 1] = R[3] * x + R[4] * y + R[5] * z;
                c[h + 2] = R[6] * x + R[7] * y + R[8] * z;
            }
    for (int l = 0; l < lanes; ++l) {
        double *m = out.J + 36 * (at + l);
        for (int r = 0; r < 6; ++r)
            for (int j = 0; j < BATCH_JOINTS; ++j) m[BATCH_JOINTS * r + j] = col[j][r][l];
    }
}

void forward(const BatchArm &arm, const double *q, ptrdiff_t poses, const BatchOutput &out)
{
    ptrdiff_t i = 0;
    for (; i + LANES <= poses; i += LANES) block(arm, q + BATCH_JOINTS * i, LANES, out, i);
    if (i < poses) block(arm, q + BATCH_JOINTS * i, int(poses - i), out, i);
}

void sinCos1(double x, double *s, double *c)
{
    V vs, vc;
    sinCos(splat(x), &vs, &vc);
    *s = vs[0], *c = vc[0];
}

}   // namespace BATCH_NS
