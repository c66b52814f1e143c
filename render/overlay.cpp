// SPDX-License-Identifier: MIT
#include "render/overlay.h"

#include "overlaytext/overlaytext.h"
#include "numeric/geom3.h"

#include "platform/platform.h"
#include <string.h>

// 2D pass: one unit = one pixel, origin bottom-left; the scene re-enables depth, light.
static void textPass(int winW, int winH)
{
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, winW, winH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, winW, 0, winH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    // Set before any drawText, because glRasterPos2i latches the current colour; with lighting
    // still on it would latch a lit one.
    glColor3d(0, 0, 0);
}

int drawOverlay(const OverlayView *view, Vec3 *toolAngles)
{
    return drawOverlayLines(view, toolAngles, OVERLAY_ALL_LINES);
}

int drawOverlayLines(const OverlayView *view, Vec3 *toolAngles, unsigned lines)
{
    const int winW = view->winW, winH = view->winH;
    OverlayText text;

    textPass(winW, winH);

    // textPass has already run, so a return of 0 still leaves the 2D matrices loaded and depth
    // test off.
    if (!overlayLines(&text, view, toolAngles)) return 0;
    // Baselines count up from the bottom edge: winH = 600 gives 585, 570, 18 and 3.
    const int y[OVERLAY_LINES] = {winH - 15, winH - 30, 18, 3};
    for (int k = 0; k < OVERLAY_LINES; ++k)
        if (lines & 1u << k) drawText(0, y[k], text.line[k]);
    return 1;
}

void clearTo(const float rgba[4])
{
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void drawLabel(int winW, int winH, const char *const *lines, int count, int blank)
{
    static const float white[4] = {1, 1, 1, 1};
    // Clearing after the text would wipe it.
    if (blank) clearTo(white);
    textPass(winW, winH);
    for (int i = 0; i < count; ++i) drawText(0, winH - 45 - 15 * i, lines[i]);
}

void drawText(int x, int y, const char *s)
{
    const size_t n = strlen(s);
    // Set once per string, since each glutBitmapCharacter advances it by the glyph's width. A
    // start outside the window is invalid and GL drops the whole string, as when y is negative.
    glRasterPos2i(x, y);
    // A plain char is signed here: 0xE9 would become -23, which the font skips.
    for (size_t i = 0; i < n; ++i) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, (unsigned char)s[i]);
}
