// SPDX-License-Identifier: MIT
// The four-lane kernel of the module's batches against kinForward: frames, Jacobians (flange and
// base axes), every joint's frame, positions, over a million random poses and a table of edge
// poses, for the built-in arm and for an arm with tilted and sliding joints; the SSE2 and AVX2
// kernels bit for bit alike; a pose the same alone and in any lane; the sine and cosine within
// one unit in the last place of libm's.
#include "batch/batch.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

const Frame kTool = {{0.01, 0.371, -0.02}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
// What the kernel may differ from kinForward by: a few units in the last place of the arm's
// largest values (reaches of 3 to 4), or of a value that a sliding joint makes larger.
const double kAgree = 4e-15;

struct Results {
    std::vector<double> F, T, Jf, Jb, frames, positions, m;
    explicit Results(size_t n)
        : F(16 * n), T(16 * n), Jf(36 * n), Jb(36 * n), frames(128 * n), positions(3 * n), m(n)
    {
    }
};

void putFrame(double *m, const Frame &f)
{
    const double *R = f.R.m;
    const double rows[16] = {R[0], R[3], R[6], f.p.x, R[1], R[4], R[7], f.p.y,
                             R[2], R[5], R[8], f.p.z, 0,    0,    0,    1};
    memcpy(m, rows, sizeof rows);
}

// What the module computed before the kernel, pose by pose through kinForward.
void reference(const Robot &robot, const double *q, size_t n, Results *r)
{
    double J[36];
    for (size_t i = 0; i < n; ++i) {
        Frame F, T, cut;
        kinForward(&robot, q + 6 * i, &F, J);
        frameCompose(&T, &F, &kTool);
        putFrame(&r->F[16 * i], F);
        putFrame(&r->T[16 * i], T);
        for (int row = 0; row < 6; ++row)
            for (int c = 0; c < 6; ++c) r->Jf[36 * i + 6 * row + c] = J[row + 6 * c];
        for (int c = 0; c < 6; ++c) {
            Vec3 l = {J[6 * c], J[6 * c + 1], J[6 * c + 2]},
                 w = {J[6 * c + 3], J[6 * c + 4], J[6 * c + 5]};
            matVec(&l, &F.R, &l);
            matVec(&w, &F.R, &w);
            const double base[6] = {l.x, l.y, l.z, w.x, w.y, w.z};
            for (int row = 0; row < 6; ++row) r->Jb[36 * i + 6 * row + c] = base[row];
        }
        Robot part = robot;
        for (int k = 1; k < 6; ++k) {
            part.nq = k;
            double Jk[36];
            kinForward(&part, q + 6 * i, &cut, Jk);
            putFrame(&r->frames[128 * i + 16 * (k - 1)], cut);
        }
        putFrame(&r->frames[128 * i + 80], F);
        putFrame(&r->frames[128 * i + 96], F);
        putFrame(&r->frames[128 * i + 112], T);
        r->positions[3 * i] = F.p.x, r->positions[3 * i + 1] = F.p.y;
        r->positions[3 * i + 2] = F.p.z;
    }
}

void kernel(Simd simd, const BatchArm &arm, const double *q, size_t n, Results *r)
{
    BatchOutput o;
    o.F = r->F.data();
    o.J = r->Jf.data();
    o.jacobian = BATCH_FLANGE_JACOBIAN;
    batchForwardOn(simd, &arm, q, ptrdiff_t(n), &o);
    BatchOutput t;   // the tool frame with the base Jacobian, every frame, the positions
    t.F = r->T.data();
    t.tool = &kTool;
    t.J = r->Jb.data();
    t.jacobian = BATCH_BASE_JACOBIAN;
    t.frames = r->frames.data();
    t.positions = r->positions.data();
    t.manipulability = r->m.data();
    batchForwardOn(simd, &arm, q, ptrdiff_t(n), &t);
}

double largestDifference(const std::vector<double> &a, const std::vector<double> &b, size_t *at)
{
    double worst = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const double d = fabs(a[k] - b[k]) / std::max(1.0, fabs(a[k]));
        if (!(d <= worst)) worst = d, *at = k;   // a NaN is the worst of all
    }
    return worst;
}

void expectAgree(const Robot &robot, const std::vector<double> &q, const char *what,
                 double agree = kAgree)
{
    const size_t n = q.size() / 6;
    BatchArm arm;
    ASSERT_EQ(batchArmBuild(&arm, &robot), BATCH_ARM_READY);
    Results want(n), got(n);
    reference(robot, q.data(), n, &want);
    kernel(simdBest(), arm, q.data(), n, &got);
    const std::vector<double> Results::*parts[] = {&Results::F,      &Results::T,
                                                   &Results::Jf,     &Results::Jb,
                                                   &Results::frames, &Results::positions};
    const char *names[] = {"F", "tool", "J flange", "J base", "frames", "positions"};
    for (int p = 0; p < 6; ++p) {
        size_t at = 0;
        const double d = largestDifference(want.*parts[p], got.*parts[p], &at);
        const size_t per = (want.*parts[p]).size() / n;
        EXPECT_LE(d, agree) << what << ", " << names[p] << " of pose " << at / per << " (q "
                            << q[6 * (at / per)] << " ...), value " << at % per;
    }
}

const Robot &builtIn()
{
    static Robot robot;
    static const int built = buildRobot(&robot);
    EXPECT_EQ(built, ROBOT_BUILT);
    return robot;
}

// Axes off the coordinate axes and one sliding joint: the kernel's general path.
Robot tilted()
{
    static int types[6] = {1, 1, 0, 1, 1, 1};
    static Vec3 dirs[6], origins[6] = {{0, 0, 0.5},   {0.1, 0, 0}, {0, 0.8, 0},
                                       {0, 0.2, 0.1}, {0, 0, 0},   {0.05, 0.1, 0}};
    const double tilt[6][3] = {{0.1, 0.2, 1}, {1, 0.3, 0}, {0, 1, 0.2},
                               {0.3, 1, 0.4}, {1, 0, 0},   {0.2, 0.2, 1}};
    for (int j = 0; j < 6; ++j) {
        const double n =
            sqrt(tilt[j][0] * tilt[j][0] + tilt[j][1] * tilt[j][1] + tilt[j][2] * tilt[j][2]);
        dirs[j] = Vec3{tilt[j][0] / n, tilt[j][1] / n, tilt[j][2] / n};
    }
    return Robot{6, types, dirs, origins};
}

std::vector<double> randomPoses(size_t n, double range, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> angle(-range, range);
    std::vector<double> q(6 * n);
    for (double &x : q) x = angle(gen);
    return q;
}

// Multiples of 90 and 45 degrees, -0, tiny values, many turns, values past the kernel's own
// reduction (which take libm's).
std::vector<double> edgePoses()
{
    const double pi = 3.141592653589793;
    const double values[] = {0.0,
                             -0.0,
                             pi / 2,
                             -pi / 2,
                             pi,
                             -pi,
                             pi / 4,
                             3 * pi / 4,
                             -3 * pi / 4,
                             2 * pi,
                             1e-300,
                             -5e-324,
                             1e-8,
                             100 * pi,
                             12345.678,
                             -98765.4321,
                             BATCH_ANGLE_LIMIT,
                             -BATCH_ANGLE_LIMIT,
                             nextafter(BATCH_ANGLE_LIMIT, 1e300),
                             1e6,
                             -3.5e7,
                             1e22,
                             1.7e308};
    std::vector<double> q;
    const size_t m = sizeof values / sizeof values[0];
    for (size_t i = 0; i < m; ++i)
        for (size_t k = 0; k < 6; ++k) q.push_back(values[(i + 5 * k) % m]);
    for (size_t i = 0; i < m; ++i) q.insert(q.end(), 6, values[i]);
    return q;
}

TEST(BatchKernel, AgreesWithKinForward)
{
    expectAgree(builtIn(), randomPoses(1000000, 3.141592653589793, 1), "random poses");
    expectAgree(builtIn(), randomPoses(20000, 300.0, 2), "many turns");
    expectAgree(builtIn(), edgePoses(), "edge poses");
    // The general path's rotations take a few more roundings. Its sliding joint is kept to lengths
    // an arm has: the Jacobian is formed in base axes, where the differences of positions far
    // out lose their digits.
    const Robot other = tilted();
    expectAgree(other, randomPoses(100000, 3.141592653589793, 3), "tilted arm", 1e-14);
    std::vector<double> edges = edgePoses();
    for (size_t i = 2; i < edges.size(); i += 6) edges[i] = std::max(-5.0, std::min(5.0, edges[i]));
    expectAgree(other, edges, "tilted arm, edge poses", 1e-14);
}

TEST(BatchKernel, EveryInstructionSetAndLaneGivesTheSameBits)
{
    BatchArm arm;
    ASSERT_EQ(batchArmBuild(&arm, &builtIn()), BATCH_ARM_READY);
    std::vector<double> q = randomPoses(100003, 3.141592653589793, 4), edges = edgePoses();
    q.insert(q.end(), edges.begin(), edges.end());
    const size_t n = q.size() / 6;
    Results sse2(n);
    kernel(SIMD_SSE2, arm, q.data(), n, &sse2);
    const auto expectSame = [&](const Results &r, const char *what) {
        EXPECT_EQ(memcmp(sse2.F.data(), r.F.data(), 8 * sse2.F.size()), 0) << what;
        EXPECT_EQ(memcmp(sse2.T.data(), r.T.data(), 8 * sse2.T.size()), 0) << what;
        EXPECT_EQ(memcmp(sse2.Jf.data(), r.Jf.data(), 8 * sse2.Jf.size()), 0) << what;
        EXPECT_EQ(memcmp(sse2.Jb.data(), r.Jb.data(), 8 * sse2.Jb.size()), 0) << what;
        EXPECT_EQ(memcmp(sse2.frames.data(), r.frames.data(), 8 * sse2.frames.size()), 0) << what;
        EXPECT_EQ(memcmp(sse2.m.data(), r.m.data(), 8 * sse2.m.size()), 0) << what;
    };
    for (Simd simd : {SIMD_AVX2, SIMD_AVX512}) {
        if (simdBest() < simd) {
            GTEST_LOG_(INFO) << "this processor has no " << simdName(simd)
                             << ": that kernel is not checked";
            continue;
        }
        Results r(n);
        kernel(simd, arm, q.data(), n, &r);
        expectSame(r, simdName(simd));
    }
    // Each edge pose alone, then at each lane of a block of copies of another pose.
    const size_t first = n - edges.size() / 6;
    for (size_t i = first; i < n; ++i) {
        for (int lane = 0; lane < 8; ++lane) {   // the widest kernel's eight lanes
            std::vector<double> block(q.begin(), q.begin() + 48);
            std::copy(q.begin() + 6 * i, q.begin() + 6 * i + 6, block.begin() + 6 * lane);
            Results one(8);
            kernel(simdBest(), arm, block.data(), size_t(lane + 1), &one);
            EXPECT_EQ(memcmp(&one.Jf[36 * lane], &sse2.Jf[36 * i], 36 * 8), 0) << i;
            EXPECT_EQ(memcmp(&one.frames[128 * lane], &sse2.frames[128 * i], 128 * 8), 0) << i;
        }
    }
}

int64_t ulps(double a, double b)
{
    int64_t x, y;
    memcpy(&x, &a, 8);
    memcpy(&y, &b, 8);
    if (x < 0) x = INT64_MIN - x;
    if (y < 0) y = INT64_MIN - y;
    return x > y ? x - y : y - x;
}

TEST(BatchKernel, SineAndCosineWithinOneUnitOfLibm)
{
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> near(-7.0, 7.0),
        far(-BATCH_ANGLE_LIMIT, BATCH_ANGLE_LIMIT);
    int64_t worst = 0;
    double s, c;
    for (int i = 0; i < 2000000; ++i) {
        const double x = i % 2 ? near(gen) : far(gen);
        batchSinCos(x, &s, &c);
        // Near a zero of either the absolute error is what counts: a tenth of the value's scale.
        if (fabs(sin(x)) > 1e-3) worst = std::max(worst, ulps(s, sin(x)));
        if (fabs(cos(x)) > 1e-3) worst = std::max(worst, ulps(c, cos(x)));
        EXPECT_LE(fabs(s - sin(x)), 2.3e-16) << x;
        EXPECT_LE(fabs(c - cos(x)), 2.3e-16) << x;
    }
    EXPECT_LE(worst, 1);
    batchSinCos(-0.0, &s, &c);
    EXPECT_TRUE(s == 0 && signbit(s)) << "sin(-0) is -0";
    EXPECT_EQ(c, 1.0);
    batchSinCos(1e300, &s, &c);
    EXPECT_EQ(s, sin(1e300));
    batchSinCos(NAN, &s, &c);
    EXPECT_TRUE(isnan(s) && isnan(c));
}

// |det| of an n x n matrix (row by row) by elimination with partial pivoting in long double.
long double absDet(long double *a, int n)
{
    long double det = 1;
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int r = k + 1; r < n; ++r)
            if (fabsl(a[n * r + k]) > fabsl(a[n * p + k])) p = r;
        for (int c = 0; c < n; ++c) std::swap(a[n * k + c], a[n * p + c]);
        det *= a[n * k + k];
        if (a[n * k + k] == 0) return 0;
        for (int r = k + 1; r < n; ++r) {
            const long double f = a[n * r + k] / a[n * k + k];
            for (int c = k; c < n; ++c) a[n * r + c] -= f * a[n * k + c];
        }
    }
    return fabsl(det);
}

// Yoshikawa's manipulability of every row and of the linear rows against kinForward's Jacobian
// (|det J|, and the root of det(L L^T)), on the built-in arm (whose wrist meets at the flange: a
// product of two 3 x 3 determinants) and on the tilted one (elimination, and Cauchy-Binet).
TEST(BatchKernel, ManipulabilityIsTheJacobiansDeterminant)
{
    for (int which = 0; which < 2; ++which) {
        const Robot robot = which ? tilted() : builtIn();
        BatchArm arm;
        ASSERT_EQ(batchArmBuild(&arm, &robot), BATCH_ARM_READY);
        EXPECT_EQ(arm.wristAtFlange, which == 0);
        std::vector<double> q = randomPoses(20000, 3.141592653589793, 6);
        const double singular[] = {
            0,   0, 0,  0, 0, 0, 0.3, 1.0471975511965976, -2.0943951023931953,
            0.5, 0, 0.7};   // stretched out; the wrist's axes 4 and 6 in line
        q.insert(q.end(), singular, singular + 12);
        const size_t n = q.size() / 6;
        std::vector<double> all(n), linear(n);
        BatchOutput o;
        o.manipulability = all.data();
        batchForward(&arm, q.data(), ptrdiff_t(n), &o);
        o.manipulability = linear.data();
        o.rows = BATCH_LINEAR_ROWS;
        batchForward(&arm, q.data(), ptrdiff_t(n), &o);
        double worstAll = 0, worstLinear = 0;
        for (size_t i = 0; i < n; ++i) {
            double J[36];
            Frame F;
            kinForward(&robot, &q[6 * i], &F, J);   // columns of 6, flange axes
            long double a[36], g[9];
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 6; ++c) a[6 * r + c] = J[r + 6 * c];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    g[3 * r + c] = 0;
                    for (int k = 0; k < 6; ++k) g[3 * r + c] += a[6 * r + k] * a[6 * c + k];
                }
            const long double wantAll = absDet(a, 6), wantLinear = sqrtl(absDet(g, 3));
            worstAll =
                std::max(worstAll, double(fabsl(all[i] - wantAll) / std::max(1.0L, wantAll)));
            worstLinear = std::max(worstLinear, double(fabsl(linear[i] - wantLinear)));
        }
        EXPECT_LE(worstAll, 1e-14) << "arm " << which;
        EXPECT_LE(worstLinear, 1e-9) << "arm " << which << " (the reference's Gram loses digits)";
        if (which == 0) {   // the built-in arm stretched out: exactly singular, exactly 0
            EXPECT_EQ(all[n - 2], 0.0);
            EXPECT_FALSE(signbit(all[n - 2]));
            EXPECT_EQ(linear[n - 2], 0.0);
        }
    }
}

TEST(BatchKernel, RefusesAnArmOfAnotherSize)
{
    Robot five = builtIn();
    five.nq = 5;
    BatchArm arm;
    EXPECT_EQ(batchArmBuild(&arm, &five), BATCH_ARM_NOT_SIX_JOINTS);
}

}   // namespace
