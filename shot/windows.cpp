// SPDX-License-Identifier: MIT
#include "shot/windows.h"

#include "platform/offscreen/offscreen.h"
#include "viewer/sceneview.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "render/helpview.h"
#include "render/lists.h"
#include "render/overlay.h"
#include "render/scene.h"

#include <stdio.h>
#include <stdlib.h>

struct ShotFrames {
    OffscreenWindow *main, *help;
    unsigned listFirst;   // the main context's display lists
    int listCount;
    unsigned lists[ROBOT_LIST_COUNT];
};

ShotFrames *shotFramesNew()
{
    return (ShotFrames *)calloc(1, sizeof(ShotFrames));
}

void shotFramesFree(ShotFrames *f)
{
    if (!f) return;
    offscreenClose(f->main);
    offscreenClose(f->help);
    free(f);
}

// The window at w x h, opened by its first use (setUp then runs once in its context), current.
static int windowAt(OffscreenWindow **win, int w, int h, char *msg, size_t size)
{
    if (*win) return offscreenResize(*win, w, h, msg, size);
    *win = offscreenOpen(w, h, msg, size);
    return *win ? 0 : -1;
}

int shotDrawMain(ShotFrames *f, const Viewer *v, Vec3 *toolAngles, unsigned char *rgb, char *msg,
                 size_t size)
{
    return shotDrawLabelled(f, v, toolAngles, nullptr, 0, 0, rgb, msg, size);
}

int shotDrawLabelled(ShotFrames *f, const Viewer *v, Vec3 *toolAngles, const char *const *label,
                     int lines, int blank, unsigned char *rgb, char *msg, size_t size)
{
    if (windowAt(&f->main, v->windows.winW, v->windows.winH, msg, size)) return -1;
    // As the program's start-up: the lists in the main window's context, before its first frame
    // (tried again by the next frame when they could not be built).
    if (f->listCount == 0) {
        const int lists = buildLists(v->model.linkLength, v->model.baseHeight, &f->listFirst,
                                     &f->listCount, f->lists);
        if (lists != LISTS_BUILT) {
            snprintf(msg, size, "%s", listsText(lists));
            return SHOT_VIEWER_ENDS;
        }
    }
    SceneView scene;
    OverlayView overlay;
    if (!blank) {
        viewerScene(&scene, v);
        scene.lists = f->lists;
        drawScene(&scene);
        if (!drawOverlay(viewerOverlay(&overlay, v), toolAngles)) {
            snprintf(msg, size, "%s\n", NQMAX_MESSAGE);   // as the display callback ends the viewer
            return SHOT_VIEWER_ENDS;
        }
    }
    if (lines || blank) drawLabel(v->windows.winW, v->windows.winH, label, lines, blank);
    offscreenRead(f->main, rgb);
    return 0;
}

int shotDrawHelp(ShotFrames *f, int helpW, int helpH, unsigned char *rgb, char *msg, size_t size)
{
    const int opened = f->help != nullptr;
    if (windowAt(&f->help, helpW, helpH, msg, size)) return -1;
    if (!opened) helpSetUp();   // as the menu does when it opens the window
    drawHelp(helpW, helpH);
    offscreenRead(f->help, rgb);
    return 0;
}

void shotFramesRelease(ShotFrames *f)
{
    (void)f;
    offscreenRelease();
}
