// SPDX-License-Identifier: MIT
// platform/offscreen/offscreen.h -- GL contexts with no display: the third platform under render/,
// beside the desktop's freeglut windows and the browser's canvases. Each OffscreenWindow is a
// context of its own with a pbuffer surface, on Mesa's EGL surfaceless platform and its software
// rasterizer (llvmpipe): no X server, no Wayland, no GPU. The surface has what the viewer's windows
// have under Xvfb, so that the same GL calls give the same pixels: RGB 8 8 8 with no alpha (EGL
// lists 10-bit configs first, which shade pixels one level off) and a depth buffer of 32 bits (24
// where there is none). This is the only code that knows EGL.
//
// Not thread-safe by itself: a caller that draws from several threads serialises its calls, and
// a window is current on one thread at a time (offscreenRelease before another thread takes it).
#ifndef PLATFORM_OFFSCREEN_OFFSCREEN_H
#define PLATFORM_OFFSCREEN_OFFSCREEN_H

#include <stddef.h>

enum { OFFSCREEN_SIZE_MAX = 8192 };   // width and height, pixels

// The Debian packages that give EGL a driver here, for the messages that say one is missing.
extern const char offscreenPackages[];

struct OffscreenWindow;

// A new context with a w x h surface (1 to OFFSCREEN_SIZE_MAX each), current on the calling
// thread. Null on failure, with a one-line reason in msg (no EGL driver, or the context or the
// surface refused).
OffscreenWindow *offscreenOpen(int w, int h, char *msg, size_t size);
// A new w x h surface for the window, its context and everything in it (display lists) kept;
// the window is current on return. 0, or -1 with the reason in msg (the old surface then stays).
int offscreenResize(OffscreenWindow *win, int w, int h, char *msg, size_t size);
// Gives back the surface and the read buffer of a window larger than maxPixels (w * h): the
// window keeps its context (and its display lists) on a 1 x 1 surface until the next resize.
// Leaves no context current.
void offscreenShrink(OffscreenWindow *win, long maxPixels);
// Makes win current on the calling thread (0), or -1.
int offscreenMakeCurrent(OffscreenWindow *win);
// No context current on the calling thread.
void offscreenRelease();
// The current window's pixels once drawn (the read waits for the drawing): w * h * 3 bytes, RGB,
// top row first. Reads through the window's own buffer, sized with it: no allocation per frame.
void offscreenRead(OffscreenWindow *win, unsigned char *rgb);
void offscreenClose(OffscreenWindow *win);

#endif
