// SPDX-License-Identifier: MIT
#include "shot/windows.h"

#include "platform/offscreen/offscreen.h"
#include "viewer/sceneview.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "pose/annotate.h"
#include "render/annotate.h"
#include "render/extras.h"
#include "render/helpview.h"
#include "render/lists.h"
#include "render/overlay.h"
#include "render/scene.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

const ShotLook shotWindowLook = {nullptr, 0, OVERLAY_ALL_LINES, 1, nullptr, nullptr, nullptr, 0, 0};

struct ShotFrames {
    OffscreenWindow *main = nullptr, *help = nullptr;
    OffscreenWindow *text = nullptr;   // the status lines alone, at the window's own size
    unsigned listFirst = 0;            // the main context's display lists
    int listCount = 0;
    unsigned lists[ROBOT_LIST_COUNT] = {};
    // Pictures kept from frame to frame, grown once to the largest asked for: the lines alone,
    // the scene on a second background (transparent), a window before its pixels are blocks.
    std::vector<unsigned char> text_, second, small;
};

ShotFrames *shotFramesNew()
{
    return new (std::nothrow) ShotFrames();
}

void shotFramesFree(ShotFrames *f)
{
    if (!f) return;
    offscreenClose(f->main);
    offscreenClose(f->help);
    offscreenClose(f->text);
    delete f;
}

// The window at w x h, opened by its first use (setUp then runs once in its context), current.
static int windowAt(OffscreenWindow **win, int w, int h, char *msg, size_t size)
{
    if (*win) return offscreenResize(*win, w, h, msg, size);
    *win = offscreenOpen(w, h, msg, size);
    return *win ? 0 : -1;
}

// buf sized for n bytes; false when memory is out.
static bool sized(std::vector<unsigned char> *buf, size_t n)
{
    try {
        if (buf->size() < n) buf->resize(n);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// rgb (w x h, 3 bytes a pixel) with every pixel a k x k block, into big (k w x k h, channels 3
// or 4, alpha 255).
static void blocks(const unsigned char *rgb, int w, int h, int k, int channels, unsigned char *big)
{
    const size_t bigW = (size_t)w * k;
    for (int y = 0; y < h; ++y) {
        unsigned char *row = big + (size_t)y * k * bigW * channels;
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = rgb + ((size_t)y * w + x) * 3;
            for (int i = 0; i < k; ++i) {
                unsigned char *q = row + ((size_t)x * k + i) * channels;
                q[0] = p[0], q[1] = p[1], q[2] = p[2];
                if (channels == 4) q[3] = 255;
            }
        }
        for (int i = 1; i < k; ++i) memcpy(row + i * bigW * channels, row, bigW * channels);
    }
}

// The lines drawn alone at the window's size, black on white, laid over out (K w x K h, channels
// 3 or 4) as K x K blocks of black, opaque.
static void overText(const unsigned char *text, int w, int h, int k, int channels,
                     unsigned char *out)
{
    const size_t bigW = (size_t)w * k;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = text + ((size_t)y * w + x) * 3;
            if (p[0] | p[1] | p[2]) continue;   // the paper
            for (int i = 0; i < k; ++i) {
                unsigned char *q = out + (((size_t)y * k + i) * bigW + (size_t)x * k) * channels;
                for (int j = 0; j < k; ++j, q += channels) {
                    q[0] = q[1] = q[2] = 0;
                    if (channels == 4) q[3] = 255;
                }
            }
        }
}

// The scene with what the look adds to it: the ghosts behind the arm, the drawings over the arm
// (a, null: none), then the trace over both, its width k times its own at k device pixels a pixel.
static void sceneWith(const SceneView *scene, const Annotations *a, const ShotExtras *extras, int k)
{
    if (extras && extras->ghostCount > 0)
        drawSceneGhosts(scene, extras->ghosts, extras->ghostCount);
    else
        drawScene(scene);
    if (a) drawAnnotations(scene, a);
    if (extras) drawTrace(scene, extras->trace, extras->tracePoints, (float)(TRACE_WIDTH * k));
}

// The scene alone at K winW x K winH into rgb (3 bytes a pixel), or, transparent, into rgba: drawn
// on black and on white, a pixel the two agree on is the arm's, the others the background's (so
// a drawing seen through, the ellipsoid, counts as background there).
static int layeredScene(ShotFrames *f, SceneView *scene, const Annotations *drawn,
                        const ShotLook *look, int k, unsigned char *out, char *msg, size_t size)
{
    const int W = scene->winW, H = scene->winH;
    const size_t n = (size_t)W * H;
    if (!look->transparent) {
        sceneWith(scene, drawn, look->extras, k);
        offscreenRead(f->main, out);
        return 0;
    }
    if (!sized(&f->small, n * 3) || !sized(&f->second, n * 3)) {
        snprintf(msg, size, "no memory for a picture of %d x %d pixels", W, H);
        return -1;
    }
    static const float black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 0};
    scene->background = black;
    sceneWith(scene, drawn, look->extras, k);
    offscreenRead(f->main, f->small.data());
    scene->background = white;
    sceneWith(scene, drawn, look->extras, k);
    offscreenRead(f->main, f->second.data());
    const unsigned char *a = f->small.data(), *b = f->second.data();
    for (size_t i = 0; i < n; ++i, a += 3, b += 3, out += 4) {
        const bool arm = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        out[0] = arm ? a[0] : 0, out[1] = arm ? a[1] : 0, out[2] = arm ? a[2] : 0;
        out[3] = arm ? 255 : 0;
    }
    return 0;
}

int shotDrawMain(ShotFrames *f, const Viewer *v, Vec3 *toolAngles, unsigned char *rgb, char *msg,
                 size_t size, const ShotLook *look)
{
    const int k = look->scale > 1 ? look->scale : 1;
    const int layered = k > 1 || look->transparent;
    const int w = v->windows.winW, h = v->windows.winH;
    if (windowAt(&f->main, w * k, h * k, msg, size)) return -1;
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
    viewerScene(&scene, v);
    scene.lists = f->lists;
    scene.background = look->background;
    viewerOverlay(&overlay, v);
    Annotations drawn;
    const Annotations *a =
        annotateNothing(look->annotate) ? nullptr : annotate(&drawn, look->annotate, v);
    if (!layered) {   // the window's own frame: the lines drawn over the scene
        if (!look->blank) sceneWith(&scene, a, look->extras, 1);
        if (!look->blank && !drawOverlayLines(&overlay, toolAngles, look->lines)) {
            snprintf(msg, size, "%s\n", NQMAX_MESSAGE);   // as the display callback ends the viewer
            return SHOT_VIEWER_ENDS;
        }
        if (look->labelLines || look->blank)
            drawLabel(w, h, look->label, look->labelLines, look->blank);
        offscreenRead(f->main, rgb);
        return 0;
    }
    // The scene at the device pixels' size (the aspect, and so the projection, is the window's),
    // then the window's lines as blocks of device pixels over it.
    scene.winW = w * k, scene.winH = h * k;
    const int channels = look->transparent ? 4 : 3;
    if (look->blank)
        memset(rgb, 255, (size_t)w * k * h * k * channels);
    else if (layeredScene(f, &scene, a, look, k, rgb, msg, size))
        return -1;
    if (!sized(&f->text_, (size_t)w * h * 3)) {
        snprintf(msg, size, "no memory for a picture of %d x %d pixels", w, h);
        return -1;
    }
    if (windowAt(&f->text, w, h, msg, size)) return -1;
    static const float paper[4] = {1, 1, 1, 1};
    clearTo(paper);
    if (!look->blank && !drawOverlayLines(&overlay, toolAngles, look->lines)) {
        snprintf(msg, size, "%s\n", NQMAX_MESSAGE);
        return SHOT_VIEWER_ENDS;
    }
    if (look->labelLines) drawLabel(w, h, look->label, look->labelLines, 0);
    offscreenRead(f->text, f->text_.data());
    overText(f->text_.data(), w, h, k, channels, rgb);
    return 0;
}

int shotDrawHelp(ShotFrames *f, int helpW, int helpH, int scale, unsigned char *rgb, char *msg,
                 size_t size)
{
    const int opened = f->help != nullptr;
    if (windowAt(&f->help, helpW, helpH, msg, size)) return -1;
    if (!opened) helpSetUp();   // as the menu does when it opens the window
    drawHelp(helpW, helpH);
    if (scale <= 1) {
        offscreenRead(f->help, rgb);
        return 0;
    }
    // Nothing but text on paper: the window's pixels, each a block.
    if (!sized(&f->small, (size_t)helpW * helpH * 3)) {
        snprintf(msg, size, "no memory for a picture of %d x %d pixels", helpW, helpH);
        return -1;
    }
    offscreenRead(f->help, f->small.data());
    blocks(f->small.data(), helpW, helpH, scale, 3, rgb);
    return 0;
}

void shotFramesRelease(ShotFrames *f)
{
    offscreenRelease();
    offscreenShrink(f->main, SHOT_KEEP_PIXELS);
    offscreenShrink(f->help, SHOT_KEEP_PIXELS);
}
