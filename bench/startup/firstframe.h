// SPDX-License-Identifier: MIT
// bench/startup/firstframe.h -- what the start-up benchmark builds add after a buffer swap.
// Only compiled into the benchmark variants (KVO_BENCH_FRAMES defined at compile time): the viewer
// itself has no run-time option. After the first swap it prints the CLOCK_MONOTONIC time in
// nanoseconds, so the harness can subtract the time it took just before exec; with
// KVO_BENCH_FRAMES > 1 it keeps redisplaying and prints frames per second over the later frames.
// With KVO_BENCH_STAGES (the breakdown builds) benchMark marks the end of each start-up step;
// elsewhere it compiles to nothing.
#ifndef BENCH_STARTUP_FIRSTFRAME_H
#define BENCH_STARTUP_FIRSTFRAME_H

#include <GL/freeglut.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static inline long long benchNowNs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

#ifdef KVO_BENCH_STAGES
// Peak resident size so far, kB (VmHWM), or -1.
static inline long benchPeakKb()
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    fclose(f);
    return kb;
}

// Stage marks of the breakdown builds: "stage_ns NAME t peak_kb" after glFinish, so the GL work
// queued so far is done and counted in the stage that queued it. The harness prints each stage's
// medians.
static inline void benchMark(const char *name)
{
    glFinish();
    long long t = benchNowNs();
    printf("stage_ns %s %lld %ld\n", name, t, benchPeakKb());
}
#else
static inline void benchMark(const char *) {}
#endif

// Call right after glutSwapBuffers().
static inline void benchAfterSwap()
{
    static int frames = 0;
    static long long firstNs = 0;
    if (frames++ == 0) {
        glFinish();   // the frame is really done, not just queued
        firstNs = benchNowNs();
        printf("first_frame_ns %lld\n", firstNs);
#ifdef KVO_BENCH_STAGES
        printf("stage_ns swap %lld %ld\n", firstNs, benchPeakKb());
#endif
    }
    if (frames >= KVO_BENCH_FRAMES) {
        if (frames > 1) printf("fps %.2f\n", (frames - 1) * 1e9 / (double)(benchNowNs() - firstNs));
        fflush(stdout);
        exit(0);
    }
    glutPostRedisplay();
}

#endif
