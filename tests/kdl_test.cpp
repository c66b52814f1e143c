// SPDX-License-Identifier: MIT
// Orocos KDL as an independent reference: the same arms, read from their descriptions, must give
// the same flange frames and Jacobians as kinForward, and KDL's Newton solver must agree with
// kinInverse on jog targets. Every random draw comes from a fixed seed.
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"
#include "testsupport/kdlchain.h"

#include <gtest/gtest.h>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_nr.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/jacobian.hpp>

#include <Eigen/SVD>
#include <math.h>
#include <random>

namespace {

const double kTol = 0.0005;   // the jog's position and orientation tolerance

// A description given as data; directions need not be unit, they are normalised when built.
struct JointRow {
    int type;   // non-zero revolute, zero sliding
    Vec3 origin, dir;
};
struct ArmCase {
    const char *name;
    int nq;   // 0: the built-in arm from buildRobot
    JointRow rows[NQMAX];
    double start[NQMAX];   // a regular pose to jog from, radians or length units
};

const ArmCase kArms[] = {
    {"built-in arm", 0, {}, {0, 60 * DEG_TO_RAD, -120 * DEG_TO_RAD, 0, 60 * DEG_TO_RAD, 0}},
    {"two sliding joints, oblique axes",   // turn, lift, reach, then a wrist
     6,
     {{1, {0, 0, 1}, {0, 0, 1}},
      {0, {0.1, 0, 0}, {0.1, 0, 1}},
      {0, {0, 0.5, 0}, {0, 1, -0.2}},
      {1, {0, 1, 0}, {0, 1, 0}},
      {1, {0, 0, 0}, {1, 0, 0.1}},
      {1, {0, 0.05, 0}, {0, 1, 0}}},
     {0.3, 0.2, 0.4, 0.3, 1.0, -0.2}},
    {"seven joints, offsets",
     7,
     {{1, {0, 0, 0.5}, {0, 0, 1}},
      {1, {0.1, 0, 0}, {0, 1, 0}},
      {1, {0, 0, 0.45}, {0.1, 0, 1}},
      {1, {0, 0.05, 0.05}, {0, -1, 0}},
      {1, {0, 0, 0.4}, {0, 0, 1}},
      {1, {0, 0, 0}, {0, 1, 0.2}},
      {1, {0, 0, 0.12}, {0, 0, 1}}},
     {0.2, 0.6, -0.3, -1.2, 0.4, 0.7, 0.1}},
};

// The robot of a case, in storage of its own.
struct Arm {
    Robot robot;
    int type[NQMAX];
    Vec3 dir[NQMAX], origin[NQMAX];
};

void armOf(Arm *arm, const ArmCase &c)
{
    if (c.nq == 0) {
        static Robot builtIn;   // built once, kept for the process, as in the program
        static bool built = false;
        if (!built) buildRobot(&builtIn), built = true;
        arm->robot = builtIn;
        return;
    }
    for (int i = 0; i < c.nq; ++i) {
        arm->type[i] = c.rows[i].type;
        arm->origin[i] = c.rows[i].origin;
        vecNormalize(&arm->dir[i], &c.rows[i].dir);
    }
    arm->robot = Robot{c.nq, arm->type, arm->dir, arm->origin};
}

void randomJoints(std::mt19937 &rng, double *q, int nq)
{
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    for (int i = 0; i < nq; ++i) q[i] = angle(rng);
}

// Largest |a - b| over the flange frame and every Jacobian entry, ours rotated to base axes.
double worstDifference(const Frame &flange, const double *J, const KDL::Frame &F,
                       const KDL::Jacobian &Jk, int nq)
{
    double worst = 0;
    for (int r = 0; r < 3; ++r) {
        worst = fmax(worst, fabs((&flange.p.x)[r] - F.p(r)));
        for (int c = 0; c < 3; ++c) worst = fmax(worst, fabs(flange.R.m[r + 3 * c] - F.M(r, c)));
    }
    for (int k = 0; k < nq; ++k) {
        Vec3 lin = {J[6 * k], J[6 * k + 1], J[6 * k + 2]};
        Vec3 ang = {J[6 * k + 3], J[6 * k + 4], J[6 * k + 5]};
        matVec(&lin, &flange.R, &lin);
        matVec(&ang, &flange.R, &ang);
        for (int r = 0; r < 3; ++r) {
            worst = fmax(worst, fabs((&lin.x)[r] - Jk(r, k)));
            worst = fmax(worst, fabs((&ang.x)[r] - Jk(r + 3, k)));
        }
    }
    return worst;
}

TEST(Kdl, FlangeAndJacobianOnRandomPoses)
{
    for (const ArmCase &c : kArms) {
        SCOPED_TRACE(c.name);
        Arm arm;
        armOf(&arm, c);
        const int nq = arm.robot.nq;
        KDL::Chain chain = kdlChain(&arm.robot);
        ASSERT_EQ((unsigned)nq, chain.getNrOfJoints());
        KDL::ChainFkSolverPos_recursive fk(chain);
        KDL::ChainJntToJacSolver jac(chain);
        KDL::Frame F;
        KDL::Jacobian Jk(nq);
        std::mt19937 rng(20240611);
        double worst = 0, q[NQMAX], J[6 * NQMAX];
        int worstPose = -1;
        for (int n = 0; n < 1000; ++n) {
            randomJoints(rng, q, nq);
            Frame flange;
            kinForward(&arm.robot, q, &flange, J);
            KDL::JntArray qk = kdlJoints(q, nq);
            ASSERT_GE(fk.JntToCart(qk, F), 0);
            ASSERT_GE(jac.JntToJac(qk, Jk), 0);
            double d = worstDifference(flange, J, F, Jk, nq);
            if (!(d <= worst)) worst = d, worstPose = n;   // a NaN is kept as the worst
        }
        EXPECT_LE(worst, 1e-12) << "worst at random pose " << worstPose;
    }
}

// One jog step of the tool (0.371 beyond the flange along y) as the Cartesian keys make it:
// a shift along a base axis, or a turn of 0.5 degree about one of the tool's own axes.
struct JogKey {
    const char *name;
    Vec3 shift;
    Mat3 *(*turn)(Mat3 *dst, double angle);   // null for a shift
    double sense;
};
const JogKey kKeys[] = {
    {"x", {0.025, 0, 0}, nullptr, 0}, {"X", {-0.025, 0, 0}, nullptr, 0},
    {"y", {0, 0.025, 0}, nullptr, 0}, {"Y", {0, -0.025, 0}, nullptr, 0},
    {"z", {0, 0, 0.025}, nullptr, 0}, {"Z", {0, 0, -0.025}, nullptr, 0},
    {"l", {0, 0, 0}, matRotZ, 1},     {"L", {0, 0, 0}, matRotZ, -1},
    {"t", {0, 0, 0}, matRotX, 1},     {"T", {0, 0, 0}, matRotX, -1},
    {"r", {0, 0, 0}, matRotY, 1},     {"R", {0, 0, 0}, matRotY, -1},
};
const Frame kTool = {{0, 0.371, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};

Frame jogTarget(const Robot *robot, const double *q, const JogKey &key)
{
    double J[6 * NQMAX];
    Frame flange, P, G;
    Mat3 rot;
    kinForward(robot, q, &flange, J);
    frameCompose(&P, &flange, &kTool);
    vecAdd(&P.p, &P.p, &key.shift);
    if (key.turn) matMul(&P.R, &P.R, key.turn(&rot, key.sense * 0.5 * DEG_TO_RAD));
    return *frameRelative(&G, &P, &kTool);
}

// Checked with KDL's own forward kinematics: position and rotation-vector error of the flange.
void expectReaches(KDL::ChainFkSolverPos_recursive &fk, const KDL::JntArray &q,
                   const KDL::Frame &target, const char *who)
{
    KDL::Frame F;
    ASSERT_GE(fk.JntToCart(q, F), 0);
    KDL::Twist e = KDL::diff(F, target);
    EXPECT_LT(e.vel.Norm(), kTol) << who;
    EXPECT_LT(e.rot.Norm(), kTol) << who;
}

// A random pose whose Jacobian's smallest singular value is at least 0.2: nearer a singularity a
// jog step of 0.025 asks for joint steps beyond the solver's 0.2 cap, and Newton passes capped
// that way can circle instead of converging.
bool regularPose(std::mt19937 &rng, KDL::ChainJntToJacSolver &jac, double *q, int nq)
{
    KDL::Jacobian Jk(nq);
    for (int draw = 0; draw < 1000; ++draw) {
        randomJoints(rng, q, nq);
        jac.JntToJac(kdlJoints(q, nq), Jk);
        Eigen::JacobiSVD<Eigen::Matrix<double, 6, Eigen::Dynamic>> svd(Jk.data);
        if (svd.singularValues()(5) >= 0.2) return true;
    }
    return false;
}

TEST(Kdl, InverseAgreesWithNewtonSolverOnJogTargets)
{
    for (const ArmCase &c : kArms) {
        SCOPED_TRACE(c.name);
        Arm arm;
        armOf(&arm, c);
        const int nq = arm.robot.nq;
        KDL::Chain chain = kdlChain(&arm.robot);
        KDL::ChainFkSolverPos_recursive fk(chain);
        KDL::ChainJntToJacSolver jac(chain);
        KDL::ChainIkSolverVel_pinv vel(chain);
        KDL::ChainIkSolverPos_NR nr(chain, fk, vel, 100, kTol);
        double dqMax[NQMAX];
        vecNFill(dqMax, 0.2, nq);

        // The case's own start, then regular random poses.
        std::mt19937 rng(7);
        double start[NQMAX];
        vecNCopy(start, c.start, nq);
        for (int s = 0; s < 20; ++s) {
            SCOPED_TRACE(testing::Message() << "start " << s);
            if (s > 0) {
                ASSERT_TRUE(regularPose(rng, jac, start, nq));
            }
            for (const JogKey &key : kKeys) {
                SCOPED_TRACE(key.name);
                Frame G = jogTarget(&arm.robot, start, key);
                KDL::Frame Gk = kdlFrame(&G);
                double q[NQMAX];
                vecNCopy(q, start, nq);
                int k = kinInverse(&arm.robot, &G, q, 1000, kTol, kTol, 0.2, 0.2, dqMax);
                ASSERT_GE(k, 0);
                KDL::JntArray qk(nq), qours = kdlJoints(q, nq);
                ASSERT_EQ(KDL::SolverI::E_NOERROR, nr.CartToJnt(kdlJoints(start, nq), Gk, qk));
                expectReaches(fk, qours, Gk, "kinInverse");
                expectReaches(fk, qk, Gk, "KDL Newton");
                // Both started from the same pose one small step away: the same local solution.
                EXPECT_LT((qours.data - qk.data).lpNorm<Eigen::Infinity>(), 0.005);
            }
        }
    }
}

}   // namespace
