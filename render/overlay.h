// SPDX-License-Identifier: MIT
// render/overlay.h -- the four status lines drawn over the scene, and one line of bitmap text.
// The lines themselves come from overlayLines (overlaytext/overlaytext.h), which needs no GL.
#ifndef RENDER_OVERLAY_H
#define RENDER_OVERLAY_H

#include "overlaytext/overlaytext.h"
#include "numeric/geom3.h"

// 2D pass over the scene: depth test and lighting off, one unit per pixel, black 8x13 text.
// Returns 1, or 0 with no text drawn when overlayLines gives no lines (an arm longer than NQMAX):
// the viewer ends there, and NQMAX_MESSAGE is the caller's to write.
int drawOverlay(const OverlayView *view, Vec3 *toolAngles);
// drawOverlay with only some of the lines drawn: bit k - 1 of lines set draws line k (top line
// first); the tool angles move on as with all four. drawOverlay is OVERLAY_ALL_LINES.
enum { OVERLAY_ALL_LINES = (1 << OVERLAY_LINES) - 1 };
int drawOverlayLines(const OverlayView *view, Vec3 *toolAngles, unsigned lines);
// The whole viewport cleared to rgba, colour and depth: the paper a caller draws the lines on
// alone, to take them out of the picture (kvo_shot's text drawn larger).
void clearTo(const float rgba[4]);
// count lines of text under the overlay's first two, 15 pixels apart from winH - 45, in its
// black font; with blank, on a window first cleared to white (a frame without a scene).
void drawLabel(int winW, int winH, const char *const *lines, int count, int blank);
// Raster position (x, y), then every byte of s as an unsigned code 0-255 (so 0xE9, 0xEA reach the
// font as 233, 234).
void drawText(int x, int y, const char *s);

#endif
