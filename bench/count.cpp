// SPDX-License-Identifier: MIT
// bench/count.cpp -- a driver for instruction counts under a simulator: calls one routine N times.
// usage: bench_count forward|forward-start|inverse N
//   forward        kinForward over the benchmark's table of random poses, cycled
//   forward-start  kinForward at the viewer's start pose
//   inverse        kinInverse on the 'x' jog target from the start pose (joints reset each call)
// Start-up costs the same for every N, so two runs give the cost of one call:
// (total(N2) - total(N1)) / (N2 - N1).
#include "bench/workload.h"
#include "kinematics/kinematics.h"
#include "numeric/dense.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Tells the compiler the memory behind p is read and changed here, so no call is dropped or
// hoisted out of the loop.
static inline void clobber(const void *p)
{
    asm volatile("" : : "r"(p) : "memory");
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: bench_count forward|forward-start|inverse N\n", stderr);
        return 2;
    }
    const long N = atol(argv[2]);
    static Workload w;
    workloadInit(&w);
    Frame flange;
    double J[6 * NQMAX], q[NQMAX];
    if (strcmp(argv[1], "forward") == 0) {
        for (long n = 0; n < N; ++n) {
            kinForward(&w.robot, w.poses[n % BENCH_POSES], &flange, J);
            clobber(J), clobber(&flange);
        }
    } else if (strcmp(argv[1], "forward-start") == 0) {
        for (long n = 0; n < N; ++n) {
            clobber(w.start);
            kinForward(&w.robot, w.start, &flange, J);
            clobber(J), clobber(&flange);
        }
    } else if (strcmp(argv[1], "inverse") == 0) {
        for (long n = 0; n < N; ++n) {
            vecNCopy(q, w.start, w.robot.nq);
            if (workloadInverse(&w, q) != 1) return 1;
            clobber(q);
        }
    } else {
        fputs("usage: bench_count forward|forward-start|inverse N\n", stderr);
        return 2;
    }
    return 0;
}
