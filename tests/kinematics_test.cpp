// SPDX-License-Identifier: MIT
// Kinematics: the built-in description, kinForward and its Jacobian, kinInverse, cartJog, and the
// limits of kinInverse and solvmat (results with their texts; a forked child shows that the
// process goes on and nothing is printed).
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>

#include "tests/nomemory.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

const double kPoison = -777.25;   // written into storage a routine must not touch
const double kStartDeg[7] = {0, 60, -120, 0, 60, 0, 40};
const Frame kTool = {{0, 0.371, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};

const Robot &arm()
{
    static Robot robot;
    static bool built = false;
    if (!built) buildRobot(&robot), built = true;
    return robot;
}

void startPose(double q[6])
{
    for (int k = 0; k < 6; ++k) q[k] = kStartDeg[k] * DEG_TO_RAD;
}

// A test description in fixed storage; robot points into it.
struct Joint {
    int type;
    Vec3 origin, dir;
};
struct Description {
    int type[12];
    Vec3 origin[12], dir[12];
    Robot robot;
};

void describe(Description *d, int nq, const Joint *joints)
{
    for (int i = 0; i < nq; ++i) {
        d->type[i] = joints[i].type;
        d->origin[i] = joints[i].origin;
        d->dir[i] = joints[i].dir;
    }
    d->robot = Robot{nq, d->type, d->dir, d->origin};
}

// The built-in arm followed by `extra` further joints (nq = 6 + extra).
void extendArm(Description *d, int extra, const Joint *more)
{
    Joint all[12];
    for (int i = 0; i < 6; ++i)
        all[i] = Joint{arm().jointType[i], arm().axisOrigin[i], arm().axisDir[i]};
    for (int i = 0; i < extra; ++i) all[6 + i] = more[i];
    describe(d, 6 + extra, all);
}

// Seven joints: the built-in arm with one more revolute joint about the flange's z axis.
const Robot &arm7()
{
    static Description d;
    static bool built = false;
    if (!built) {
        const Joint seventh = {1, {0, 0.3, 0}, {0, 0, 1}};
        extendArm(&d, 1, &seventh);
        built = true;
    }
    return d.robot;
}

// Revolute, sliding, revolute, sliding: every kind of column, none of the built-in rows.
const Robot &slider()
{
    static Description d;
    static bool built = false;
    if (!built) {
        const Joint joints[] = {
            {1, {0, 0, 1}, {0, 0, 1}},
            {0, {0.5, 0, 0}, {0.6, 0.8, 0}},
            {1, {0, 0, 0.3}, {1, 0, 0}},
            {0, {0, 0.2, 0}, {0, 0, 1}},
        };
        describe(&d, 4, joints);
        built = true;
    }
    return d.robot;
}

double dist(const Vec3 &a, const Vec3 &b)
{
    Vec3 d;
    return vecNorm(vecSub(&d, &a, &b));
}

// |u sin(theta)| of the rotation that takes A to B, in A's axes: the solver's own measure.
double turnBetween(const Mat3 &A, const Mat3 &B)
{
    Mat3 M;
    matTransMul(&M, &A, &B);
    Vec3 eo = {0.5 * (M.m[5] - M.m[7]), 0.5 * (M.m[6] - M.m[2]), 0.5 * (M.m[1] - M.m[3])};
    return vecNorm(&eo);
}

void expectMatNear(const Mat3 &want, const Mat3 &got, double tol)
{
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(want.m[i], got.m[i], tol) << "element " << i;
}

// ---------------------------------------------------------------------------------------------
// Robot description

TEST(RobotDesc, BuiltInRows)
{
    const Robot &r = arm();
    ASSERT_EQ(6, r.nq);
    const Vec3 origin[6] = {{0, 0, 1.5}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    const Vec3 dir[6] = {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "joint " << i + 1);
        EXPECT_EQ(1, r.jointType[i]);
        EXPECT_EQ(origin[i].x, r.axisOrigin[i].x);
        EXPECT_EQ(origin[i].y, r.axisOrigin[i].y);
        EXPECT_EQ(origin[i].z, r.axisOrigin[i].z);
        EXPECT_NEAR(dir[i].x, r.axisDir[i].x, 1e-15);
        EXPECT_NEAR(dir[i].y, r.axisDir[i].y, 1e-15);
        EXPECT_NEAR(dir[i].z, r.axisDir[i].z, 1e-15);
        EXPECT_NEAR(1.0, vecNorm(&r.axisDir[i]), 1e-15);
        // cos of the double nearest 90 degrees is not 0: axes 1, 4 and 6 keep it in x.
        if (i == 0 || i == 3 || i == 5) {
            EXPECT_GT(r.axisDir[i].x, 6.0e-17);
            EXPECT_LT(r.axisDir[i].x, 6.2e-17);
        } else {
            EXPECT_EQ(dir[i].x, r.axisDir[i].x);
        }
        EXPECT_EQ(dir[i].y, r.axisDir[i].y);   // every other nominal 0 or 1 is exact
        EXPECT_EQ(dir[i].z, r.axisDir[i].z);
    }
    // The drawing dimensions taken from the description.
    EXPECT_EQ(1.5, vecNorm(&r.axisOrigin[0]));
    EXPECT_EQ(1.0, vecNorm(&r.axisOrigin[2]));
}

// buildRobot's results and their texts; without memory it keeps nothing, prints nothing and
// comes back (a child under an address-space limit shows it).
TEST(RobotDesc, ResultsAndTexts)
{
    Robot r;
    EXPECT_EQ(ROBOT_BUILT, buildRobot(&r));
    EXPECT_EQ(6, r.nq);
    free(r.jointType);   // this test's own copy: the process keeps arm()'s
    free(r.axisDir);
    free(r.axisOrigin);
    EXPECT_EQ(std::string("description du robot construite"), robotText(ROBOT_BUILT));
    EXPECT_EQ(std::string("M\xE9moire insuffisante pour la description du robot !\n"),
              robotText(ROBOT_NO_MEMORY));
    EXPECT_EQ(std::string("r\xE9sultat inconnu"), robotText(7));
}

void buildWithoutMemory()
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);   // anything printed reaches what the death test reads
    if (!exhaustMemory()) _exit(2);
    Robot r = {6, (int *)&r, nullptr, nullptr};
    const int built = buildRobot(&r);
    const bool empty = r.nq == 0 && !r.jointType && !r.axisDir && !r.axisOrigin;
    fflush(stdout);
    _exit(built == ROBOT_NO_MEMORY && empty ? 3 : 4);
}

TEST(RobotDescDeathTest, NoMemoryIsAResult)
{
#ifdef NOMEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator ends the process instead of returning null";
#endif
    EXPECT_EXIT(buildWithoutMemory(), testing::ExitedWithCode(3),
                testing::Matcher<const std::string &>(std::string()));
}

// ---------------------------------------------------------------------------------------------
// Forward kinematics

struct ForwardCase {
    const char *name;
    double qDeg[6];
    Vec3 p;
    double RzDeg;   // the flange rotation is Rz of this
    double tolJ;    // < 0: the Jacobian is not checked here
    double J[36];
};
const double kS3 = sqrt(3.0) / 2;
// clang-format off
const ForwardCase kForward[] = {
    {"all zero: stretched along +y", {0, 0, 0, 0, 0, 0},      {0, 2, 1.5},  0,  1e-15, {-2, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"start pose",                   {0, 60, -120, 0, 60, 0}, {0, 1, 1.5},  0,  1e-7,  {-1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, kS3, 0.5, 1, 0, 0, 0, 0, 0, 0, 0.5, -kS3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
    // In flange axes the Jacobian does not see a turn of the whole arm about the base axis.
    {"joint 1 by +90 degrees",       {90, 0, 0, 0, 0, 0},     {-2, 0, 1.5}, 90, 1e-15, {-2, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
};
// clang-format on

TEST(KinForward, KnownPoses)
{
    for (const ForwardCase &c : kForward) {
        SCOPED_TRACE(c.name);
        double q[6], J[38];
        for (int k = 0; k < 6; ++k) q[k] = c.qDeg[k] * DEG_TO_RAD;
        for (double &v : J) v = kPoison;
        Frame F;
        kinForward(&arm(), q, &F, J + 1);
        EXPECT_NEAR(c.p.x, F.p.x, 1e-15);
        EXPECT_NEAR(c.p.y, F.p.y, 1e-15);
        EXPECT_NEAR(c.p.z, F.p.z, 1e-15);
        Mat3 R;
        expectMatNear(*matRotZ(&R, c.RzDeg * DEG_TO_RAD), F.R, 1e-15);
        EXPECT_EQ(kPoison, J[0]);
        EXPECT_EQ(kPoison, J[37]);
        for (int i = 0; i < 36; ++i)
            EXPECT_NEAR(c.J[i], J[1 + i], c.tolJ) << "column " << i / 6 + 1 << " place " << i % 6;
    }
}

TEST(KinForward, SlidingJoint)
{
    const Robot &r = slider();
    const double q[4] = {0.4, 0.25, -0.6, 0.1};
    const double d = 0.3;
    Frame F, Fd;
    double J[24];
    kinForward(&r, q, &F, J);
    for (int k : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "sliding joint " << k);
        double qd[4], Jd[24];
        memcpy(qd, q, sizeof qd);
        qd[k] += d;
        kinForward(&r, qd, &Fd, Jd);
        // The frames beyond it shift by d along its axis, which the joints before it turned.
        Mat3 before;
        matIdentity(&before);
        for (int i = 0; i < k; ++i) {
            Mat3 T;
            if (r.jointType[i]) matMul(&before, &before, matRotAxis(&T, q[i], &r.axisDir[i]));
        }
        Vec3 along, moved;
        matVec(&along, &before, &r.axisDir[k]);
        vecAddScaled(&moved, &F.p, d, &along);
        EXPECT_NEAR(0, dist(moved, Fd.p), 1e-15);
        expectMatNear(F.R, Fd.R, 0);
        // Its column: that direction in flange axes, then no turn at all.
        Vec3 inFlange;
        matTransVec(&inFlange, &F.R, &along);
        EXPECT_NEAR(inFlange.x, J[6 * k], 1e-15);
        EXPECT_NEAR(inFlange.y, J[6 * k + 1], 1e-15);
        EXPECT_NEAR(inFlange.z, J[6 * k + 2], 1e-15);
        for (int i = 3; i < 6; ++i) EXPECT_EQ(0.0, J[6 * k + i]);
    }
}

TEST(KinForward, NoJointsIsIdentityAndLeavesJ)
{
    const Robot none = {0, nullptr, nullptr, nullptr};
    Frame F = {{kPoison, kPoison, kPoison}, {{kPoison}}};
    double J[6];
    for (double &v : J) v = kPoison;
    kinForward(&none, nullptr, &F, J);
    EXPECT_EQ(0, F.p.x);
    EXPECT_EQ(0, F.p.y);
    EXPECT_EQ(0, F.p.z);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(i % 4 == 0 ? 1.0 : 0.0, F.R.m[i]);
    for (double v : J) EXPECT_EQ(kPoison, v);
}

// Column k against central differences of kinForward: R * places 0-2 is dp/dq_k in base axes, and
// places 3-5 are the angular velocity in flange axes, the axial vector of R^T dR/dq_k.
struct DiffCase {
    const char *name;
    const Robot &(*robot)();
    double q[7];
};
const DiffCase kDiff[] = {
    {"all zero (singular)", arm, {0, 0, 0, 0, 0, 0}},
    {"start pose", arm, {0, 60 * DEG_TO_RAD, -120 * DEG_TO_RAD, 0, 60 * DEG_TO_RAD, 0}},
    {"wrist singular (joint 5 at 0)", arm, {0.3, 0.5, -1.0, 0.7, 0, -0.4}},
    {"elbow stretched (joint 3 at 0)", arm, {-0.8, 0.9, 0, 1.1, -0.6, 2.2}},
    {"general", arm, {0.1, -0.4, 0.9, -1.2, 0.8, 2.0}},
    {"large angles", arm, {3.0, -2.5, 2.9, -3.1, 2.0, -2.8}},
    {"sliding joints", slider, {0.4, 0.25, -0.6, 0.1}},
    {"seven joints", arm7, {0.2, 0.7, -1.4, 0.3, 0.9, -0.5, 0.6}},
};

TEST(KinForward, JacobianMatchesCentralDifferences)
{
    const double h = 1e-6;
    for (const DiffCase &c : kDiff) {
        SCOPED_TRACE(c.name);
        const Robot &r = c.robot();
        double J[6 * NQMAX], Jx[6 * NQMAX];
        Frame F;
        kinForward(&r, c.q, &F, J);
        for (int k = 0; k < r.nq; ++k) {
            SCOPED_TRACE(testing::Message() << "column " << k + 1);
            double qp[NQMAX], qm[NQMAX];
            memcpy(qp, c.q, sizeof c.q);
            memcpy(qm, c.q, sizeof c.q);
            qp[k] += h;
            qm[k] -= h;
            Frame Fp, Fm;
            kinForward(&r, qp, &Fp, Jx);
            kinForward(&r, qm, &Fm, Jx);
            Vec3 dp, lin;
            vecScale(&dp, 0.5 / h, vecSub(&dp, &Fp.p, &Fm.p));
            Vec3 place = {J[6 * k], J[6 * k + 1], J[6 * k + 2]};
            matVec(&lin, &F.R, &place);
            EXPECT_NEAR(dp.x, lin.x, 1e-8);
            EXPECT_NEAR(dp.y, lin.y, 1e-8);
            EXPECT_NEAR(dp.z, lin.z, 1e-8);
            Mat3 dR, W;
            for (int i = 0; i < 9; ++i) dR.m[i] = (Fp.R.m[i] - Fm.R.m[i]) * (0.5 / h);
            matTransMul(&W, &F.R, &dR);   // skew: W(2,1), W(0,2), W(1,0) is the angular velocity
            EXPECT_NEAR(0.5 * (W.m[5] - W.m[7]), J[6 * k + 3], 1e-8);
            EXPECT_NEAR(0.5 * (W.m[6] - W.m[2]), J[6 * k + 4], 1e-8);
            EXPECT_NEAR(0.5 * (W.m[1] - W.m[3]), J[6 * k + 5], 1e-8);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Inverse kinematics. The jog's arguments unless a test says otherwise.

struct Limits {
    int maxIter;
    double tolOri, tolPos, maxOri, maxPos, dqMax[NQMAX];
};
Limits jogLimits()
{
    Limits l = {1000, 0.0005, 0.0005, 0.2, 0.2, {}};
    vecNFill(l.dqMax, 0.2, NQMAX);
    return l;
}
int solve(const Robot &r, const Frame &target, double *q, const Limits &l)
{
    return kinInverse(&r, &target, q, l.maxIter, l.tolOri, l.tolPos, l.maxOri, l.maxPos, l.dqMax);
}
Frame flangeAt(const Robot &r, const double *q, double *J = nullptr)
{
    double scratch[6 * NQMAX];
    Frame F;
    kinForward(&r, q, &F, J ? J : scratch);
    return F;
}
Frame shifted(const Frame &F, double dx, double dy, double dz)
{
    Frame G = F;
    G.p.x += dx, G.p.y += dy, G.p.z += dz;
    return G;
}

TEST(KinInverse, TargetIsCurrentFrame)
{
    const DiffCase *rows[] = {&kDiff[0], &kDiff[1], &kDiff[2], &kDiff[4], &kDiff[7]};
    for (const DiffCase *c : rows) {
        SCOPED_TRACE(c->name);
        const Robot &r = c->robot();
        double q[NQMAX];
        memcpy(q, c->q, sizeof c->q);
        EXPECT_EQ(0, solve(r, flangeAt(r, q), q, jogLimits()));
        EXPECT_EQ(0, memcmp(q, c->q, sizeof c->q));
    }
}

TEST(KinInverse, StartPoseShiftedAlongX)
{
    double q0[6], q[6];
    startPose(q0);
    memcpy(q, q0, sizeof q);
    const Frame target = shifted(flangeAt(arm(), q0), 0.025, 0, 0);
    EXPECT_EQ(1, solve(arm(), target, q, jogLimits()));
    const double want[6] = {-1.4324, 0, 0, -1.6540, 0, 0.8270};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(want[k], (q[k] - q0[k]) * RAD_TO_DEG, 0.01) << "joint " << k + 1;
    const Frame F = flangeAt(arm(), q);
    EXPECT_LT(dist(target.p, F.p), 0.0005);
    EXPECT_LT(turnBetween(F.R, target.R), 0.0005);
}

TEST(KinInverse, PassBudget)
{
    // Every budget applies the same single correction to reach the shifted target; with no budget
    // at all that correction is applied and not tested.
    double q0[6], qRef[6];
    startPose(q0);
    const Frame target = shifted(flangeAt(arm(), q0), 0.025, 0, 0);
    memcpy(qRef, q0, sizeof qRef);
    ASSERT_EQ(1, solve(arm(), target, qRef, jogLimits()));
    struct Row {
        int maxIter, result;
    };
    const Row rows[] = {{0, -2}, {1, 1}, {2, 1}, {1000, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "maxIter " << row.maxIter);
        Limits l = jogLimits();
        l.maxIter = row.maxIter;
        double q[6];
        memcpy(q, q0, sizeof q);
        EXPECT_EQ(row.result, solve(arm(), target, q, l));
        EXPECT_EQ(0, memcmp(q, qRef, sizeof q));
    }
    // Already there: 0 even with no budget.
    Limits l = jogLimits();
    l.maxIter = 0;
    double q[6];
    memcpy(q, q0, sizeof q);
    EXPECT_EQ(0, solve(arm(), flangeAt(arm(), q0), q, l));
    EXPECT_EQ(0, memcmp(q, q0, sizeof q));
}

TEST(KinInverse, OutOfReachSpendsExactlyTheBudget)
{
    double q0[6];
    startPose(q0);
    Frame target = flangeAt(arm(), q0);
    target.p = Vec3{0, 3, 1.5};
    // A call with maxIter = 0 applies exactly one correction, so maxIter + 1 single-pass calls
    // must land on the same bits as one call with that budget, and one call fewer must not.
    Limits one = jogLimits();
    one.maxIter = 0;
    for (int maxIter : {3, 1000}) {
        SCOPED_TRACE(testing::Message() << "maxIter " << maxIter);
        Limits l = jogLimits();
        l.maxIter = maxIter;
        double q[6], steps[6], fewer[6];
        memcpy(q, q0, sizeof q);
        memcpy(steps, q0, sizeof steps);
        EXPECT_EQ(KIN_NO_CONVERGENCE, solve(arm(), target, q, l));
        for (int i = 0; i < maxIter + 1; ++i) {
            if (i == maxIter) memcpy(fewer, steps, sizeof fewer);
            ASSERT_EQ(KIN_NO_CONVERGENCE, solve(arm(), target, steps, one));
        }
        EXPECT_EQ(0, memcmp(q, steps, sizeof q));
        EXPECT_NE(0, memcmp(q, fewer, sizeof q));
        if (maxIter == 1000) {
            // The arm ends close to stretched towards the target.
            EXPECT_LT(fabs(q[2]) * RAD_TO_DEG, 10.0);
            const Vec3 shoulder = {0, 0, 1.5};
            EXPECT_GT(dist(flangeAt(arm(), q).p, shoulder), 1.99);
        }
    }
}

TEST(KinInverse, SingularAtAllZeroPose)
{
    // Row 2 of the Jacobian is zero there: whatever the target, the first system is singular.
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    const Frame F = flangeAt(arm(), zero);
    Frame turned = F;
    Mat3 Rz;
    matMul(&turned.R, &F.R, matRotZ(&Rz, 0.01));
    const Frame targets[] = {shifted(F, 0.025, 0, 0), shifted(F, 0, -0.025, 0),
                             shifted(F, 0, 0, 0.025), turned, shifted(F, 0.0005, 0, 0)};
    for (const Frame &t : targets) {
        double q[6] = {0, 0, 0, 0, 0, 0};
        EXPECT_EQ(KIN_SINGULAR, solve(arm(), t, q, jogLimits()));
        EXPECT_EQ(0, memcmp(q, zero, sizeof q));
    }
}

TEST(KinInverse, ExactHalfTurnTakesTheXAxis)
{
    // At the start pose the flange rotation is an x rotation with exact zeros, so for the target
    // Rc * diag(-1, 1, -1) the remaining rotation M comes out exactly symmetric: eo = 0.
    double q0[6], J[36];
    startPose(q0);
    const Frame Fc = flangeAt(arm(), q0, J);
    Frame target = Fc;
    const Mat3 D = {{-1, 0, 0, 0, 1, 0, 0, 0, -1}};
    matMul(&target.R, &Fc.R, &D);
    Mat3 M;
    matTransMul(&M, &Fc.R, &target.R);
    ASSERT_EQ(M.m[5], M.m[7]);
    ASSERT_EQ(M.m[6], M.m[2]);
    ASSERT_EQ(M.m[1], M.m[3]);
    ASSERT_LT(M.m[0] + M.m[4] + M.m[8], 1.0);
    // The first correction solves J dq = (0, 0, 0, 0.2, 0, 0): the unit x axis, capped to 0.2.
    double e[6] = {0, 0, 0, 0.2, 0, 0}, dq[6];
    ASSERT_EQ(1, solvmat(dq, J, e, 6, 1, 0));
    double m = 0;
    for (double v : dq) m = fmax(m, fabs(v) / 0.2);
    Limits l = jogLimits();
    l.maxIter = 0;
    double q[6];
    memcpy(q, q0, sizeof q);
    EXPECT_EQ(KIN_NO_CONVERGENCE, solve(arm(), target, q, l));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(dq[k] / (m > 1 ? m : 1), q[k] - q0[k], 1e-15) << "joint " << k + 1;
}

// Edges of the strict comparisons. The solver's own errors are recomputed here with the same
// operations, so a tolerance or a cap can be set to exactly that value. A cap exactly at the
// error must change nothing; one ulp below it must scale.
enum Edge { POS_TOL, ORI_TOL, POS_CAP, ORI_CAP, JOINT_CAP };
struct StrictCase {
    const char *name;
    Edge edge;
    int atEdge, nudged;   // results with the limit exactly at the error and one ulp beyond
};
const StrictCase kStrict[] = {
    {"position error exactly at tolerance is not converged", POS_TOL, -2, 0},
    {"orientation error exactly at tolerance is not converged", ORI_TOL, -2, 0},
    {"position error exactly at the cap is not scaled", POS_CAP, -2, -2},
    {"orientation error exactly at the cap is not scaled", ORI_CAP, -2, -2},
    {"largest joint ratio exactly 1 is applied unscaled", JOINT_CAP, -2, -2},
};

TEST(KinInverse, StrictComparisons)
{
    double q0[6], J[36];
    startPose(q0);
    const Frame Fc = flangeAt(arm(), q0, J);
    const Frame moved = shifted(Fc, 0.01, -0.02, 0.005);
    Frame turned = Fc;
    Mat3 rot;
    matMul(&turned.R, &Fc.R, matRotZ(&rot, 0.01));
    // Pass 0 as the solver sees it. For `moved` M = Rc^T Rc is exactly symmetric (eo = 0), and
    // for `turned` the positions are equal (ep = 0).
    Vec3 ep;
    matTransVec(&ep, &moved.R, vecSub(&ep, &moved.p, &Fc.p));
    const double errPos = vecNorm(&ep), errOri = turnBetween(Fc.R, turned.R);
    double e[6] = {ep.x, ep.y, ep.z, 0, 0, 0}, dq[6];
    ASSERT_EQ(1, solvmat(dq, J, e, 6, 1, 0));
    const int kMax = vecNArgMaxAbs(dq, 6);
    const double below = 1 - 1e-9;   // a cap this much under the error must scale it

    for (const StrictCase &c : kStrict) {
        SCOPED_TRACE(c.name);
        const Frame &target = (c.edge == ORI_TOL || c.edge == ORI_CAP) ? turned : moved;
        Limits free = jogLimits();   // one pass, no cap in the way
        free.maxIter = 0;
        free.maxOri = free.maxPos = 1e9;
        vecNFill(free.dqMax, 1e9, 6);
        double qFree[6];
        memcpy(qFree, q0, sizeof qFree);
        ASSERT_EQ(KIN_NO_CONVERGENCE, solve(arm(), target, qFree, free));
        for (bool nudge : {false, true}) {
            SCOPED_TRACE(nudge ? "nudged" : "at the edge");
            Limits l = free;
            switch (c.edge) {
            case POS_TOL:
                l.tolPos = nudge ? nextafter(errPos, INFINITY) : errPos;
                break;
            case ORI_TOL:
                l.tolOri = nudge ? nextafter(errOri, INFINITY) : errOri;
                break;
            case POS_CAP:
                l.maxPos = nudge ? errPos * below : errPos;
                break;
            case ORI_CAP:
                l.maxOri = nudge ? errOri * below : errOri;
                break;
            case JOINT_CAP:
                l.dqMax[kMax] = fabs(dq[kMax]) * (nudge ? below : 1);
                break;
            }
            double q[6];
            memcpy(q, q0, sizeof q);
            EXPECT_EQ(nudge ? c.nudged : c.atEdge, solve(arm(), target, q, l));
            const bool converged = nudge && c.nudged == 0;
            const bool scaled = nudge && c.nudged != 0;
            if (converged) {
                EXPECT_EQ(0, memcmp(q, q0, sizeof q)) << "converged, yet q moved";
            } else if (!scaled) {
                EXPECT_EQ(0, memcmp(q, qFree, sizeof q)) << "not the free correction";
            } else {
                EXPECT_NE(0, memcmp(q, qFree, sizeof q)) << "the cap changed nothing";
                if (c.edge == JOINT_CAP) {
                    EXPECT_NEAR(l.dqMax[kMax], fabs(q[kMax] - q0[kMax]), 1e-15);
                }
            }
        }
    }
}

// The first correction from a pose (a budget of no pass beyond the first). The joint changes dq
// are fixed numbers, taken once from the solver and held by what they must satisfy, from the
// geometry alone: J dq (flange axes) is the capped error. Its linear part has the length of the
// shift, at most 0.2; its angular part is sin(angle) * axis, or the unit axis beyond a quarter
// turn, at most 0.2 long. A joint cap scales both parts by one factor and brings the largest
// |dq| to dqMax. J is kinForward's, which the KDL tests hold against an independent chain.
struct FirstCase {
    const char *name;
    double qDeg[6];
    Vec3 shift;     // target position = flange position + shift (base axes)
    Vec3 axis;      // target rotation = flange rotation * turn about this unit axis ...
    double angle;   // ... by this angle (flange axes)
    double dqMax;
    int jointCapped;   // 1 when dqMax shrinks the correction
    double dq[6];      // radians
};
// clang-format off
const FirstCase kFirst[] = {
    {"shift and turn at the start pose",       {0, 60, -120, 0, 60, 0},     {0.01, 0.02, -0.01}, {0.6, 0, 0.8},      0.1, 0.2,  0, {-0.0115413813175, -0.0218384105418, 0.0213647491074, -0.105548999181, 0.0603737114225, 0.0527744995906}},
    {"shift and turn at a turned pose",        {20, 45, -95, 30, 50, -25}, {0.01, 0.02, -0.01}, {0.6, 0, 0.8},      0.1, 0.2,  0, {-0.0128333194342, -0.0170769357792, 0.0188267062996, -0.142627837033, 0.0148948466594, 0.0901625963644}},
    {"position error above its cap",           {20, 45, -95, 30, 50, -25}, {0.15, -0.2, 0.1},   {0, 0, 1},          0,   10,   0, {-0.039920668477, 0.171780059292, -0.245192659062, -0.0800282701076, 0.0507469208249, 0.0769262865526}},
    {"orientation error above its cap",        {20, 45, -95, 30, 50, -25}, {0, 0, 0},           {0, 1, 0},          0.5, 10,   0, {0, 0, 0, 0, 0, 0.2}},
    {"beyond a quarter turn: the unit axis",   {20, 45, -95, 30, 50, -25}, {0.005, 0, 0},       {0.48, 0.6, 0.64},  2.0, 10,   0, {0.000765434537057, 0.00417419880812, -0.00123341821597, -0.202221344656, 0.0306096252712, 0.248909485862}},
    {"joint cap shrinks the whole correction", {20, 45, -95, 30, 50, -25}, {0.1, 0.05, -0.1},   {0.48, 0.6, 0.64},  0.3, 0.05, 1, {-0.0122536634323, -0.00630147417157, -0.00434969871236, -0.0473409758395, 0.00975586529311, 0.05}},
};
// clang-format on

TEST(KinInverse, FirstCorrection)
{
    for (const FirstCase &c : kFirst) {
        SCOPED_TRACE(c.name);
        double q0[6], J[36];
        vecNScale(q0, DEG_TO_RAD, c.qDeg, 6);
        const Frame Fc = flangeAt(arm(), q0, J);
        Frame target;
        Mat3 turn;
        vecAdd(&target.p, &Fc.p, &c.shift);
        matMul(&target.R, &Fc.R, matRotAxis(&turn, c.angle, &c.axis));

        Limits l = jogLimits();
        l.maxIter = 0;
        vecNFill(l.dqMax, c.dqMax, 6);
        double q[6], dq[6], Jdq[6], ratio[6];
        memcpy(q, q0, sizeof q);
        EXPECT_EQ(KIN_NO_CONVERGENCE, solve(arm(), target, q, l));
        for (int k = 0; k < 6; ++k) {
            dq[k] = q[k] - q0[k];
            EXPECT_NEAR(c.dq[k], dq[k], 1e-12) << "joint " << k + 1;
        }

        matNMulTrans(Jdq, J, dq, 6, 6, 1);
        const Vec3 v = {Jdq[0], Jdq[1], Jdq[2]}, omega = {Jdq[3], Jdq[4], Jdq[5]};
        const double lin = fmin(vecNorm(&c.shift), 0.2);
        Vec3 w;
        vecScale(&w, c.angle > M_PI / 2 ? 1 : sin(c.angle), &c.axis);
        const double ang = fmin(vecNorm(&w), 0.2);
        if (ang > 0) vecScale(&w, ang / vecNorm(&w), &w);
        // The joint cap's one factor, read from whichever part is not zero.
        const double s = lin > 0 ? vecNorm(&v) / lin : vecNorm(&omega) / ang;
        if (c.jointCapped) {
            EXPECT_LT(s, 1);
            EXPECT_NEAR(c.dqMax, vecNMax(vecNAbs(ratio, dq, 6), 6), 1e-15);
        } else {
            EXPECT_NEAR(1, s, 1e-12);
            EXPECT_LE(vecNMax(vecNAbs(ratio, dq, 6), 6), c.dqMax);
        }
        EXPECT_NEAR(s * lin, vecNorm(&v), 1e-12);
        EXPECT_NEAR(s * w.x, omega.x, 1e-12);
        EXPECT_NEAR(s * w.y, omega.y, 1e-12);
        EXPECT_NEAR(s * w.z, omega.z, 1e-12);
    }
}

TEST(KinInverse, RedundantArmTakesMinimumNorm)
{
    const Robot &r = arm7();
    double q0[7], J[42];
    startPose(q0);
    q0[6] = 0.3;
    const Frame Fc = flangeAt(r, q0, J);
    const Frame target = shifted(Fc, 0.025, 0, 0);
    // First pass: e = (Rc^T (0.025, 0, 0), 0, 0, 0), as the orientations agree exactly.
    Limits l = jogLimits();
    l.maxIter = 0;
    double q[7], dq[7];
    memcpy(q, q0, sizeof q);
    EXPECT_EQ(KIN_NO_CONVERGENCE, solve(r, target, q, l));
    for (int k = 0; k < 7; ++k) dq[k] = q[k] - q0[k];
    Vec3 ep, d = {0.025, 0, 0};
    matTransVec(&ep, &Fc.R, &d);
    const double e[6] = {ep.x, ep.y, ep.z, 0, 0, 0};
    // dq = J^T (J J^T)^-1 e is the one solution of J dq = e that is orthogonal to J's null
    // space. Here that space is the line n = (z, 1), with J's first six columns times z = -col 7.
    for (int i = 0; i < 6; ++i) {
        double Jdq = 0;
        for (int k = 0; k < 7; ++k) Jdq += J[i + 6 * k] * dq[k];
        EXPECT_NEAR(e[i], Jdq, 1e-12) << "row " << i;
    }
    double J6[36], minusLast[6], n[7];
    memcpy(J6, J, sizeof J6);
    for (int i = 0; i < 6; ++i) minusLast[i] = -J[36 + i];
    ASSERT_EQ(1, solvmat(n, J6, minusLast, 6, 1, 0));
    n[6] = 1;
    const double cosine = vecNDot(dq, n, 7) / sqrt(vecNDot(dq, dq, 7) * vecNDot(n, n, 7));
    EXPECT_NEAR(0, cosine, 1e-10);
    double ratio[7];
    EXPECT_LT(vecNMax(vecNAbs(ratio, dq, 7), 7), 0.2) << "the joint cap must not be involved";
    // And the whole run converges.
    memcpy(q, q0, sizeof q);
    const int k = solve(r, target, q, jogLimits());
    EXPECT_GE(k, 1);
    const Frame F = flangeAt(r, q);
    EXPECT_LT(dist(F.p, target.p), 0.0005);
    EXPECT_LT(turnBetween(F.R, target.R), 0.0005);
}

// ---------------------------------------------------------------------------------------------
// Cartesian jog from the start pose with the viewer's steps.

enum { TX, TY, TZ, RX, RY, RZ };
struct JogCase {
    unsigned char key;
    int oki;
    double d[6];   // joint changes, degrees
    int motion;
    double sense;
};
const JogCase kJog[] = {
    {'x', 1, {-1.4324, 0, 0, -1.6540, 0, 0.8270}, TX, +1},
    {'X', 1, {1.4324, 0, 0, 1.6540, 0, -0.8270}, TX, -1},
    {'y', 1, {0, -0.8270, 1.6540, 0, -0.8270, 0}, TY, +1},
    {'Y', 1, {0, 0.8270, -1.6540, 0, 0.8270, 0}, TY, -1},
    {'z', 1, {0, 1.4324, 0, 0, -1.4324, 0}, TZ, +1},
    {'Z', 1, {0, -1.4324, 0, 0, 1.4324, 0}, TZ, -1},
    {'l', 1, {-0.1855, 0.0005, -0.0009, -0.7915, 0.0005, 0.3958}, RZ, +1},
    {'L', 1, {0.1855, 0.0005, -0.0009, 0.7915, 0.0005, -0.3958}, RZ, -1},
    {'t', 1, {0, -0.1850, -0.0009, 0, 0.6860, 0}, RX, +1},
    {'T', 1, {0, 0.1860, -0.0009, 0, -0.6850, 0}, RX, -1},
    {'r', 1, {0, 0, 0, 0, 0, 0.5}, RY, +1},
    {'R', 1, {0, 0, 0, 0, 0, -0.5}, RY, -1},
};

Frame toolAt(const double axe[7])
{
    double q[6];
    vecNScale(q, DEG_TO_RAD, axe, 6);
    Frame F = flangeAt(arm(), q), P;
    return *frameCompose(&P, &F, &kTool);
}

int jog(unsigned char key, double axe[7], double dQl = 10.0)
{
    return cartJog(key, &arm(), &kTool, 0.025, 0.5, dQl, axe);
}

// Where the tool should be after the jog: moved along a base axis, or turned about its own axis.
void expectToolMoved(const JogCase &c, const Frame &before, const double axe[7])
{
    Frame want = before;
    Mat3 rot;
    const double a = c.sense * 0.5 * DEG_TO_RAD;
    switch (c.motion) {
    case TX:
        want.p.x += c.sense * 0.025;
        break;
    case TY:
        want.p.y += c.sense * 0.025;
        break;
    case TZ:
        want.p.z += c.sense * 0.025;
        break;
    case RX:
        matMul(&want.R, &before.R, matRotX(&rot, a));
        break;
    case RY:
        matMul(&want.R, &before.R, matRotY(&rot, a));
        break;
    case RZ:
        matMul(&want.R, &before.R, matRotZ(&rot, a));
        break;
    }
    const Frame after = toolAt(axe);
    EXPECT_LT(dist(want.p, after.p), 0.0005);
    EXPECT_LT(turnBetween(want.R, after.R), 0.0005);
}

TEST(CartJog, TwelveKeysFromStartPose)
{
    for (const JogCase &c : kJog) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        double axe[7];
        memcpy(axe, kStartDeg, sizeof axe);
        const Frame before = toolAt(axe);
        EXPECT_EQ(c.oki, jog(c.key, axe));
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(c.d[k], axe[k] - kStartDeg[k], 0.01) << "joint " << k + 1;
        EXPECT_EQ(40.0, axe[6]);
        expectToolMoved(c, before, axe);
    }
}

TEST(CartJog, TwelveKeysFromTurnedPose)
{
    // The tool is turned here, so base axes and tool axes differ: translations must still run
    // along the base axes and turns about the tool's own axes.
    const double pose[7] = {20, 45, -95, 30, 50, -25, 40};
    for (const JogCase &c : kJog) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        double axe[7];
        memcpy(axe, pose, sizeof axe);
        const Frame before = toolAt(axe);
        EXPECT_EQ(1, jog(c.key, axe));
        EXPECT_EQ(40.0, axe[6]);
        expectToolMoved(c, before, axe);
    }
}

TEST(CartJog, TurnAboutToolYIsOneCorrectionOfSinAngle)
{
    // Joint 6 carries the tool's y axis: one correction of sin(0.5 deg) radians, a hair under 0.5.
    const double want = sin(0.5 * DEG_TO_RAD) * RAD_TO_DEG;
    for (unsigned char key : {'r', 'R'}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        double axe[7];
        memcpy(axe, kStartDeg, sizeof axe);
        EXPECT_EQ(1, jog(key, axe));
        EXPECT_NEAR((key == 'r' ? 1 : -1) * want, axe[5] - kStartDeg[5], 1e-9);
        EXPECT_LT(fabs(axe[5] - kStartDeg[5]), 0.5);
    }
}

TEST(CartJog, ChangeScaledToDQl)
{
    // Joint 3 has the largest change; scaled so that it moves exactly dQl, the others with it.
    struct Row {
        unsigned char key;
        double joint3, d[6];
    };
    const Row rows[] = {
        {'y', -119.5, {0, -0.25, 0.5, 0, -0.25, 0}},
        {'Y', -120.5, {0, 0.25, -0.5, 0, 0.25, 0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "key " << r.key);
        double axe[7];
        memcpy(axe, kStartDeg, sizeof axe);
        EXPECT_EQ(1, jog(r.key, axe, 0.5));
        EXPECT_EQ(r.joint3, axe[2]);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(r.d[k], axe[k] - kStartDeg[k], 0.01) << "joint " << k + 1;
        EXPECT_EQ(40.0, axe[6]);
    }
}

TEST(CartJog, FailedSolveLeavesJoints)
{
    struct Row {
        const char *name;
        double axe[7];
        const char *keys;
        int oki;
    };
    const Row rows[] = {
        {"all zero: singular", {0, 0, 0, 0, 0, 0, 40}, "xXyYzZlLtTrR", -3},
        {"nearly stretched, pushed further out", {0, 0, 1, 0, 10, 0, 40}, "yt", -2},
    };
    for (const Row &r : rows)
        for (const char *k = r.keys; *k; ++k) {
            SCOPED_TRACE(testing::Message() << r.name << ", key " << *k);
            double axe[7];
            memcpy(axe, r.axe, sizeof axe);
            EXPECT_EQ(r.oki, jog(*k, axe));
            EXPECT_EQ(0, memcmp(axe, r.axe, sizeof axe));
        }
}

TEST(CartJog, OtherKeysChangeNothing)
{
    for (unsigned char key : {'q', 'a', 'e', '0', ' ', '\0', '\x1B', '\xE9', '\xFF'}) {
        SCOPED_TRACE(testing::Message() << "key " << int(key));
        double axe[7];
        memcpy(axe, kStartDeg, sizeof axe);
        EXPECT_EQ(0, jog(key, axe));
        EXPECT_EQ(0, memcmp(axe, kStartDeg, sizeof axe));
    }
}

// ---------------------------------------------------------------------------------------------
// Limits: a result and its text, the message a program prints before it ends with status 1. The
// routine itself prints nothing and the process goes on, which a forked child shows.

struct ChildRun {
    bool exited;
    int status;
    char out[256];
    size_t len;
};

ChildRun runChild(int (*body)())
{
    ChildRun run = {false, -1, {0}, 0};
    fflush(stdout);
    int fd[2];
    if (pipe(fd) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        dup2(fd[1], STDOUT_FILENO);
        close(fd[1]);
        alarm(30);   // a hung child must not hang the suite
        body();
        fflush(stdout);
        _exit(0);   // the routine came back
    }
    close(fd[1]);
    char chunk[256];
    ssize_t got;
    while ((got = read(fd[0], chunk, sizeof chunk)) != 0) {
        if (got < 0) break;
        for (ssize_t i = 0; i < got && run.len < sizeof run.out; ++i) run.out[run.len++] = chunk[i];
    }
    close(fd[0]);
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) {
        run.exited = true;
        run.status = WEXITSTATUS(st);
    }
    return run;
}

template <int N>
int solveOrder()
{
    static double A[N * N], b[N], x[N];
    for (int i = 0; i < N; ++i) A[i + i * N] = 2.0, b[i] = 1.0;
    return solvmat(x, A, b, N, 1, 0);
}

// A description of NQ joints (fixed storage), its target a small step from q.
template <int NQ>
const Robot *armOf(Frame *target, double q[12])
{
    static Description d;
    Joint joints[12];
    for (int i = 0; i < NQ; ++i)
        joints[i] = Joint{
            1, {0, i < 6 ? arm().axisOrigin[i].y : 0.1, 0}, i % 2 ? Vec3{1, 0, 0} : Vec3{0, 0, 1}};
    describe(&d, NQ, joints);
    const double start[12] = {0.1, 0.5, -0.9, 0.2, 0.7, -0.3, 0.4, -0.2, 0.6, 0.1, 0.3};
    memcpy(q, start, sizeof start);
    double J[6 * 12];   // room for every joint count tried here, NQMAX + 1 included
    kinForward(&d.robot, q, target, J);
    target->p.x += 0.01;
    return &d.robot;
}

template <int NQ>
int inverseWith()
{
    double q[12], dqMax[12];
    Frame target;
    const Robot *robot = armOf<NQ>(&target, q);
    vecNFill(dqMax, 0.2, 12);
    return kinInverse(robot, &target, q, 1000, 0.0005, 0.0005, 0.2, 0.2, dqMax);
}

// A Cartesian key on the arm, from the start pose (its first joints).
template <int NQ>
int jogWith()
{
    double q[12];
    Frame target;
    const Robot *robot = armOf<NQ>(&target, q);
    double axe[7];
    memcpy(axe, kStartDeg, sizeof axe);
    const int oki = cartJog('x', robot, &kTool, 0.025, 0.5, 10.0, axe);
    return memcmp(axe, kStartDeg, sizeof axe) == 0 ? oki : 99;   // a limit leaves axe alone
}

const char kNqmax[] = "NQMAX limit\xE9 \xE0 10. Recompiler pour augmenter sa valeur !";
const char kSixAxes[] = "L'inversion suppose au moins 6 axes !";

struct LimitCase {
    const char *name;
    int (*body)();
    const char *(*textOf)(int);   // solvmatText or kinResultText
    int limit;                    // the result wanted, or 0 for any result but a limit
    const char *text;             // the limit's text, byte for byte
};
const LimitCase kLimits[] = {
    {"solvmat above DIMENSION_MAX", solveOrder<DIMENSION_MAX + 1>, solvmatText, SOLVMAT_TOO_LARGE,
     "DIMENSION_MAX insuffisante dans solvmat\nModifier et recompiler\n"},
    {"solvmat at DIMENSION_MAX", solveOrder<DIMENSION_MAX>, solvmatText, 0, nullptr},
    {"kinInverse above NQMAX", inverseWith<NQMAX + 1>, kinResultText, KIN_TOO_MANY_JOINTS, kNqmax},
    {"kinInverse at NQMAX", inverseWith<NQMAX>, kinResultText, 0, nullptr},
    {"kinInverse below six joints", inverseWith<5>, kinResultText, KIN_TOO_FEW_JOINTS, kSixAxes},
    {"kinInverse with six joints", inverseWith<6>, kinResultText, 0, nullptr},
    {"cartJog above NQMAX", jogWith<NQMAX + 1>, kinResultText, KIN_TOO_MANY_JOINTS, kNqmax},
    {"cartJog below six joints", jogWith<5>, kinResultText, KIN_TOO_FEW_JOINTS, kSixAxes},
};

TEST(Limits, AreResultsWithTheirMessages)
{
    for (const LimitCase &c : kLimits) {
        SCOPED_TRACE(c.name);
        const int result = c.body();
        if (c.limit) {
            EXPECT_EQ(c.limit, result);
            EXPECT_EQ(std::string(c.text), c.textOf(result));
        } else {
            EXPECT_NE(SOLVMAT_TOO_LARGE, result);
            EXPECT_FALSE(kinLimit(result));
        }
        const ChildRun run = runChild(c.body);
        ASSERT_TRUE(run.exited) << "the child did not exit normally";
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("", std::string(run.out, run.len));
    }
}

// Every result has a text of one line, the limits' being the messages above.
TEST(Limits, EveryResultHasAText)
{
    const struct {
        int result;
        bool limit;
    } kin[] = {{0, false},
               {7, false},
               {KIN_NO_CONVERGENCE, false},
               {KIN_SINGULAR, false},
               {KIN_TOO_MANY_JOINTS, true},
               {KIN_TOO_FEW_JOINTS, true}};
    for (const auto &k : kin) {
        SCOPED_TRACE(k.result);
        const std::string text = kinResultText(k.result);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(std::string::npos, text.find('\n'));
        EXPECT_EQ(k.limit, kinLimit(k.result) != 0);
    }
    EXPECT_NE(std::string(kinResultText(KIN_NO_CONVERGENCE)), kinResultText(KIN_SINGULAR));
    EXPECT_EQ(std::string(kNqmax), NQMAX_MESSAGE);
    for (int r : {SOLVMAT_SOLVED, SOLVMAT_SINGULAR}) {
        const std::string text = solvmatText(r);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(std::string::npos, text.find('\n'));
    }
}

}   // namespace
