// SPDX-License-Identifier: MIT
// Numeric core: 3-vectors, rotations and frames; n-vectors, dense products, LU and solvmat; the
// 6 x 6 SVD, one matrix at a time and many in the processor's lanes.
#include "numeric/dense.h"
#include "numeric/geom3.h"
#include "numeric/svd6.h"
#include "numeric/svd6many.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

namespace {

// Checked with exact equality, so a stray write shows unless it stores this same value. The value
// is negative and non-zero, and a routine that merely clears its storage is caught as well.
const double kPoison = -777.25;   // written into storage a routine must not touch

// Lets matrices be typed as they are read on paper while Mat3 is stored column by column: element
// (row r, column c), both from 0, lands in m[r + 3 * c]. The third argument c, at row 0 and column
// 2, therefore ends up in m[6].
Mat3 byRows(double a, double b, double c, double d, double e, double f, double g, double h,
            double i)
{
    return Mat3{{a, d, g, b, e, h, c, f, i}};
}

// Builds Rz(cap) * Rx(ass) * Ry(rol), the same factor order that matToAngles takes apart, so the
// angle tests can use it for their input.
Mat3 rotZXY(double cap, double ass, double rol)
{
    Mat3 R, t;
    // R is both the left operand and the destination here. This leans on the aliasing that
    // DestinationFreshOrEitherOperand checks, so a failure there can also upset the tests that
    // build matrices with this helper.
    matMul(&R, matRotZ(&R, cap), matRotX(&t, ass));
    // t can be overwritten now because the first product has already consumed Rx.
    return *matMul(&R, &R, matRotY(&t, rol));
}

// The tolerance is absolute, which suits rotation matrices whose elements lie between -1 and 1. A
// mismatch does not stop the loop, so one run reports all the wrong elements.
void expectMatNear(const Mat3 &want, const Mat3 &got, double tol)
{
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(want.m[i], got.m[i], tol) << "element " << i;
}

// ---------------------------------------------------------------------------------------------
// Destination-first 3D routines. Every operand travels in a Frame: vector routines use p, matrix
// routines R, frame routines both. The unused half of a fresh destination must stay poisoned, and
// the destination given as a or as b must give the same bits as a fresh one.

enum Written { POS = 1, ROT = 2, BOTH = 3 };
// One signature for all the table rows, so that a single loop can try every aliasing pattern. The
// lambdas capture nothing and therefore convert to plain function pointers. The vecNormalize row
// compares the returned length with 7 instead, since that routine returns no pointer.
typedef bool (*GeomOp)(Frame *dst, const Frame *a, const Frame *b);   // true: returned dst

struct GeomCase {
    const char *name;
    GeomOp op;
    // Bits from Written. They select what expectPart compares and, by their absence, which half of
    // the destination must stay poisoned.
    int part;
    Frame want;   // the written part only; integers keep the sums exact
};

// A and B are not rotations: a transposed index shows at once.
const Frame kA = {{2, 3, 6}, byRows(1, 2, 3, 4, 5, 6, 7, 8, 10)};
const Frame kB = {{4, 5, 6}, byRows(2, 0, 1, 1, 3, 0, 0, 1, 4)};
// First element: row (1, 2, 3) of A times column (2, 1, 0) of B gives 2 + 2 + 0 = 4. frameCompose
// expects this product as its rotation, with position A.p + A.R * B.p = (2, 3, 6) + (32, 77, 128)
// = (34, 80, 134).
const Mat3 kAB = byRows(4, 9, 13, 13, 21, 28, 22, 34, 47);
// Also the rotation expected from frameRelative, whose position is A.p - (A * B^T) * B.p. For x
// that is 2 - (5 * 4 + 7 * 5 + 14 * 6) = 2 - 139 = -137.
const Mat3 kABt = byRows(5, 7, 14, 14, 19, 29, 24, 31, 48);
const Mat3 kAtB = byRows(6, 19, 29, 9, 23, 34, 12, 28, 43);
// Fills the rotation slot of rows that write a position only; expectPart does not look at it
// without the ROT bit.
const Mat3 kNoR = {};

// clang-format off
const GeomCase kGeom[] = {
    {"vecCopy",       [](Frame *d, const Frame *a, const Frame *) { return vecCopy(&d->p, &a->p) == &d->p; },                   POS,  {{2, 3, 6}, kNoR}},
    {"vecScale",      [](Frame *d, const Frame *a, const Frame *) { return vecScale(&d->p, 0.5, &a->p) == &d->p; },             POS,  {{1, 1.5, 3}, kNoR}},
    {"vecAdd",        [](Frame *d, const Frame *a, const Frame *b) { return vecAdd(&d->p, &a->p, &b->p) == &d->p; },            POS,  {{6, 8, 12}, kNoR}},
    {"vecSub",        [](Frame *d, const Frame *a, const Frame *b) { return vecSub(&d->p, &a->p, &b->p) == &d->p; },            POS,  {{-2, -2, 0}, kNoR}},
    {"vecAddScaled",  [](Frame *d, const Frame *a, const Frame *b) { return vecAddScaled(&d->p, &a->p, 0.5, &b->p) == &d->p; }, POS,  {{4, 5.5, 9}, kNoR}},
    {"vecCross",      [](Frame *d, const Frame *a, const Frame *b) { return vecCross(&d->p, &a->p, &b->p) == &d->p; },          POS,  {{-12, 12, -2}, kNoR}},
    {"vecNormalize",  [](Frame *d, const Frame *a, const Frame *) { return vecNormalize(&d->p, &a->p) == 7.0; },                POS,  {{2.0 / 7, 3.0 / 7, 6.0 / 7}, kNoR}},
    {"matVec",        [](Frame *d, const Frame *a, const Frame *b) { return matVec(&d->p, &a->R, &b->p) == &d->p; },            POS,  {{32, 77, 128}, kNoR}},
    {"matTransVec",   [](Frame *d, const Frame *a, const Frame *b) { return matTransVec(&d->p, &a->R, &b->p) == &d->p; },       POS,  {{66, 81, 102}, kNoR}},
    {"matMul",        [](Frame *d, const Frame *a, const Frame *b) { return matMul(&d->R, &a->R, &b->R) == &d->R; },            ROT,  {{}, kAB}},
    {"matMulTrans",   [](Frame *d, const Frame *a, const Frame *b) { return matMulTrans(&d->R, &a->R, &b->R) == &d->R; },       ROT,  {{}, kABt}},
    {"matTransMul",   [](Frame *d, const Frame *a, const Frame *b) { return matTransMul(&d->R, &a->R, &b->R) == &d->R; },       ROT,  {{}, kAtB}},
    {"frameCompose",  [](Frame *d, const Frame *a, const Frame *b) { return frameCompose(d, a, b) == d; },                      BOTH, {{34, 80, 134}, kAB}},
    {"frameRelative", [](Frame *d, const Frame *a, const Frame *b) { return frameRelative(d, a, b) == d; },                     BOTH, {{-137, -322, -533}, kABt}},
};
// clang-format on

void expectPart(const Frame &want, const Frame &got, int part, const char *what)
{
    SCOPED_TRACE(what);
    if (part & POS) {
        // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, which
        // leaves room for the rounding in values such as 6.0 / 7.
        EXPECT_DOUBLE_EQ(want.p.x, got.p.x);
        EXPECT_DOUBLE_EQ(want.p.y, got.p.y);
        EXPECT_DOUBLE_EQ(want.p.z, got.p.z);
    }
    if (part & ROT) {
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(want.R.m[i], got.R.m[i]) << "element " << i;
    }
}

// Runs each table row with a separate destination, then with the destination as a, as b, and as
// both. A routine that stores a component before it has finished reading its operands passes the
// first run and fails a later one.
TEST(Geom3, DestinationFreshOrEitherOperand)
{
    for (const GeomCase &c : kGeom) {
        SCOPED_TRACE(c.name);
        Frame fresh;
        vecFill(&fresh.p, kPoison);
        for (double &v : fresh.R.m) v = kPoison;
        EXPECT_TRUE(c.op(&fresh, &kA, &kB));
        expectPart(c.want, fresh, c.part, "fresh");
        // The half the operation does not own must still hold the exact poison value, so a vector
        // routine given a Frame member cannot spill into the rotation unnoticed.
        if (!(c.part & POS)) {
            EXPECT_EQ(kPoison, fresh.p.x);
            EXPECT_EQ(kPoison, fresh.p.y);
            EXPECT_EQ(kPoison, fresh.p.z);
        }
        if (!(c.part & ROT)) {
            for (int i = 0; i < 9; ++i) EXPECT_EQ(kPoison, fresh.R.m[i]) << "wrote R[" << i << "]";
        }

        // From here on the reference is the fresh result, already compared with the table, and no
        // longer the table itself.
        Frame d = kA;   // dst == a
        EXPECT_TRUE(c.op(&d, &d, &kB));
        expectPart(fresh, d, c.part, "dst == a");
        d = kB;   // dst == b
        EXPECT_TRUE(c.op(&d, &kA, &d));
        expectPart(fresh, d, c.part, "dst == b");
        // The table holds no results for A combined with A, so a fresh destination supplies the
        // reference. The half of self that the operation leaves alone stays uninitialised; that is
        // harmless because expectPart reads the written part only.
        d = kA;   // all three the same object
        Frame self;
        c.op(&self, &kA, &kA);
        c.op(&d, &d, &d);
        expectPart(self, d, c.part, "dst == a == b");
    }
}

// Pins the convention for a zero vector: the result is the x axis and the returned length is 0, so
// callers get a unit vector even then and can recognise the case by the length.
TEST(Geom3, VecNormalize)
{
    struct Row {
        const char *name;
        Vec3 v, want;
        double len;
    };
    // In the tiny row the square of 1e-150 is 1e-300, still above the smallest normal double, so
    // the length does not vanish and the vector must not be taken for zero.
    const Row rows[] = {
        {"zero vector gives the x axis", {0, 0, 0}, {1, 0, 0}, 0},
        {"ordinary", {0, 3, 4}, {0, 0.6, 0.8}, 5},
        {"tiny but not zero is divided by", {0, 1e-150, 0}, {0, 1, 0}, 1e-150},
        {"negative zero components", {-0.0, 0, -0.0}, {1, 0, 0}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // d receives the result apart from its input, while self is input and output at once; both
        // must agree with the same row.
        Vec3 d = {kPoison, kPoison, kPoison}, self = r.v;
        EXPECT_EQ(r.len, vecNormalize(&d, &r.v));
        EXPECT_EQ(r.len, vecNormalize(&self, &self));
        for (const Vec3 &got : {d, self}) {
            EXPECT_DOUBLE_EQ(r.want.x, got.x);
            EXPECT_DOUBLE_EQ(r.want.y, got.y);
            EXPECT_DOUBLE_EQ(r.want.z, got.z);
        }
    }
}

TEST(Geom3, ElementaryRotations)
{
    Mat3 R;
    Vec3 x = {1, 0, 0}, v;
    matVec(&v, matRotZ(&R, M_PI / 2), &x);
    // M_PI / 2 is a rounded value whose cosine is about 6e-17 and not 0, hence a tolerance here.
    // The sine rounds to exactly 1, so the next line can demand equality.
    EXPECT_NEAR(0, v.x, 1e-16);
    EXPECT_EQ(1, v.y);
    EXPECT_EQ(0, v.z);
    // The transpose of a rotation is its inverse, so this brings the y axis back to x while v is
    // both operand and destination.
    matTransVec(&v, &R, &v);   // and back, in place
    EXPECT_EQ(1, v.x);
    EXPECT_NEAR(0, v.y, 1e-16);
    // Right-handed: a quarter turn about x takes y to z, about y takes z to x.
    Vec3 y = {0, 1, 0}, z = {0, 0, 1};
    matVec(&v, matRotX(&R, M_PI / 2), &y);
    EXPECT_NEAR(1, v.z, 1e-16);
    EXPECT_NEAR(0, v.y, 1e-16);
    matVec(&v, matRotY(&R, M_PI / 2), &z);
    EXPECT_NEAR(1, v.x, 1e-16);
    EXPECT_NEAR(0, v.z, 1e-16);
    matIdentity(&R);
    // Indices 0, 4 and 8 are the diagonal, and they are the ones below 9 that are divisible by 4.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(i % 4 == 0 ? 1.0 : 0.0, R.m[i]);
}

// Checks the general axis formula against the three elementary rotations, then against properties
// that hold for a unit axis in any direction, where no elementary matrix is available for
// comparison.
TEST(Geom3, RotAxisMatchesElementaryRotations)
{
    typedef Mat3 *(*Elementary)(Mat3 *, double);
    struct Axis {
        const char *name;
        Vec3 u;
        Elementary rot;
    };
    const Axis axes[] = {
        {"x", {1, 0, 0}, matRotX}, {"y", {0, 1, 0}, matRotY}, {"z", {0, 0, 1}, matRotZ}};
    // Covers the zero angle, both signs, a quarter turn, a half turn, and 7.0, which is more than
    // one full turn.
    const double angles[] = {0.0, 0.3, -1.1, M_PI / 2, 2.5, -M_PI, 7.0};
    for (const Axis &a : axes)
        for (double t : angles) {
            SCOPED_TRACE(testing::Message() << "axis " << a.name << ", angle " << t);
            Mat3 got, want;
            matRotAxis(&got, t, &a.u);
            a.rot(&want, t);
            expectMatNear(want, got, 1e-15);
        }
    // An arbitrary unit axis: the axis is fixed, and the matrix is a rotation (R^T R = I).
    Vec3 u = {2.0 / 7, -3.0 / 7, 6.0 / 7}, Ru;
    Mat3 R, RtR, I;
    matRotAxis(&R, 0.9, &u);
    matVec(&Ru, &R, &u);
    EXPECT_NEAR(u.x, Ru.x, 1e-15);
    EXPECT_NEAR(u.y, Ru.y, 1e-15);
    EXPECT_NEAR(u.z, Ru.z, 1e-15);
    expectMatNear(*matIdentity(&I), *matTransMul(&RtR, &R, &R), 1e-15);
    // Counter-clockwise seen from the tip: about (0, 0, -1) a positive angle is Rz(-angle).
    Vec3 down = {0, 0, -1};
    Mat3 want;
    expectMatNear(*matRotZ(&want, -0.4), *matRotAxis(&R, 0.4, &down), 1e-15);
}

// Composition gives the rotation Ra * Rb and position pa + Ra * pb. Taking the relative frame
// against b multiplies by Rb^T and subtracts Ra * pb again, which leaves a. The test runs both
// orders of the two operations, then composes with the identity on either side.
TEST(Geom3, FrameRelativeUndoesCompose)
{
    const Frame identity = {{0, 0, 0}, byRows(1, 0, 0, 0, 1, 0, 0, 0, 1)};
    struct Row {
        const char *name;
        Vec3 pa, anglesA, pb, anglesB;
    };
    const Row rows[] = {
        {"general", {0.5, -1.2, 2.0}, {0.3, -0.7, 1.9}, {-0.2, 0.371, 0.9}, {-2.0, 0.4, 0.1}},
        {"pure translations", {1, 2, 3}, {0, 0, 0}, {-4, 0.5, 6}, {0, 0, 0}},
        {"pure rotations", {0, 0, 0}, {1.0, 1.2, -0.3}, {0, 0, 0}, {-0.5, -1.4, 2.8}},
        {"tool offset of the viewer", {0, 1, 1.5}, {0.2, 0.1, 0}, {0, 0.371, 0}, {0, 0, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The Vec3 fields carry Cap, Ass and Rol in x, y and z, the order matToAngles uses for its
        // result too.
        Frame a = {r.pa, rotZXY(r.anglesA.x, r.anglesA.y, r.anglesA.z)};
        Frame b = {r.pb, rotZXY(r.anglesB.x, r.anglesB.y, r.anglesB.z)};
        Frame ab, back;
        // The inner call is an argument, so ab is complete before frameRelative reads it through
        // the returned pointer.
        frameRelative(&back, frameCompose(&ab, &a, &b), &b);
        EXPECT_NEAR(a.p.x, back.p.x, 1e-14);
        EXPECT_NEAR(a.p.y, back.p.y, 1e-14);
        EXPECT_NEAR(a.p.z, back.p.z, 1e-14);
        expectMatNear(a.R, back.R, 1e-15);
        // c o b = a for c = frameRelative(a, b), too.
        Frame c, cb;
        frameCompose(&cb, frameRelative(&c, &a, &b), &b);
        EXPECT_NEAR(a.p.x, cb.p.x, 1e-14);
        EXPECT_NEAR(a.p.y, cb.p.y, 1e-14);
        EXPECT_NEAR(a.p.z, cb.p.z, 1e-14);
        expectMatNear(a.R, cb.R, 1e-15);
        // The identity frame on either side changes nothing (exactly: only products by 1 and 0).
        Frame left, right;
        frameCompose(&left, &identity, &a);
        frameCompose(&right, &a, &identity);
        expectPart(a, left, BOTH, "identity on the left");
        expectPart(a, right, BOTH, "identity on the right");
    }
}

// ---------------------------------------------------------------------------------------------
// matToAngles: R = Rz(Cap) Rx(Ass) Ry(Rol); T carries Cap and Rol over near Ass = +-pi/2.

TEST(Geom3, MatToAnglesRegularRoundTrip)
{
    // The angles are compared directly, without allowing for full turns, so Cap and Rol stay
    // within +-pi and Ass within +-pi/2. The two rows with 1.57079532 sit about 7e-9 inside the
    // edge of the regular case.
    const Vec3 rows[] = {
        {0, 0, 0},           {0.3, -0.4, 1.2},       {-2.5, 1.0, 3.0},         {3.1, -1.5, -3.1},
        {1.0, 1.5707, -1.0}, {-1.0, -1.57079, 2.0},  {0.5, 0, -0.5},           {-3.14, 0.01, 3.14},
        {2.0, -0.9, -2.9},   {0.0, 1.57079532, 0.0}, {-0.1, -1.57079532, 0.4},
    };
    for (const Vec3 &a : rows) {
        SCOPED_TRACE(testing::Message() << "angles " << a.x << ", " << a.y << ", " << a.z);
        Mat3 R = rotZXY(a.x, a.y, a.z);
        // The regular case ignores what T held: start from something far off.
        Vec3 T = {5, -5, 5};
        matToAngles(&T, &R);
        // Near the edge cos(Ass) is about 1e-6, and the elements that hold Cap and Rol are scaled
        // by it. Rounding errors near 1e-16 thus grow to about 1e-10 in the angles, which is why
        // the tolerance is 1e-9.
        EXPECT_NEAR(a.x, T.x, 1e-9);
        EXPECT_NEAR(a.y, T.y, 1e-9);
        EXPECT_NEAR(a.z, T.z, 1e-9);
    }
    Mat3 I;
    Vec3 T = {0, 0, 0};
    matToAngles(&T, matIdentity(&I));
    EXPECT_EQ(0, T.x);
    EXPECT_EQ(0, T.y);
    EXPECT_EQ(0, T.z);
}

// At Ass = pi/2 the matrix fixes only Cap + Rol, and at -pi/2 only Cap - Rol; the other
// combination is taken from T. With 0.7 + 0.2 = 0.9 and T giving a difference of 0.5 - 0.1 = 0.4,
// Cap is (0.9 + 0.4) / 2 = 0.65 and Rol is 0.25.
TEST(Geom3, MatToAnglesNearlySingular)
{
    const double thr = 1.5707953267948966;   // pi/2 - 1e-6, the edge of the regular case
    // asin takes no double exactly onto thr: the neighbours around it are the closest we get.
    double above = sin(thr);
    while (asin(above) < thr) above = nextafter(above, 2.0);
    const double below = nextafter(above, 0.0);
    // Needed because the search only moves upwards: had it started on or past the edge, below
    // might not be on the regular side and the two threshold rows would prove nothing.
    ASSERT_LT(asin(below), thr);
    // Neighbouring doubles just under 1 are about 1.1e-16 apart, and the arcsine is about a
    // million times steeper there, so one step moves the angle by roughly 1e-10.
    ASSERT_LT(asin(above) - thr, 1e-9);
    // The arcsine of either value is NaN. The rows using them expect exactly +-pi/2, so the
    // argument has to be limited to [-1, 1] first.
    const double one = nextafter(1.0, 2.0), minusOne = nextafter(-1.0, -2.0);

    struct Row {
        const char *name;
        Vec3 angles;   // R built from these ...
        double m5;     // ... then R(2,1) replaced by this when non-zero
        Vec3 Tin, want;
    };
    // clang-format off
    const Row rows[] = {
        {"Ass = pi/2, nothing carried over",                 {0.7, M_PI / 2, 0.2},     0,        {0, 0, 0},     {0.45, M_PI / 2, 0.45}},
        {"Ass = pi/2, difference from T",                    {0.7, M_PI / 2, 0.2},     0,        {0.5, 0, 0.1}, {0.65, M_PI / 2, 0.25}},
        {"Ass = -pi/2, sum from T",                          {0.7, -M_PI / 2, 0.2},    0,        {0.5, 0, 0.1}, {0.55, -M_PI / 2, 0.05}},
        {"first asin at or above the threshold is singular", {0.7, asin(above), 0.2},  above,    {1, 0, -1},    {1.45, asin(above), -0.55}},
        {"last asin below the threshold is regular",         {0.7, asin(below), 0.2},  below,    {1, 0, -1},    {0.7, asin(below), 0.2}},
        {"the same below -threshold",                        {0.7, -asin(above), 0.2}, -above,   {1, 0, -1},    {0.25, -asin(above), -0.25}},
        {"R(2,1) a rounding step above 1",                   {0.7, M_PI / 2, 0.2},     one,      {0, 0, 0},     {0.45, M_PI / 2, 0.45}},
        {"R(2,1) a rounding step below -1",                  {0.7, -M_PI / 2, 0.2},    minusOne, {0.5, 0, 0.1}, {0.55, -M_PI / 2, 0.05}},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Mat3 R = rotZXY(r.angles.x, r.angles.y, r.angles.z);
        // m[5] is row 2, column 1, which equals sin(Ass) in this product. Writing it directly
        // places the value on the chosen side of the edge, since the sine of an arcsine need not
        // return the same double.
        if (r.m5 != 0) R.m[5] = r.m5;
        // T is input as well as output in the singular case, so each row starts from its own
        // previous angles.
        Vec3 T = r.Tin;
        EXPECT_EQ(&T, matToAngles(&T, &R));
        EXPECT_NEAR(r.want.x, T.x, 1e-9);
        EXPECT_EQ(r.want.y, T.y);   // the arcsine as computed, never snapped
        EXPECT_NEAR(r.want.z, T.z, 1e-9);
    }
    // A product of two computed rotations that really carries R(2,1) past 1.
    Mat3 A, B;
    // The two angles add up to pi/2, so R(2,1) is exactly 1 in theory and the excess comes from
    // rounding alone.
    matMul(&A, matRotX(&A, 0.00231), matRotX(&B, M_PI / 2 - 0.00231));
    // Confirms the premise: if the math library rounded differently, the checks below would pass
    // without exercising an element above 1.
    ASSERT_GT(A.m[5], 1.0);
    Vec3 T = {0, 0, 0};
    matToAngles(&T, &A);
    EXPECT_EQ(M_PI / 2, T.y);
    EXPECT_FALSE(isnan(T.x) || isnan(T.z));
}

// ---------------------------------------------------------------------------------------------
// n-vectors. Buffers carry a sentinel on each side of the n elements.

enum { NV = 4 };
// Common shape for the table: operations with one operand ignore b, and the scalar for fill and
// scale is fixed inside the lambda. The returned pointer is compared with dst.
typedef double *(*DenseOp)(double *dst, const double *a, const double *b, int n);

struct DenseCase {
    const char *name;
    DenseOp op;
    double want[NV];
};
// The divisors are powers of two, so quotients such as 3 / -8 = -0.375 are exact and the results
// can be compared with plain equality.
const double kVa[NV] = {1, -2, 3, -4}, kVb[NV] = {2, 4, -8, 16};
// clang-format off
const DenseCase kDense[] = {
    {"vecNFill",  [](double *d, const double *, const double *, int n) { return vecNFill(d, 2.5, n); },       {2.5, 2.5, 2.5, 2.5}},
    {"vecNCopy",  [](double *d, const double *a, const double *, int n) { return vecNCopy(d, a, n); },        {1, -2, 3, -4}},
    {"vecNAdd",   [](double *d, const double *a, const double *b, int n) { return vecNAdd(d, a, b, n); },     {3, 2, -5, 12}},
    {"vecNSub",   [](double *d, const double *a, const double *b, int n) { return vecNSub(d, a, b, n); },     {-1, -6, 11, -20}},
    {"vecNDiv",   [](double *d, const double *a, const double *b, int n) { return vecNDiv(d, a, b, n); },     {0.5, -0.5, -0.375, -0.25}},
    {"vecNAbs",   [](double *d, const double *a, const double *, int n) { return vecNAbs(d, a, n); },         {1, 2, 3, 4}},
    {"vecNScale", [](double *d, const double *a, const double *, int n) { return vecNScale(d, -0.5, a, n); }, {-0.5, 1, -1.5, 2}},
};
// clang-format on

struct Guarded {   // [0] and [NV + 1] are sentinels
    double v[NV + 2];
    // Points past the leading sentinel, so index -1 and index NV of the returned pointer are the
    // guards. The pointer refers to this object and stays valid only as long as it lives.
    double *data()
    {
        return v + 1;
    }
};

// A null source poisons the elements as well, giving a fresh destination in which an element that
// was skipped is visible.
Guarded guarded(const double *src)
{
    Guarded g;
    g.v[0] = g.v[NV + 1] = kPoison;
    for (int i = 0; i < NV; ++i) g.v[i + 1] = src ? src[i] : kPoison;
    return g;
}

// Takes the expected elements without sentinels and checks the guards too, so a write just before
// or after the range fails even when the elements are right.
void expectGuarded(const double *want, const Guarded &g, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(kPoison, g.v[0]);
    EXPECT_EQ(kPoison, g.v[NV + 1]);
    for (int i = 0; i < NV; ++i) EXPECT_EQ(want[i], g.v[i + 1]) << "element " << i;
}

TEST(Dense, DestinationFreshOrEitherOperand)
{
    for (const DenseCase &c : kDense) {
        SCOPED_TRACE(c.name);
        Guarded a = guarded(kVa), b = guarded(kVb), d = guarded(nullptr);
        EXPECT_EQ(d.data(), c.op(d.data(), a.data(), b.data(), NV));
        expectGuarded(c.want, d, "fresh");
        expectGuarded(kVa, a, "a untouched");
        expectGuarded(kVb, b, "b untouched");
        // This call overwrites a, which therefore has to be refilled before it can serve as the
        // operand for the dst == b run.
        EXPECT_EQ(a.data(), c.op(a.data(), a.data(), b.data(), NV));
        expectGuarded(c.want, a, "dst == a");
        a = guarded(kVa);
        EXPECT_EQ(b.data(), c.op(b.data(), a.data(), b.data(), NV));
        expectGuarded(c.want, b, "dst == b");
        // No element for n <= 0.
        for (int n : {0, -1}) {
            // The count is signed, and a negative one must act like zero: nothing is written, yet
            // the destination pointer is still returned.
            Guarded e = guarded(nullptr);
            const double none[NV] = {kPoison, kPoison, kPoison, kPoison};
            EXPECT_EQ(e.data(), c.op(e.data(), a.data(), b.data(), n));
            expectGuarded(none, e, "n <= 0");
        }
    }
}

// vecNAxpy adds a * x to y. With a factor of zero x must be skipped and not multiplied, because 0
// times infinity is NaN and would spoil y. In the ordinary row the third element is 3 + 2 * 0.5 =
// 4.
TEST(Dense, InPlaceAxpyAndScale)
{
    const double inf = INFINITY;
    struct Row {
        const char *name;
        double a, x[NV], y[NV], want[NV];
        int n;
    };
    // clang-format off
    const Row rows[] = {
        {"a = 0 skips infinities and NaN in x", 0.0,  {inf, -inf, NAN, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}, NV},
        {"a = -0 too",                          -0.0, {inf, -inf, NAN, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}, NV},
        {"ordinary",                            2.0,  {1, -1, 0.5, 0},     {1, 2, 3, 4}, {3, 0, 4, 4}, NV},
        {"only the first n",                    2.0,  {1, 1, 1, 1},        {0, 0, 0, 0}, {2, 2, 0, 0}, 2},
        {"n = 0",                               2.0,  {1, 1, 1, 1},        {5, 5, 5, 5}, {5, 5, 5, 5}, 0},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Guarded y = guarded(r.y);
        vecNAxpy(y.data(), r.a, r.x, r.n);
        expectGuarded(r.want, y, "axpy");
    }
    Guarded v = guarded(kVa);
    // The count is 3 for a buffer of four, so the last element has to keep its -4.
    vecNScaleInPlace(v.data(), -2.0, 3);
    const double want[NV] = {-2, 4, -6, -4};
    expectGuarded(want, v, "scale in place, first three");
}

// Fixes the results for empty input as well: the sum is 0, the maximum is -DBL_MAX, and the index
// is n - 1, which gives -1 for n = 0 and -4 for n = -3. Callers can take a negative index as no
// element found.
TEST(Dense, Reductions)
{
    const double m = -DBL_MAX;
    struct Row {
        const char *name;
        double a[NV];
        int n;
        // The dot product with a vector of ones is simply the sum of the first n elements. max
        // respects the sign, unlike argMaxAbs: for {0.5, -0.25, 1, -8} the maximum is 1 while the
        // index is 3, that of -8.
        double dotWithOnes, max;
        int argMaxAbs;
    };
    const Row rows[] = {
        {"nothing", {1, 2, 3, 4}, 0, 0, m, -1},
        {"negative count", {1, 2, 3, 4}, -3, 0, m, -4},
        {"single element", {-9, 2, 3, 4}, 1, -9, -9, 0},
        {"all negative", {-5, -2, 0, 0}, 2, -7, -2, 0},
        {"tie in magnitude: first wins", {1, -3, 3, 0}, 3, 1, 3, 1},
        {"last is largest", {0.5, -0.25, 1, -8}, 4, -6.75, 1, 3},
        {"zeros", {0, 0, 0, 0}, 4, 0, 0, 0},
    };
    const double ones[NV] = {1, 1, 1, 1};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.dotWithOnes, vecNDot(r.a, ones, r.n));
        EXPECT_EQ(r.max, vecNMax(r.a, r.n));
        EXPECT_EQ(r.argMaxAbs, vecNArgMaxAbs(r.a, r.n));
    }
}

TEST(Dense, MatrixProducts)
{
    // A 2x3, B 2x3 (column by column): A*B^T is 2x2; C 3x2: A^T*C... see each row.
    const double A[6] = {1, 4, 2, 5, 3, 6};    // [[1 2 3] [4 5 6]]
    const double B[6] = {1, 0, 0, 1, 2, -1};   // [[1 0 2] [0 1 -1]]
    const double C[4] = {1, -1, 2, 0};         // [[1 2] [-1 0]]
    // Results start at P + 1 and take four or six elements, so there is poison in front of them
    // and behind them.
    double P[8];
    for (double &p : P) p = kPoison;
    // The sizes are rows of A, the shared dimension, and rows of B. Element (0, 0) is 1 * 1 + 2 *
    // 0 + 3 * 2 = 7, and the result is stored column by column like its operands.
    matNMulTrans(P + 1, A, B, 2, 3, 2);   // [[7 -1] [16 -1]]
    const double wantABt[4] = {7, 16, -1, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wantABt[i], P[1 + i]) << i;
    EXPECT_EQ(kPoison, P[0]);
    EXPECT_EQ(kPoison, P[5]);
    for (double &p : P) p = kPoison;
    // Here the sizes are columns of A, the shared dimension, and columns of C. Element (0, 0) is 1
    // * 1 + 4 * -1 = -3.
    EXPECT_EQ(P + 1, matNTransMul(P + 1, A, C, 3, 2, 2));   // A^T*C: 3x2 [[-3 2] [-3 4] [-3 6]]
    const double wantAtC[6] = {-3, -3, -3, 2, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(wantAtC[i], P[1 + i]) << i;
    EXPECT_EQ(kPoison, P[0]);
    EXPECT_EQ(kPoison, P[7]);
    // Inner dimension 0: zeros, and nothing read from A or B.
    for (double &p : P) p = kPoison;
    // The null operands would fault on a read. The 2x3 result must still be cleared, as a sum over
    // no terms is 0.
    EXPECT_EQ(P + 1, matNMulTrans(P + 1, nullptr, nullptr, 2, 0, 3));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0.0, P[1 + i]) << i;
    EXPECT_EQ(kPoison, P[7]);
    for (double &p : P) p = kPoison;
    EXPECT_EQ(P + 1, matNTransMul(P + 1, nullptr, nullptr, 3, 0, 2));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0.0, P[1 + i]) << i;
    EXPECT_EQ(kPoison, P[0]);
    EXPECT_EQ(kPoison, P[7]);
}

// ---------------------------------------------------------------------------------------------
// LU and solvmat. Matrices column by column.

TEST(Dense, LuFactorBranches)
{
    struct Row {
        const char *name;
        int n;
        double A[9];
        int status;
        double LU[9];
        int pivot[3];
    };
    enum { SOLVED = SOLVMAT_SOLVED, SINGULAR = SOLVMAT_SINGULAR };
    // clang-format off
    const Row rows[] = {
        // [[2 1 1] [4 3 3] [8 7 9]]: both steps exchange rows; step 0's multipliers stay put.
        {"regular 3x3",                               3, {2, 4, 8, 1, 3, 7, 1, 3, 9}, SOLVED,   {8, -0.5, -0.25, 7, -0.75, -2.0 / 3, 9, -1.25, -2.0 / 3}, {2, 2, 2}},
        {"last pivot zero",                           2, {1, 2, 2, 4},                SINGULAR, {2, -0.5, 4, 0},                                          {1, 1}},
        {"first column zero",                         2, {0, 0, 1, 2},                SINGULAR, {0, 0, 1, 2},                                             {0, 1}},
        {"zero column does not stop the later steps", 3, {0, 0, 0, 1, 2, 4, 1, 1, 1}, SINGULAR, {0, 0, 0, 1, 4, -0.5, 1, 1, 0.5},                         {0, 2, 2}},
        {"zero pivot in the middle column",           3, {1, 0, 0, 1, 0, 0, 0, 1, 1}, SINGULAR, {1, 0, 0, 1, 0, 0, 0, 1, 1},                              {0, 1, 2}},
        {"1x1",                                       1, {-3},                        SOLVED,   {-3},                                                     {0}},
        {"1x1 zero",                                  1, {0},                         SINGULAR, {0},                                                      {0}},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        double A[9];
        int pivot[4] = {-9, -9, -9, -9};
        memcpy(A, r.A, sizeof A);
        EXPECT_EQ(r.status, luFactor(A, r.n, r.n, pivot));
        for (int i = 0; i < r.n * r.n; ++i) EXPECT_NEAR(r.LU[i], A[i], 1e-15) << "element " << i;
        for (int k = 0; k < r.n; ++k) EXPECT_EQ(r.pivot[k], pivot[k]) << "pivot " << k;
        EXPECT_EQ(-9, pivot[r.n]);
        bool pivotsInRange = true;
        for (int k = 0; k < r.n; ++k)
            pivotsInRange = pivotsInRange && pivot[k] >= k && pivot[k] < r.n;
        ASSERT_TRUE(pivotsInRange);
        // The substitution meets a zero diagonal exactly when the factorisation found one.
        bool zeroDiag = false;
        for (int k = 0; k < r.n; ++k) zeroDiag = zeroDiag || A[k + k * r.n] == 0.0;
        for (int mode : {0, 1}) {
            double b[3] = {1, 1, 1};
            EXPECT_EQ(zeroDiag ? SINGULAR : SOLVED, luSolve(A, r.n, r.n, pivot, b, mode))
                << "mode " << mode;
        }
    }
    // Leading dimension larger than the order: the 2x2 lives in the top of a 3-row array.
    double A[6] = {0, 1, kPoison, 1, 0, kPoison};
    int pivot[2];
    EXPECT_EQ(SOLVMAT_SOLVED, luFactor(A, 3, 2, pivot));
    EXPECT_EQ(kPoison, A[2]);
    EXPECT_EQ(kPoison, A[5]);
    double b[2] = {2, 3};
    EXPECT_EQ(SOLVMAT_SOLVED, luSolve(A, 3, 2, pivot, b, 0));
    EXPECT_EQ(3, b[0]);
    EXPECT_EQ(2, b[1]);
}

// A mode of 0 solves A * x = b, a non-zero one A^T * x = b; the row with 7 shows that it need not
// be 1. For [[1 2] [0 1]] and b = (1, 4) the plain solution is (-7, 4), the transposed one (1, 2).
struct SolveCase {
    const char *name;
    int n, nrhs, mode;
    // Several right-hand sides follow one another as columns of n elements, and x uses the same
    // layout.
    double A[9], b[6];
    // Expected return value: 1 for a solution, 0 for a singular matrix, in which case x must hold
    // an unchanged copy of b.
    int ok;
    double x[6];
};
// clang-format off
const SolveCase kSolve[] = {
    {"first step exchanges rows",          2, 1, 0, {0, 1, 1, 0},                {2, 3},       1, {3, 2}},
    {"upper triangular",                   2, 1, 0, {1, 0, 2, 1},                {1, 4},       1, {-7, 4}},
    {"transposed",                         2, 1, 1, {1, 0, 2, 1},                {1, 4},       1, {1, 2}},
    {"two right-hand sides",               2, 2, 0, {2, 1, 1, 3},                {3, 4, 1, 2}, 1, {1, 1, 0.2, 0.6}},
    {"two right-hand sides, transposed",   2, 2, 7, {1, 0, 2, 1},                {1, 4, 0, 1}, 1, {1, 2, 0, 1}},
    {"3x3 with two exchanges",             3, 1, 0, {2, 4, 8, 1, 3, 7, 1, 3, 9}, {7, 19, 49},  1, {1, 2, 3}},
    {"3x3 with two exchanges, transposed", 3, 1, 1, {2, 4, 8, 1, 3, 7, 1, 3, 9}, {34, 28, 34}, 1, {1, 2, 3}},
    {"singular: x keeps b",                2, 1, 0, {1, 2, 2, 4},                {1, 1},       0, {1, 1}},
    {"singular, two right-hand sides",     2, 2, 0, {0, 0, 1, 2},                {5, 6, 7, 8}, 0, {5, 6, 7, 8}},
    {"no right-hand side",                 2, 0, 0, {0, 1, 1, 0},                {},           1, {}},
};
// clang-format on

TEST(Dense, Solvmat)
{
    for (const SolveCase &c : kSolve) {
        SCOPED_TRACE(c.name);
        // 0 when there is no right-hand side; the guard at x[1 + len] is then x[1], so nothing at
        // all may be written.
        const int len = c.n * c.nrhs;
        // x apart from b: b stays as it was, x gets exactly len elements.
        double A[9], b[6], x[8];
        memcpy(A, c.A, sizeof A);
        memcpy(b, c.b, sizeof b);
        for (double &v : x) v = kPoison;
        EXPECT_EQ(c.ok, solvmat(x + 1, A, b, c.n, c.nrhs, c.mode));
        for (int i = 0; i < len; ++i) EXPECT_NEAR(c.x[i], x[1 + i], 1e-14) << "x " << i;
        EXPECT_EQ(kPoison, x[0]);
        EXPECT_EQ(kPoison, x[1 + len]);
        // Compares all six stored elements, including those beyond len.
        EXPECT_EQ(0, memcmp(b, c.b, sizeof b));
        // x == b: solved in place.
        double inplace[8];
        // Both calls must begin with the same matrix, so A is loaded again and does not depend on
        // what the first solve left in it.
        memcpy(A, c.A, sizeof A);
        for (double &v : inplace) v = kPoison;
        memcpy(inplace + 1, c.b, len * sizeof(double));
        EXPECT_EQ(c.ok, solvmat(inplace + 1, A, inplace + 1, c.n, c.nrhs, c.mode));
        for (int i = 0; i < len; ++i)
            EXPECT_NEAR(c.x[i], inplace[1 + i], 1e-14) << "in place " << i;
        EXPECT_EQ(kPoison, inplace[0]);
        EXPECT_EQ(kPoison, inplace[1 + len]);
    }
}

TEST(Dense, SolvmatLargestOrder)
{
    // DIMENSION_MAX itself is accepted: a cyclic shift plus the identity, x known.
    enum { N = DIMENSION_MAX };
    // Static storage keeps the large matrix off the stack and starts it at zero, which the loop
    // below relies on: it sets only two elements in each column.
    static double A[N * N], b[N], x[N];
    for (int j = 0; j < N; ++j) {
        A[j + j * N] = 1.0;
        // The remainder wraps the last column round to row 0, so every row has one 1.0 and one
        // 0.5. With x all ones each row sums to 1.5, the value put into b.
        A[(j + 1) % N + j * N] = 0.5;
    }
    for (int i = 0; i < N; ++i) b[i] = 1.0 + 0.5 * 1.0;   // x = ones
    EXPECT_EQ(1, solvmat(x, A, b, N, 1, 0));
    for (int i = 0; i < N; ++i) EXPECT_NEAR(1.0, x[i], 1e-12) << i;
}

// One above: the result says so, and neither x nor A is touched (b is not even read).
TEST(Dense, SolvmatAboveLargestOrder)
{
    enum { N = DIMENSION_MAX + 1 };
    static double A[N * N], x[N];
    for (double &v : A) v = kPoison;
    for (double &v : x) v = kPoison;
    EXPECT_EQ(SOLVMAT_TOO_LARGE, solvmat(x, A, nullptr, N, 1, 0));
    for (double v : A) ASSERT_EQ(kPoison, v);
    for (double v : x) ASSERT_EQ(kPoison, v);
}

// The SVD's defining properties, on a table of matrices: a full one, one of rank 5 (two equal
// columns, as the wrist singularity gives), one of rank 3, diagonal with equal and unsorted values,
// zero. U is orthonormal, U^T A has orthogonal rows whose norms are the singular values, largest
// first; so A = U S V^T with V from those rows. (Against NumPy's SVD: tests/python_test.py.)
TEST(Svd6, DefiningProperties)
{
    double full[36], rank5[36], rank3[36], diag[36] = {}, zero[36] = {};
    for (int i = 0; i < 36; ++i) full[i] = sin(1.0 + 7.3 * i) + (i % 7 == 0 ? 2 : 0);
    memcpy(rank5, full, sizeof full);
    memcpy(rank5 + 30, rank5 + 18, 6 * sizeof(double));   // column 5 = column 3
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)   // a sum of three outer products
            rank3[r + 6 * c] =
                sin(r + 1.0) * cos(c + 2.0) + r * (c - 2.5) + (r * r - 1.0) * cos(c * 0.7);
    const double d[6] = {0.5, 3, 3, 0, 1e-3, 2};
    for (int i = 0; i < 6; ++i) diag[i + 6 * i] = d[i];
    struct Case {
        const char *name;
        const double *A;
        int rank;
    } cases[] = {{"full", full, 6},
                 {"rank 5", rank5, 5},
                 {"rank 3", rank3, 3},
                 {"diagonal", diag, 5},
                 {"zero", zero, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double s[6], U[36], row[6][6];
        svd6(s, U, c.A);
        double scale = 1;
        for (int i = 0; i < 36; ++i) scale = fmax(scale, fabs(c.A[i]));
        for (int i = 0; i < 6; ++i) {
            if (i) {
                EXPECT_GE(s[i - 1], s[i]);
            }
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(i == j, vecNDot(U + 6 * i, U + 6 * j, 6), 1e-14) << i << " " << j;
            for (int k = 0; k < 6; ++k) row[i][k] = vecNDot(U + 6 * i, c.A + 6 * k, 6);
            EXPECT_NEAR(s[i], sqrt(vecNDot(row[i], row[i], 6)), 1e-13 * scale) << i;
        }
        for (int i = 0; i < 6; ++i)
            for (int j = i + 1; j < 6; ++j)
                EXPECT_NEAR(0, vecNDot(row[i], row[j], 6), 1e-13 * scale * scale) << i << j;
        for (int i = c.rank; i < 6; ++i) EXPECT_LT(s[i], 1e-13 * scale) << i;
        if (c.rank) {
            EXPECT_GT(s[c.rank - 1], 1e-4) << c.rank;
        }
    }
    double s[6], U[36];
    svd6(s, U, diag);
    const double sorted[6] = {3, 3, 2, 0.5, 1e-3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sorted[i], s[i]) << i;   // no rotation: exact
    // A may be U, and U may be left out.
    double A[36], t[6];
    memcpy(A, full, sizeof A);
    svd6(s, U, full);
    svd6(t, A, A);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(U[i], A[i]);
    svd6(t, nullptr, full);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i], t[i]);
}

// The lanes against svd6 alone, bit for bit (s and U), on every instruction set this processor
// has: random matrices, the exactly singular Jacobians of the arm's three singular configurations,
// zero and repeated columns, equal singular values, signed zeros, tiny and huge entries, a
// matrix of NaNs among good ones, a NaN and an infinity; batches of every count modulo the lanes.
TEST(Svd6, ManyAsOneByOne)
{
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto randomMatrix = [&](double scale) {
        std::vector<double> A(36);
        for (double &x : A) x = scale * unit(random);
        return A;
    };
    struct Case {
        const char *name;
        std::vector<double> A;   // matrices one after the other
    };
    std::vector<Case> cases;
    Case many = {"random", {}};
    for (int m = 0; m < 100000; ++m) {
        const std::vector<double> A = randomMatrix(pow(10.0, m % 7 - 3));
        many.A.insert(many.A.end(), A.begin(), A.end());
    }
    cases.push_back(many);
    for (int n = 1; n <= 9; ++n)
        cases.push_back(
            {"the first of the random ones", {many.A.begin(), many.A.begin() + 36 * n}});
    // kvo_pose --jog 0 60 -120 0 0 0, 0 0 0 0 60 0 and 0 10 -200 0 60 0 (docs/singularities.md):
    // the wrist, the elbow and the shoulder, each a rank-5 Jacobian.
    static Robot robot;   // its arrays live as long as the program
    static const int built = buildRobot(&robot);
    ASSERT_EQ(ROBOT_BUILT, built);
    const double poses[3][6] = {
        {0, 60, -120, 0, 0, 0}, {0, 0, 0, 0, 60, 0}, {0, 10, -200, 0, 60, 0}};
    Case singular = {"singular Jacobians", {}};
    for (const double *axe : poses) {
        double q[6], J[36];
        Frame F;
        for (int i = 0; i < 6; ++i) q[i] = axe[i] * DEG_TO_RAD;
        kinForward(&robot, q, &F, J);
        singular.A.insert(singular.A.end(), J, J + 36);
    }
    cases.push_back(singular);
    Case columns = {"zero and repeated columns, equal norms",
                    std::vector<double>(36)};   // zero first
    for (int c = 0; c < 6; ++c) {
        std::vector<double> A = randomMatrix(1), B = A;
        for (int r = 0; r < 6; ++r) {
            A[6 * c + r] = 0;
            B[6 * c + r] = B[6 * ((c + 2) % 6) + r];
        }
        columns.A.insert(columns.A.end(), A.begin(), A.end());
        columns.A.insert(columns.A.end(), B.begin(), B.end());
    }
    const double repeated[6] = {0.5, 3, 3, 0, 1e-3, 3};   // equal norms keep their order
    std::vector<double> D(36);
    for (int i = 0; i < 6; ++i) D[7 * i] = repeated[i];
    columns.A.insert(columns.A.end(), D.begin(), D.end());
    cases.push_back(columns);
    Case extremes = {"signed zeros, tiny and huge entries", {}};
    for (double scale : {1.0, 1e-300, 1e300, 1e-160, 1e160}) {
        std::vector<double> A = randomMatrix(scale), D(36, -0.0);
        for (int i = 0; i < 36; i += 5) A[i] = -0.0;
        for (int i = 0; i < 6; ++i) D[7 * i] = scale * (i + 1);
        extremes.A.insert(extremes.A.end(), A.begin(), A.end());
        extremes.A.insert(extremes.A.end(), D.begin(), D.end());
    }
    cases.push_back(extremes);
    Case nan = {"NaNs beside good matrices", {}};
    for (int m = 0; m < 7; ++m) {
        std::vector<double> A = randomMatrix(1);
        if (m == 1) A.assign(36, NAN);
        if (m == 5) A[17] = NAN;
        if (m == 6) A[9] = INFINITY;
        nan.A.insert(nan.A.end(), A.begin(), A.end());
    }
    cases.push_back(nan);

    const char *const simdNames[] = {"sse2", "avx2", "avx512"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.A.size() / 36;
        std::vector<double> s(6 * n), U(36 * n), got(6 * n), gotU(c.A);
        for (size_t m = 0; m < n; ++m) svd6(&s[6 * m], &U[36 * m], &c.A[36 * m]);
        for (int simd = SIMD_SSE2; simd <= simdBest(); ++simd) {
            SCOPED_TRACE(simdNames[simd]);
            svd6ManyOn(Simd(simd), got.data(), gotU.data(), gotU.data(),
                       ptrdiff_t(n));   // A as U
            for (size_t m = 0; m < n; ++m) {
                ASSERT_EQ(0, memcmp(&s[6 * m], &got[6 * m], 6 * sizeof(double))) << m;
                ASSERT_EQ(0, memcmp(&U[36 * m], &gotU[36 * m], 36 * sizeof(double))) << m;
            }
            got.assign(6 * n, kPoison);
            svd6ManyOn(Simd(simd), got.data(), nullptr, c.A.data(), ptrdiff_t(n));
            EXPECT_EQ(0, memcmp(s.data(), got.data(), 6 * n * sizeof(double)));
            gotU = c.A;
        }
    }
}

}   // namespace
