// SPDX-License-Identifier: MIT
// numeric/geom3.h -- 3-vectors, 3x3 rotations, rigid frames. Angles in radians.
// Mat3 stores column c (the image of axis c) at m[3c..3c+2]: element (r, c) is m[r + 3*c].
// A Frame carries a point v of its own coordinates to p + R*v in its parent's.
// Every operation writes its first argument and returns it; that argument may be any operand.
// Nothing here allocates, prints, fails or keeps state (matToAngles reads the triple it writes).
#ifndef NUMERIC_GEOM3_H
#define NUMERIC_GEOM3_H

// Degrees to radians (pi/180) and back (180/pi), as doubles: the one pair every conversion uses.
const double DEG_TO_RAD = 0.017453292519943295, RAD_TO_DEG = 57.29577951308232;

struct Vec3 {
    double x, y, z;
};
struct Mat3 {
    double m[9];
};
struct Frame {
    Vec3 p;
    Mat3 R;
};

Vec3 *vecFill(Vec3 *dst, double value);
Vec3 *vecCopy(Vec3 *dst, const Vec3 *src);
Vec3 *vecScale(Vec3 *dst, double s, const Vec3 *v);                      // s*v
Vec3 *vecAdd(Vec3 *dst, const Vec3 *a, const Vec3 *b);                   // a + b
Vec3 *vecSub(Vec3 *dst, const Vec3 *a, const Vec3 *b);                   // a - b
Vec3 *vecAddScaled(Vec3 *dst, const Vec3 *a, double s, const Vec3 *b);   // a + s*b
Vec3 *vecCross(Vec3 *dst, const Vec3 *a, const Vec3 *b);                 // a x b
double vecNorm(const Vec3 *v);
// dst = v/|v|, returns |v|. An exactly zero v gives (1, 0, 0) and 0; any other length, however
// small, is divided by.
double vecNormalize(Vec3 *dst, const Vec3 *v);

Mat3 *matIdentity(Mat3 *dst);
Mat3 *matMul(Mat3 *dst, const Mat3 *A, const Mat3 *B);        // A*B
Mat3 *matMulTrans(Mat3 *dst, const Mat3 *A, const Mat3 *B);   // A*B^T
Mat3 *matTransMul(Mat3 *dst, const Mat3 *A, const Mat3 *B);   // A^T*B
Vec3 *matVec(Vec3 *dst, const Mat3 *R, const Vec3 *v);        // R*v
Vec3 *matTransVec(Vec3 *dst, const Mat3 *R, const Vec3 *v);   // R^T*v
// Right-handed elementary rotations: positive angles turn y to z, z to x, x to y.
Mat3 *matRotX(Mat3 *dst, double angle);
Mat3 *matRotY(Mat3 *dst, double angle);
Mat3 *matRotZ(Mat3 *dst, double angle);
// Rotation by angle about the unit axis u, counter-clockwise seen from u's tip. u is not
// normalised here: the robot description supplies unit axes.
Mat3 *matRotAxis(Mat3 *dst, double angle, const Vec3 *u);
// Cap, Ass, Rol (T.x, T.y, T.z) with R = Rz(Cap)*Rx(Ass)*Ry(Rol). T is read too: near Ass = +-pi/2
// only Cap+Rol (or Cap-Rol) is in R; the other combination comes from the previous call, so keep T
// alive between calls. R(2,1) is clamped to [-1, 1] before the arcsine: rounding can carry it
// past, where the arcsine would give NaN.
Vec3 *matToAngles(Vec3 *T, const Mat3 *R);

Frame *frameCompose(Frame *dst, const Frame *a, const Frame *b);    // a o b
Frame *frameRelative(Frame *dst, const Frame *a, const Frame *b);   // c with c o b = a

#endif
