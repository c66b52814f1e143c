// SPDX-License-Identifier: MIT
#include "numeric/geom3.h"

#include <math.h>

Vec3 *vecFill(Vec3 *dst, double value)
{
    dst->x = dst->y = dst->z = value;
    return dst;
}

Vec3 *vecCopy(Vec3 *dst, const Vec3 *src)
{
    *dst = *src;
    return dst;
}

Vec3 *vecScale(Vec3 *dst, double s, const Vec3 *v)
{
    dst->x = s * v->x;
    dst->y = s * v->y;
    dst->z = s * v->z;
    return dst;
}

Vec3 *vecAdd(Vec3 *dst, const Vec3 *a, const Vec3 *b)
{
    dst->x = a->x + b->x;
    dst->y = a->y + b->y;
    dst->z = a->z + b->z;
    return dst;
}

Vec3 *vecSub(Vec3 *dst, const Vec3 *a, const Vec3 *b)
{
    dst->x = a->x - b->x;
    dst->y = a->y - b->y;
    dst->z = a->z - b->z;
    return dst;
}

Vec3 *vecAddScaled(Vec3 *dst, const Vec3 *a, double s, const Vec3 *b)
{
    dst->x = a->x + s * b->x;
    dst->y = a->y + s * b->y;
    dst->z = a->z + s * b->z;
    return dst;
}

Vec3 *vecCross(Vec3 *dst, const Vec3 *a, const Vec3 *b)
{
    Vec3 t = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *dst = t;   // dst may be a or b
    return dst;
}

double vecNorm(const Vec3 *v)
{
    return sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

double vecNormalize(Vec3 *dst, const Vec3 *v)
{
    double len = vecNorm(v);
    if (len == 0.0) {
        dst->x = 1.0;
        dst->y = dst->z = 0.0;
        return 0.0;
    }
    dst->x = v->x / len;
    dst->y = v->y / len;
    dst->z = v->z / len;
    return len;
}

Mat3 *matIdentity(Mat3 *dst)
{
    for (int i = 0; i < 9; ++i) dst->m[i] = (i % 4 == 0) ? 1.0 : 0.0;
    return dst;
}

Mat3 *matMul(Mat3 *dst, const Mat3 *A, const Mat3 *B)
{
    Mat3 t;   // dst may be A or B: finish every sum before the first write
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            t.m[r + 3 * c] = A->m[r] * B->m[3 * c] + A->m[r + 3] * B->m[1 + 3 * c] +
                             A->m[r + 6] * B->m[2 + 3 * c];
    *dst = t;
    return dst;
}

Mat3 *matMulTrans(Mat3 *dst, const Mat3 *A, const Mat3 *B)
{
    Mat3 t;   // (A*B^T)(r, c) = sum_k A(r, k)*B(c, k)
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            t.m[r + 3 * c] =
                A->m[r] * B->m[c] + A->m[r + 3] * B->m[c + 3] + A->m[r + 6] * B->m[c + 6];
    *dst = t;
    return dst;
}

Mat3 *matTransMul(Mat3 *dst, const Mat3 *A, const Mat3 *B)
{
    Mat3 t;   // (A^T*B)(r, c): column r of A dotted with column c of B
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            t.m[r + 3 * c] = A->m[3 * r] * B->m[3 * c] + A->m[3 * r + 1] * B->m[3 * c + 1] +
                             A->m[3 * r + 2] * B->m[3 * c + 2];
    *dst = t;
    return dst;
}

Vec3 *matVec(Vec3 *dst, const Mat3 *R, const Vec3 *v)
{
    const double *m = R->m;
    Vec3 t = {v->x * m[0] + v->y * m[3] + v->z * m[6], v->x * m[1] + v->y * m[4] + v->z * m[7],
              v->x * m[2] + v->y * m[5] + v->z * m[8]};
    *dst = t;
    return dst;
}

Vec3 *matTransVec(Vec3 *dst, const Mat3 *R, const Vec3 *v)
{
    const double *m = R->m;
    Vec3 t = {m[0] * v->x + m[1] * v->y + m[2] * v->z, m[3] * v->x + m[4] * v->y + m[5] * v->z,
              m[6] * v->x + m[7] * v->y + m[8] * v->z};
    *dst = t;
    return dst;
}

static Mat3 *setColumns(Mat3 *dst, double a0, double a1, double a2, double b0, double b1, double b2,
                        double c0, double c1, double c2)
{
    double *m = dst->m;
    m[0] = a0, m[1] = a1, m[2] = a2;
    m[3] = b0, m[4] = b1, m[5] = b2;
    m[6] = c0, m[7] = c1, m[8] = c2;
    return dst;
}

Mat3 *matRotX(Mat3 *dst, double angle)
{
    double c = cos(angle), s = sin(angle);
    return setColumns(dst, 1, 0, 0, 0, c, s, 0, -s, c);
}

Mat3 *matRotY(Mat3 *dst, double angle)
{
    double c = cos(angle), s = sin(angle);
    return setColumns(dst, c, 0, -s, 0, 1, 0, s, 0, c);
}

Mat3 *matRotZ(Mat3 *dst, double angle)
{
    double c = cos(angle), s = sin(angle);
    return setColumns(dst, c, s, 0, -s, c, 0, 0, 0, 1);
}

Mat3 *matRotAxis(Mat3 *dst, double angle, const Vec3 *u)
{
    // Diagonal as 1 + k*(u_i^2 - 1): equal to cos t + k*u_i^2 for a unit axis, and exactly 1
    // on the axis itself when u is a coordinate axis.
    double x = u->x, y = u->y, z = u->z;
    double k = 1.0 - cos(angle), s = sin(angle);
    return setColumns(dst,                                                          //
                      1 + k * (x * x - 1), k * x * y + s * z, k * x * z - s * y,    // column 0
                      k * x * y - s * z, 1 + k * (y * y - 1), k * y * z + s * x,    // column 1
                      k * x * z + s * y, k * y * z - s * x, 1 + k * (z * z - 1));   // column 2
}

Vec3 *matToAngles(Vec3 *T, const Mat3 *R)
{
    const double *m = R->m;
    // A rotation built by products can carry R(2,1) a rounding step past +-1.
    double s = m[5] < -1.0 ? -1.0 : (m[5] > 1.0 ? 1.0 : m[5]);
    double ass = asin(s), cap, rol;
    if (fabs(ass) < 1.5707953267948966) {   // pi/2 - 1e-6
        cap = atan2(-m[3], m[4]);
        rol = atan2(-m[2], m[8]);
    } else {
        // The twice-turned y axis is nearly the z axis: R fixes only Cap+Rol (Ass > 0) or
        // Cap-Rol (Ass <= 0); the other combination is carried over from the previous call.
        double d = atan2(m[1], m[0]);
        if (ass > 0) {
            double e = T->x - T->z;
            cap = (d + e) / 2;
            rol = (d - e) / 2;
        } else {
            double e = T->x + T->z;
            cap = (d + e) / 2;
            rol = (e - d) / 2;
        }
    }
    T->x = cap;
    T->y = ass;
    T->z = rol;
    return T;
}

Frame *frameCompose(Frame *dst, const Frame *a, const Frame *b)
{
    Vec3 q;   // dst may be a or b: b.p is read before dst.R is written, a.p after
    matVec(&q, &a->R, &b->p);
    matMul(&dst->R, &a->R, &b->R);
    vecAdd(&dst->p, &a->p, &q);
    return dst;
}

Frame *frameRelative(Frame *dst, const Frame *a, const Frame *b)
{
    Vec3 q;   // c.R = a.R*b.R^T first, then c.p = a.p - c.R*b.p: each input read before overwritten
    matMulTrans(&dst->R, &a->R, &b->R);
    matVec(&q, &dst->R, &b->p);
    vecSub(&dst->p, &a->p, &q);
    return dst;
}
