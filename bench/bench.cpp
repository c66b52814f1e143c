// SPDX-License-Identifier: MIT
// bench/bench.cpp -- the kinematic core against Orocos KDL, same arm, same poses, same targets.
// Forward kinematics cycles through the same table of random poses on both sides (KDL's revolute
// joints cache their rotation while the joint value stays put, which a fixed pose would reward).
// Every solver starts from the viewer's start pose at every iteration and is checked once, before
// timing, to reach the 'x' jog target. The SVD and kvo.singular's pose analysis run on the same
// poses, one at a time and in the lanes. Run with --benchmark_repetitions and compare medians.
#include "testsupport/kdlchain.h"
#include "bench/workload.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"
#include "numeric/svd6.h"
#include "numeric/svd6many.h"
#include "pose/poseinfo.h"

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

// The Jacobians of the random poses, one after the other (36 numbers each), and the poses packed
// six joints each, as kvo.singular's rows hold them.
const std::vector<double> &randomJacobians()
{
    static std::vector<double> J;
    if (J.empty()) {
        const Workload &w = workload();
        J.resize(36 * BENCH_POSES);
        Frame flange;
        for (int n = 0; n < BENCH_POSES; ++n) kinForward(&w.robot, w.poses[n], &flange, &J[36 * n]);
    }
    return J;
}

const std::vector<double> &packedPoses()
{
    static std::vector<double> q;
    if (q.empty())
        for (int n = 0; n < BENCH_POSES; ++n)
            q.insert(q.end(), workload().poses[n], workload().poses[n] + POSE_JOINTS);
    return q;
}

// The SVD of the random poses' Jacobians with their left singular vectors, one matrix at a time
// (svd6) and all of them through the lanes of an instruction set (svd6ManyOn: the time is per
// matrix, items per second the matrices).
void svd6RandomJacobians(benchmark::State &state)
{
    const std::vector<double> &J = randomJacobians();
    double s[6], U[36];
    int n = 0;
    for (auto _ : state) {
        svd6(s, U, &J[36 * n]);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(U);
        n = (n + 1) % BENCH_POSES;
    }
}

void svd6ManyRandomJacobians(benchmark::State &state)
{
    const Simd simd = Simd(state.range(0));
    if (simd > simdBest()) {
        state.SkipWithError("not on this processor");
        return;
    }
    const std::vector<double> &J = randomJacobians();
    std::vector<double> s(6 * BENCH_POSES), U(36 * BENCH_POSES);
    for (auto _ : state) {
        svd6ManyOn(simd, s.data(), U.data(), J.data(), BENCH_POSES);
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(U.data());
    }
    state.SetItemsProcessed(state.iterations() * BENCH_POSES);
}

// kvo.singular's analysis of the random poses: one at a time, and POSE_LANES at a time (per call).
void poseAnalyseRandomPoses(benchmark::State &state)
{
    const Workload &w = workload();
    PoseInfo info;
    int n = 0;
    for (auto _ : state) {
        poseAnalyseJoints(&info, &w.robot, w.poses[n]);
        benchmark::DoNotOptimize(info);
        n = (n + 1) % BENCH_POSES;
    }
}

void poseAnalyseManyRandomPoses(benchmark::State &state)
{
    const Workload &w = workload();
    const std::vector<double> &q = packedPoses();
    PoseInfo info[POSE_LANES];
    int n = 0;
    for (auto _ : state) {
        poseAnalyseJointsMany(info, &w.robot, &q[POSE_JOINTS * n], POSE_LANES);
        benchmark::DoNotOptimize(info);
        n = (n + POSE_LANES) % BENCH_POSES;
    }
    state.SetItemsProcessed(state.iterations() * POSE_LANES);
}

}   // namespace

BENCHMARK(kinForwardRandomPoses);
BENCHMARK(kdlFkAndJacobianRandomPoses);
BENCHMARK(kinInverseJogX);
BENCHMARK(kdlNewtonJogX);
BENCHMARK(kdlLevenbergMarquardtJogX);
BENCHMARK(cartJogX);
BENCHMARK(solvmat6x6);
BENCHMARK(svd6RandomJacobians);
BENCHMARK(svd6ManyRandomJacobians)->Arg(SIMD_SSE2)->Arg(SIMD_AVX2)->Arg(SIMD_AVX512);
BENCHMARK(poseAnalyseRandomPoses);
BENCHMARK(poseAnalyseManyRandomPoses);
BENCHMARK_MAIN();
