// SPDX-License-Identifier: MIT
// platform/browser/gl/kvogl.h -- what lies behind the GL subset of platform/browser/include/GL: one
// GL context per window, the transform and lighting done here in single precision as fixed-function
// GL does it, and the few calls that hand finished vertices to the drawing side (the browser's
// WebGL, or a test's capture).
//
// Every vertex leaves this layer as clip coordinates (x, y, z, w) and a lit RGBA colour, eight
// floats; the drawing side clips, divides, tests depth and rasterises. Quads, quad strips and
// polygons arrive as triangles, line loops and strips as separate lines, bitmaps as one point per
// set pixel. Nothing here allocates once a context's lists are compiled.
#ifndef PLATFORM_BROWSER_GL_KVOGL_H
#define PLATFORM_BROWSER_GL_KVOGL_H

#include <GL/gl.h>

enum { KVOGL_TRIANGLES = 0, KVOGL_LINES = 1, KVOGL_POINTS = 2, KVOGL_FLOATS_PER_VERTEX = 8 };

struct KvoglContext;

// A context for a drawable of width x height pixels; handle names it to the drawing side.
// Null when memory is out. The first context made becomes current if none is.
KvoglContext *kvoglCreateContext(int handle, int width, int height);
void kvoglDestroyContext(KvoglContext *ctx);   // current: no context is current afterwards
void kvoglMakeCurrent(KvoglContext *ctx);      // null: none
// Sends what is batched to the drawing side (glFlush and a buffer swap do it too).
void kvoglFlush();

// The current context's matrices as GL keeps them (column-major floats) and its raster position.
const float *kvoglMatrix(GLenum mode);
struct KvoglRaster {
    int valid;
    float x, y, z;   // window coordinates
    float color[4];
};
const KvoglRaster *kvoglRaster();

extern "C" {
// The drawing side. mask holds GL_COLOR_BUFFER_BIT and GL_DEPTH_BUFFER_BIT (depth cleared to 1,
// and written by the batches after it until one says otherwise).
void kvoglSideClear(int handle, unsigned mask, float r, float g, float b, float a);
// How a batch is written: blended with GL's factors src and dst (both 0: not blended, written
// as it comes), and with the depth written or not.
struct KvoglBlend {
    int src, dst, depthMask;
};
// count vertices of prim, KVOGL_FLOATS_PER_VERTEX floats each, drawn through the viewport
// (x, y, width, height), with the depth test (GL_LESS) and back-face culling (counter-clockwise
// front) on or off, blended and written as blend says.
void kvoglSideDraw(int handle, int prim, const float *vertices, int count, int x, int y, int width,
                   int height, int depthTest, int cullFace, const KvoglBlend *blend);
void kvoglSideFlush(int handle);
}

#endif
