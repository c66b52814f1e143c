// SPDX-License-Identifier: MIT
// bench/startup/viewer.cpp -- the viewer under the start-up benchmark: the program's own start-up
// (openMainWindow) and main loop, with the report after the first swap (firstframe.h). The
// breakdown build (KVO_BENCH_STAGES) hands openMainWindow the stage mark for each of its steps and
// marks each pass of the first frame; the marks cost a few glFinish calls, so that build is for
// the breakdown, not for the total.
#include "app/callbacks.h"
#include "app/startup.h"
#include "app/viewer.h"
#include "render/overlay.h"
#include "render/scene.h"

#include "firstframe.h"

static void displayBench()
{
#ifdef KVO_BENCH_STAGES
    benchMark("first_display");
    SceneView scene;
    OverlayView overlay;
    drawScene(viewerScene(&scene, &viewer));
    benchMark("scene");
    drawOverlay(viewerOverlay(&overlay, &viewer), &viewer.toolAngles);
    benchMark("overlay");
    glutSwapBuffers();
#else
    displayMain();
#endif
    benchAfterSwap();
}

int main(int argc, char **argv)
{
    benchMark("main");
    openMainWindow(&argc, argv, displayBench, benchMark);
    glutMainLoop();
    return 0;
}
