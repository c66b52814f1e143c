// SPDX-License-Identifier: MIT
// bench/startup/viewer.cpp -- the viewer under the start-up benchmark: the program's own start-up
// (openMainWindow), frame (drawFrame) and main loop, with the report after the first swap
// (firstframe.h). Both take the stage mark, which marks each step of the start-up and each pass of
// the first frame in the breakdown build (KVO_BENCH_STAGES) and does nothing in the others; the
// marks cost a few glFinish calls, so that build is for the breakdown, not for the total.
#include "app/callbacks.h"
#include "app/startup.h"

#include "firstframe.h"

static void displayBench()
{
    benchMark("first_display");
    drawFrame(benchMark);
    benchAfterSwap();
}

int main(int argc, char **argv)
{
    benchMark("main");
    openMainWindow(&argc, argv, displayBench, benchMark);
    glutMainLoop();
    return 0;
}
