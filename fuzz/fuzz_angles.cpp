// SPDX-License-Identifier: MIT
// fuzz_angles -- matToAngles on rotations Rz(a)*Rx(b)*Ry(c) built from chosen angles: anywhere,
// near and at the singular pose b = +-pi/2 and on the switching threshold, with finite angles of
// any size, plus rounding noise on the nine entries. Up to eight matrices per input go through
// one angle triple that starts at (0, 0, 0) or at a triple a regular call could have left, as the
// status overlay feeds it from frame to frame. Checked for every call: the angles are finite, Ass
// is an arcsine and Cap, Rol stay within 2*pi; in the regular case the result does not depend on
// the previous triple and the angles rebuild the matrix; near the singular pose the determined
// combination Cap+Rol (or Cap-Rol) is the matrix's, the other one is the previous call's, and the
// angles still rebuild the matrix to within the tilt that is left. Arbitrary finite matrices
// (not rotations) must give finite angles too.
#include "numeric/geom3.h"

#include "fuzzinput.h"

#include <float.h>

namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kThreshold = 1.5707953267948966;   // pi/2 - 1e-6: the start of the singular band

// b close to +-pi/2: exactly there, on the threshold or next to it, or a small offset away.
double takeTilt(FuzzInput *in)
{
    double sign = (takeByte(in) & 1) ? -1.0 : 1.0;
    switch (takeByte(in) % 6) {
    case 0:
        return sign * kHalfPi;
    case 1:
        return sign * kThreshold;
    case 2:
        return sign * nextafter(kThreshold, (takeByte(in) & 1) ? 0.0 : 2.0);
    case 3:
        return sign * (kHalfPi - ldexp(1.0, -takeInt(in, 1, 60)));
    case 4:
        return sign * (kThreshold + takeRange(in, -1e-9, 1e-9));
    default:
        return sign * (kHalfPi + takeRange(in, -2e-6, 2e-6));
    }
}

// Independent closed form of Rz(a)*Rx(b)*Ry(c), column by column, in long double.
void rebuild(const Vec3 *T, long double R[9])
{
    long double ca = cosl(T->x), sa = sinl(T->x), cb = cosl(T->y), sb = sinl(T->y);
    long double cc = cosl(T->z), sc = sinl(T->z);
    R[0] = ca * cc - sa * sb * sc, R[1] = sa * cc + ca * sb * sc, R[2] = -cb * sc;
    R[3] = -sa * cb, R[4] = ca * cb, R[5] = sb;
    R[6] = ca * sc + sa * sb * cc, R[7] = sa * sc - ca * sb * cc, R[8] = cb * cc;
}

long double rebuildError(const Vec3 *T, const Mat3 *R)
{
    long double B[9], worst = 0;
    rebuild(T, B);
    for (int i = 0; i < 9; ++i)
        if (fabsl(B[i] - R->m[i]) > worst) worst = fabsl(B[i] - R->m[i]);
    return worst;
}

double wrap(double a)   // into (-pi, pi], for comparing angles modulo a full turn
{
    return remainder(a, 2 * kPi);
}

// Rounding noise: none, a few units in the last place up or down, or a small relative error.
// Returns the largest change made to an entry.
double addNoise(FuzzInput *in, Mat3 *R)
{
    unsigned kind = takeByte(in) % 3;
    double worst = 0;
    for (int i = 0; i < 9 && kind; ++i) {
        double v = R->m[i];
        if (kind == 1) {
            int steps = (int)(takeByte(in) % 9) - 4;
            for (; steps > 0; --steps) v = nextafter(v, 2.0);
            for (; steps < 0; ++steps) v = nextafter(v, -2.0);
        } else {
            v += v * takeRange(in, -4e-16, 4e-16);
        }
        if (fabs(v - R->m[i]) > worst) worst = fabs(v - R->m[i]);
        R->m[i] = v;
    }
    return worst;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in = {data, size};
    Vec3 T = {0, 0, 0};
    if (takeByte(&in) & 1)   // what a regular call leaves: Cap, Rol in [-pi, pi]
        T = Vec3{takeRange(&in, -kPi, kPi), takeRange(&in, -kHalfPi, kHalfPi),
                 takeRange(&in, -kPi, kPi)};

    for (int call = 0; call < 8 && in.n > 0; ++call) {
        unsigned kind = takeByte(&in) % 5;
        double a, b, c;
        Mat3 R, t;
        if (kind == 4) {   // any finite matrix, rotation or not
            for (int i = 0; i < 9; ++i)
                R.m[i] = (takeByte(&in) & 1) ? takeRange(&in, -1.5, 1.5) : takeFiniteDouble(&in);
        } else {
            if (kind == 0) {
                a = takeRange(&in, -kPi, kPi), b = takeRange(&in, -kHalfPi, kHalfPi),
                c = takeRange(&in, -kPi, kPi);
            } else if (kind == 1) {
                a = takeRange(&in, -kPi, kPi), b = takeTilt(&in), c = takeRange(&in, -kPi, kPi);
            } else if (kind == 2) {   // finite angles of any size: sin and cos are still exact
                a = takeFiniteDouble(&in), b = takeFiniteDouble(&in), c = takeFiniteDouble(&in);
            } else {
                a = takeFiniteDouble(&in), b = takeTilt(&in), c = takeFiniteDouble(&in);
            }
            matMul(&R, matMul(&R, matRotZ(&R, a), matRotX(&t, b)), matRotY(&t, c));
        }
        double noise = kind == 4 ? 0.0 : addNoise(&in, &R);

        const Vec3 prev = T;
        matToAngles(&T, &R);
        FUZZ_CHECK(isfinite(T.x) && isfinite(T.y) && isfinite(T.z));
        FUZZ_CHECK(fabs(T.y) <= kHalfPi);
        FUZZ_CHECK(fabs(T.x) <= 2 * kPi * (1 + 1e-15) && fabs(T.z) <= 2 * kPi * (1 + 1e-15));
        if (kind == 4) continue;

        // The tilt left from the pole, cos(Ass) computed from R(2,1) itself.
        double s = fabs(R.m[5]) > 1 ? 1 : fabs(R.m[5]);
        long double tilt = sqrtl(1.0L - (long double)s * s);
        if (fabs(T.y) < kThreshold) {
            // Regular: Cap and Rol are read from entries of size cos(Ass), so an entry error e
            // becomes an angle error of about e/cos(Ass), and the rebuilt matrix carries that.
            Vec3 other = {prev.x + 1, prev.y, prev.z - 1}, again;
            again = other;
            matToAngles(&again, &R);
            FUZZ_CHECK(memcmp(&again, &T, sizeof T) == 0);
            long double err = rebuildError(&T, &R);
            FUZZ_CHECK(err <= 1e-14L + 8.0L * (noise + 4 * DBL_EPSILON) / tilt);
        } else {
            // Singular band: Cap+Rol (Ass > 0) or Cap-Rol (Ass <= 0) comes from R(1,0), R(0,0);
            // the other combination is carried over from the previous triple.
            double d = atan2(R.m[1], R.m[0]);
            if (T.y > 0) {
                FUZZ_CHECK(fabs(wrap(T.x + T.z - d)) <= 1e-14);
                FUZZ_CHECK(fabs((T.x - T.z) - (prev.x - prev.z)) <=
                           1e-14 * (1 + fabs(prev.x) + fabs(prev.z)));
            } else {
                FUZZ_CHECK(fabs(wrap(T.x - T.z - d)) <= 1e-14);
                FUZZ_CHECK(fabs((T.x + T.z) - (prev.x + prev.z)) <=
                           1e-14 * (1 + fabs(prev.x) + fabs(prev.z)));
            }
            // At the pole the matrix depends on that one combination alone; what is left is the
            // tilt (below 1e-6 here) times entries of size 1. The tilt itself is only known to
            // within sqrt(2*e) of an error e in R(2,1): the arcsine's slope is infinite at 1.
            long double slack = sqrtl(2.0L * (noise + 4 * DBL_EPSILON));
            long double err = rebuildError(&T, &R);
            FUZZ_CHECK(err <= 4.0L * (tilt + slack) + 8.0L * noise + 1e-12L);
        }
    }
    return 0;
}
