// SPDX-License-Identifier: MIT
// bench/solverate.cpp -- the solve-rate table: random reachable targets (the flange frames of
// random joint vectors within +-180 degrees, a fixed seed), every solver from the nominal seed
// (the viewer's start pose), an error of 1e-5 in position and in orientation, a budget of 5 ms a
// target. Solvers: the closed form (all its branches), kinInverse as kvo.inverse runs it, the
// same with random restarts inside the budget, and Orocos KDL's Newton and Levenberg-Marquardt
// solvers, in one run. Each result is judged by KDL's own forward kinematics, the same test for
// all. Prints a Markdown table. Arguments: the number of targets (10000), the seed (30).
#include "testsupport/kdlchain.h"
#include "bench/workload.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_lma.hpp>
#include <kdl/chainiksolverpos_nr.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>

#include <algorithm>
#include <chrono>
#include <math.h>
#include <numeric>
#include <random>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

const double kError = 1e-5;    // position (length units) and orientation (radians)
const double kBudget = 5e-3;   // seconds a target
const int kChunk = 25;         // iterations between two looks at the clock

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The error of q's flange frame against target by KDL's forward kinematics: the larger of the
// position and the rotation-vector errors.
struct Judge {
    KDL::Chain chain;
    KDL::ChainFkSolverPos_recursive fk;
    explicit Judge(const KDL::Chain &c) : chain(c), fk(chain) {}
    double error(const double *q, const KDL::Frame &target)
    {
        KDL::Frame F;
        fk.JntToCart(kdlJoints(q, 6), F);
        const KDL::Twist e = KDL::diff(F, target);
        return std::max(e.vel.Norm(), e.rot.Norm());
    }
};

struct Row {
    explicit Row(const char *n) : name(n) {}
    const char *name;
    int solved = 0;
    std::vector<double> times;   // seconds, every target
    double worstError = 0;       // the closed form: the largest error of all its solutions
};

void print(const Row &r, int n, bool errors)
{
    double sum = 0, worst = 0;
    for (double t : r.times) sum += t, worst = std::max(worst, t);
    std::vector<double> sorted = r.times;
    std::sort(sorted.begin(), sorted.end());
    printf("| %s | %.2f%% | %.3g | %.3g | %.3g |", r.name, 100.0 * r.solved / n, 1e6 * sum / n,
           1e6 * sorted[sorted.size() / 2], 1e6 * worst);
    if (errors)
        printf(" %.2g |\n", r.worstError);
    else
        printf(" |\n");
}

}   // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? atoi(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? (unsigned)atoi(argv[2]) : 30;
    Workload w;
    workloadInit(&w);
    ClosedArm arm;
    if (closedDerive(&w.robot, &arm) != CLOSED_ARM_DERIVED) {
        fprintf(stderr, "solverate: the rows have no closed form\n");
        return 1;
    }
    const KDL::Chain chain = kdlChain(&w.robot);
    Judge judge(chain);

    // The targets: flange frames of random joint vectors.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    std::vector<Frame> targets(n);
    std::vector<KDL::Frame> kdlTargets(n);
    for (int i = 0; i < n; ++i) {
        double q[6], J[36];
        for (double &v : q) v = angle(rng);
        kinForward(&w.robot, q, &targets[i], J);
        kdlTargets[i] = kdlFrame(&targets[i]);
    }

    Row closed("closed form, all branches (`closedInverse`)");
    Row newton("`kvo.inverse` (the viewer's Newton solver), from the start pose");
    Row restarts("the same, random restarts inside the budget");
    Row nr("KDL `ChainIkSolverPos_NR` (pseudo-inverse), from the start pose");
    Row lma("KDL `ChainIkSolverPos_LMA`, from the start pose");

    // 1. The closed form: one target's every branch per call; time and errors apart, so that the
    //    judge's forward kinematics is not timed.
    std::vector<ClosedSolutions> all(n);
    for (int round = 0; round < 5; ++round) {
        std::vector<double> times(n);
        for (int i = 0; i < n; ++i) {
            const Clock::time_point t0 = Clock::now();
            closedInverse(&arm, &targets[i], nullptr, &all[i]);
            times[i] = since(t0);
        }
        if (round == 0 || std::accumulate(times.begin(), times.end(), 0.0) <
                              std::accumulate(closed.times.begin(), closed.times.end(), 0.0))
            closed.times = times;   // the quietest of five rounds
    }
    // The per-call clock reads cost about as much as the call: the whole loop, timed once more.
    const Clock::time_point loop0 = Clock::now();
    for (int i = 0; i < n; ++i) closedInverse(&arm, &targets[i], nullptr, &all[i]);
    const double loop = since(loop0) / n;
    for (int i = 0; i < n; ++i) {
        bool ok = all[i].count > 0;
        for (int b = 0; b < CLOSED_BRANCHES; ++b)
            if (all[i].valid[b]) {
                const double e = judge.error(all[i].q[b], kdlTargets[i]);
                closed.worstError = std::max(closed.worstError, e);
                ok = ok && e < kError;
            }
        closed.solved += ok;
    }

    // 2, 3. kinInverse with kvo.inverse's caps and a tolerance of 1e-5, kChunk corrections at a
    //    time until the budget is spent; with restarts, a run that has not converged after 100
    //    corrections, or meets a singular system, starts again from a random vector.
    std::mt19937_64 restartRng(seed + 1);
    for (int withRestarts = 0; withRestarts < 2; ++withRestarts) {
        Row &row = withRestarts ? restarts : newton;
        for (int i = 0; i < n; ++i) {
            double q[NQMAX];
            vecNCopy(q, w.start, 6);
            const Clock::time_point t0 = Clock::now();
            int spent = 0, code = KIN_NO_CONVERGENCE;
            while (since(t0) < kBudget) {
                code = kinInverse(&w.robot, &targets[i], q, kChunk - 1, kError, kError, 0.2, 0.2,
                                  w.dqMax);
                if (code >= 0) break;
                spent += kChunk;
                if (withRestarts && (code == KIN_SINGULAR || spent >= 100)) {
                    for (int k = 0; k < 6; ++k) q[k] = angle(restartRng);
                    spent = 0;
                } else if (code == KIN_SINGULAR) {
                    break;   // the same singular system at every pass from here
                }
            }
            const double t = since(t0);
            row.times.push_back(t);
            row.solved += code >= 0 && t <= kBudget && judge.error(q, kdlTargets[i]) < kError;
        }
    }

    // 4. KDL's Newton solver, kChunk iterations a call from the last iterate (its only state), so
    //    that the budget is looked at as for kinInverse.
    {
        KDL::ChainFkSolverPos_recursive fk(chain);
        KDL::ChainIkSolverVel_pinv vel(chain);
        KDL::ChainIkSolverPos_NR solver(chain, fk, vel, kChunk, kError);
        const KDL::JntArray start = kdlJoints(w.start, 6);
        for (int i = 0; i < n; ++i) {
            KDL::JntArray q = start, out(6);
            const Clock::time_point t0 = Clock::now();
            int code = -1;
            while (since(t0) < kBudget) {
                code = solver.CartToJnt(q, kdlTargets[i], out);
                q = out;
                if (code == KDL::SolverI::E_NOERROR) break;
            }
            const double t = since(t0);
            nr.times.push_back(t);
            double qa[6];
            for (int k = 0; k < 6; ++k) qa[k] = out(k);
            nr.solved += code == KDL::SolverI::E_NOERROR && t <= kBudget &&
                         judge.error(qa, kdlTargets[i]) < kError;
        }
    }

    // 5. KDL's Levenberg-Marquardt solver: one call, unit weights, its own stop rules (500
    //    iterations at most); a success counts within the budget only.
    {
        KDL::ChainIkSolverPos_LMA solver(chain, Eigen::Matrix<double, 6, 1>::Ones(), kError, 500);
        const KDL::JntArray start = kdlJoints(w.start, 6);
        for (int i = 0; i < n; ++i) {
            KDL::JntArray out(6);
            const Clock::time_point t0 = Clock::now();
            const int code = solver.CartToJnt(start, kdlTargets[i], out);
            const double t = since(t0);
            lma.times.push_back(t);
            double qa[6];
            for (int k = 0; k < 6; ++k) qa[k] = out(k);
            lma.solved += code == KDL::SolverI::E_NOERROR && t <= kBudget &&
                          judge.error(qa, kdlTargets[i]) < kError;
        }
    }

    printf("%d random reachable targets (seed %u), error 1e-5, budget 5 ms, seed pose the start "
           "pose.\n\n",
           n, seed);
    printf("| Solver | Solved | Mean (us) | Median (us) | Worst (us) | Largest error |\n");
    printf("|---|---:|---:|---:|---:|---:|\n");
    print(closed, n, true);
    print(newton, n, false);
    print(restarts, n, false);
    print(nr, n, false);
    print(lma, n, false);
    printf("\nThe closed form's loop without a clock read per call: %.3g us a target.\n",
           1e6 * loop);
    return 0;
}
