// SPDX-License-Identifier: MIT
// bench/bench.cpp -- the kinematic core against Orocos KDL, same arm, same poses, same targets.
// Forward kinematics cycles through the same table of random poses on both sides (KDL's revolute
// joints cache their rotation while the joint value stays put, which a fixed pose would reward).
// Every solver starts from the viewer's start pose at every iteration and is checked once, before
// timing, to reach the 'x' jog target. Run with --benchmark_repetitions and compare medians.
#include "testsupport/kdlchain.h"
#include "bench/workload.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <benchmark/benchmark.h>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_lma.hpp>
#include <kdl/chainiksolverpos_nr.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/jacobian.hpp>

#include <string.h>
#include <vector>

namespace {

const double kTol = 0.0005;   // the jog's tolerance, given to KDL's solvers too

const Workload &workload()
{
    static Workload w;
    static bool ready = false;
    if (!ready) workloadInit(&w), ready = true;
    return w;
}

// Whether KDL's own flange pose of q is within the tolerance of target (position, rotation vector).
bool kdlReaches(const KDL::Chain &chain, const KDL::JntArray &q, const KDL::Frame &target)
{
    KDL::ChainFkSolverPos_recursive fk(chain);
    KDL::Frame F;
    if (fk.JntToCart(q, F) < 0) return false;
    KDL::Twist e = KDL::diff(F, target);
    return e.vel.Norm() < kTol && e.rot.Norm() < kTol;
}

void kinForwardRandomPoses(benchmark::State &state)
{
    const Workload &w = workload();
    Frame flange;
    double J[6 * NQMAX];
    int n = 0;
    for (auto _ : state) {
        kinForward(&w.robot, w.poses[n], &flange, J);
        benchmark::DoNotOptimize(J);
        benchmark::DoNotOptimize(flange);
        n = (n + 1) % BENCH_POSES;
    }
}

void kdlFkAndJacobianRandomPoses(benchmark::State &state)
{
    const Workload &w = workload();
    const int nq = w.robot.nq;
    KDL::Chain chain = kdlChain(&w.robot);
    KDL::ChainFkSolverPos_recursive fk(chain);
    KDL::ChainJntToJacSolver jac(chain);
    std::vector<KDL::JntArray> poses;
    for (int n = 0; n < BENCH_POSES; ++n) poses.push_back(kdlJoints(w.poses[n], nq));
    KDL::Frame F;
    KDL::Jacobian Jk(nq);
    int n = 0;
    for (auto _ : state) {
        fk.JntToCart(poses[n], F);
        jac.JntToJac(poses[n], Jk);
        benchmark::DoNotOptimize(F);
        benchmark::DoNotOptimize(Jk.data.data());
        n = (n + 1) % BENCH_POSES;
    }
}

void kinInverseJogX(benchmark::State &state)
{
    const Workload &w = workload();
    double q[NQMAX];
    vecNCopy(q, w.start, w.robot.nq);
    if (workloadInverse(&w, q) != 1) state.SkipWithError("kinInverse: not the one pass expected");
    for (auto _ : state) {
        vecNCopy(q, w.start, w.robot.nq);
        benchmark::DoNotOptimize(workloadInverse(&w, q));
        benchmark::DoNotOptimize(q);
    }
}

void kdlNewtonJogX(benchmark::State &state)
{
    const Workload &w = workload();
    KDL::Chain chain = kdlChain(&w.robot);
    KDL::ChainFkSolverPos_recursive fk(chain);
    KDL::ChainIkSolverVel_pinv vel(chain);
    KDL::ChainIkSolverPos_NR nr(chain, fk, vel, 100, kTol);
    KDL::JntArray start = kdlJoints(w.start, w.robot.nq), q(w.robot.nq);
    KDL::Frame target = kdlFrame(&w.target);
    if (nr.CartToJnt(start, target, q) != KDL::SolverI::E_NOERROR || !kdlReaches(chain, q, target))
        state.SkipWithError("KDL Newton solver misses the target");
    for (auto _ : state) {
        benchmark::DoNotOptimize(nr.CartToJnt(start, target, q));
        benchmark::DoNotOptimize(q.data.data());
    }
}

void kdlLevenbergMarquardtJogX(benchmark::State &state)
{
    const Workload &w = workload();
    KDL::Chain chain = kdlChain(&w.robot);
    // Unit weights: orientation counts as much as position, as in kinInverse.
    KDL::ChainIkSolverPos_LMA lma(chain, Eigen::Matrix<double, 6, 1>::Ones(), kTol);
    KDL::JntArray start = kdlJoints(w.start, w.robot.nq), q(w.robot.nq);
    KDL::Frame target = kdlFrame(&w.target);
    if (lma.CartToJnt(start, target, q) != KDL::SolverI::E_NOERROR || !kdlReaches(chain, q, target))
        state.SkipWithError("KDL Levenberg-Marquardt solver misses the target");
    for (auto _ : state) {
        benchmark::DoNotOptimize(lma.CartToJnt(start, target, q));
        benchmark::DoNotOptimize(q.data.data());
    }
}

void cartJogX(benchmark::State &state)
{
    const Workload &w = workload();
    double axe[7];
    for (auto _ : state) {
        memcpy(axe, w.axe, sizeof axe);
        benchmark::DoNotOptimize(cartJog('x', &w.robot, &w.tool, 0.025, 0.5, 10.0, axe));
        benchmark::DoNotOptimize(axe);
    }
}

// The system kinInverse's pass solves at the start pose: its Jacobian and the capped 'x' error.
// solvmat factorises in place, so each iteration copies the 36 numbers first (timed with it).
void solvmat6x6(benchmark::State &state)
{
    const Workload &w = workload();
    double J[36], A[36], e[6] = {0.025, 0, 0, 0, 0, 0}, x[6];
    Frame flange;
    kinForward(&w.robot, w.start, &flange, J);
    for (auto _ : state) {
        memcpy(A, J, sizeof A);
        benchmark::DoNotOptimize(solvmat(x, A, e, 6, 1, 0));
        benchmark::DoNotOptimize(x);
    }
}

}   // namespace

BENCHMARK(kinForwardRandomPoses);
BENCHMARK(kdlFkAndJacobianRandomPoses);
BENCHMARK(kinInverseJogX);
BENCHMARK(kdlNewtonJogX);
BENCHMARK(kdlLevenbergMarquardtJogX);
BENCHMARK(cartJogX);
BENCHMARK(solvmat6x6);
BENCHMARK_MAIN();
