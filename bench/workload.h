// SPDX-License-Identifier: MIT
// bench/workload.h -- the inputs every core measurement uses, so the timings and the instruction
// counts see the same calls: the built-in arm, the viewer's start pose and tool frame (from its
// GL-free start state), the flange target of one 'x' jog from it, and a fixed table of random
// poses.
#ifndef BENCH_WORKLOAD_H
#define BENCH_WORKLOAD_H

#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <math.h>
#include <random>

enum { BENCH_POSES = 1024 };

struct Workload {
    Robot robot;
    double axe[7];                      // the viewer's start values, degrees (axe[6]: gripper)
    double start[NQMAX];                // the same joints in radians
    Frame tool;                         // tool frame in flange axes
    Frame target;                       // flange target of the 'x' jog from start
    double dqMax[NQMAX];                // the jog's per-joint solver limit, radians
    double poses[BENCH_POSES][NQMAX];   // joint values drawn in [-pi, pi] from a fixed seed
};

static inline void workloadInit(Workload *w)
{
    const Viewer &v = viewerStartRecord();   // the robot and the tool frame, as at the start
    w->robot = v.model.robot;
    const int nq = w->robot.nq;
    vecNCopy(w->axe, v.model.axe, 7);
    vecNScale(w->start, DEG_TO_RAD, v.model.axe, nq);
    w->tool = v.model.toolFrame;
    vecNFill(w->dqMax, 0.2, nq);

    // The target as the jog builds it: tool frame shifted 0.025 along base x, back to the flange.
    double J[6 * NQMAX];
    Frame flange, P;
    kinForward(&w->robot, w->start, &flange, J);
    frameCompose(&P, &flange, &w->tool);
    P.p.x += 0.025;
    frameRelative(&w->target, &P, &w->tool);

    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    for (int n = 0; n < BENCH_POSES; ++n)
        for (int i = 0; i < nq; ++i) w->poses[n][i] = angle(rng);
}

// The jog's solver call; q holds the start values in and the solution out.
static inline int workloadInverse(const Workload *w, double *q)
{
    return kinInverse(&w->robot, &w->target, q, 1000, 0.0005, 0.0005, 0.2, 0.2, w->dqMax);
}

#endif
