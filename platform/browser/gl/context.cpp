// SPDX-License-Identifier: MIT
// GL contexts of the GL subset (platform/browser/gl/kvogl.h): their making and ending, the current
// one, and the state that belongs to no other file: the capabilities, the viewport, the clear
// colour and the clear, and the flush that hands the batch to the drawing side.
#include "platform/browser/gl/context.h"

#include <stdlib.h>
#include <string.h>

// Keeps the pointer to the current context and the calls that create, switch and end contexts or
// change drawing state. An entry point such as glEnable fetches the current context, offers the
// call to the display list being compiled and, unless it stays on tape only, applies it through a
// routine that list replay uses too. Batched vertices are drawn with the state in force when they
// are sent, so the batch is flushed before such state changes. Clearing and switching contexts
// flush first as well, which keeps drawing in call order.
KvoglContext *kvoglActive;

void kvoglSetCap(KvoglContext *c, GLenum cap, int on)
{
    switch (cap) {
    case GL_LIGHTING:
        c->lighting = on;
        break;
    case GL_COLOR_MATERIAL:
        c->colorMaterial = on;
        if (on) {
            // Turning it on copies the current colour into the material at once; from then on
            // kvoglSetColor keeps the two in step. Turning it off leaves the last copied values in
            // place.
            memcpy(c->ambient, c->color, sizeof c->color);
            memcpy(c->diffuse, c->color, sizeof c->color);
        }
        break;
    case GL_NORMALIZE:
        c->normalize = on;
        break;
    case GL_DEPTH_TEST:
        // The flush must come before the assignment, or vertices already batched would be drawn
        // with the new setting. An unchanged value skips it, so repeated glEnable calls do not
        // split the batch.
        if (c->depthTest != on) kvoglFlushBatch(c);
        c->depthTest = on;
        break;
    case GL_CULL_FACE:
        if (c->cullFace != on) kvoglFlushBatch(c);
        c->cullFace = on;
        break;
    case GL_BLEND:
        if (c->blend != on) kvoglFlushBatch(c);
        c->blend = on;
        break;
    default:
        // GL_LIGHT0 + 3 switches lights[3]. No flush is needed, since batched vertices already
        // carry their lit colour. Other capabilities are ignored.
        if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + LIGHT_COUNT)
            c->lights[cap - GL_LIGHT0].enabled = on;
        break;
    }
}

void kvoglSetBlendFunc(KvoglContext *c, GLenum src, GLenum dst)
{
    if (c->blendSrc != src || c->blendDst != dst) kvoglFlushBatch(c);
    c->blendSrc = src, c->blendDst = dst;
}

void kvoglSetDepthMask(KvoglContext *c, int on)
{
    if (c->depthMask != on) kvoglFlushBatch(c);
    c->depthMask = on;
}

void glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    CTX();
    if (kvoglRecorded(c, OP_BLEND_FUNC, (int)sfactor, (int)dfactor, 0, 0, 0, 0)) return;
    kvoglSetBlendFunc(c, sfactor, dfactor);
}

void glDepthMask(GLboolean flag)
{
    CTX();
    if (kvoglRecorded(c, OP_DEPTH_MASK, flag != 0, 0, 0, 0, 0, 0)) return;
    kvoglSetDepthMask(c, flag != 0);
}

void glEnable(GLenum cap)
{
    CTX();
    if (kvoglRecorded(c, OP_ENABLE, (int)cap, 0, 0, 0, 0, 0)) return;
    kvoglSetCap(c, cap, 1);
}

void glDisable(GLenum cap)
{
    CTX();
    if (kvoglRecorded(c, OP_DISABLE, (int)cap, 0, 0, 0, 0, 0)) return;
    kvoglSetCap(c, cap, 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    CTX();
    if (kvoglRecorded(c, OP_VIEWPORT, x, y, (float)width, (float)height, 0, 0)) return;
    // The check comes after recording, so a negative size goes on tape and is refused when replay
    // calls this function again.
    if (width < 0 || height < 0) return;   // GL_INVALID_VALUE
    kvoglFlushBatch(c);
    c->viewport[0] = x, c->viewport[1] = y, c->viewport[2] = width, c->viewport[3] = height;
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    CTX();
    if (kvoglRecorded(c, OP_CLEAR_COLOR, 0, 0, red, green, blue, alpha)) return;
    c->clearColor[0] = kvoglClamp01(red), c->clearColor[1] = kvoglClamp01(green);
    c->clearColor[2] = kvoglClamp01(blue), c->clearColor[3] = kvoglClamp01(alpha);
}

void glClear(GLbitfield mask)
{
    CTX();
    if (kvoglRecorded(c, OP_CLEAR, (int)mask, 0, 0, 0, 0, 0)) return;
    // Vertices issued before the clear have to reach the drawing side before it, or they would
    // appear on top of the cleared buffer.
    kvoglFlushBatch(c);
    // As GL: the depth buffer is cleared only while it is written.
    if (!c->depthMask) mask &= ~(GLbitfield)GL_DEPTH_BUFFER_BIT;
    kvoglSideClear(c->handle, mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), c->clearColor[0],
                   c->clearColor[1], c->clearColor[2], c->clearColor[3]);
}

void glFlush(void)
{
    kvoglFlush();
}

KvoglContext *kvoglCreateContext(int handle, int width, int height)
{
    // Zeroed memory gives empty lists, no open primitive and capabilities that are off; below,
    // only starting values other than zero need setting.
    KvoglContext *c = (KvoglContext *)calloc(1, sizeof(KvoglContext));
    if (!c) return nullptr;
    c->batch = (float *)malloc(BATCH_VERTICES * KVOGL_FLOATS_PER_VERTEX * sizeof(float));
    if (!c->batch) {
        free(c);
        return nullptr;
    }
    c->handle = handle;
    c->width = width;
    c->height = height;
    kvoglInitMatrices(c);
    kvoglInitLighting(c);
    c->viewport[2] = width;
    c->viewport[3] = height;
    c->depthMask = 1;
    c->blendSrc = GL_ONE, c->blendDst = GL_ZERO;
    c->raster.valid = 1;
    static const float white[4] = {1, 1, 1, 1};
    memcpy(c->raster.color, white, 16);
    if (!kvoglActive) kvoglActive = c;
    return c;
}

void kvoglDestroyContext(KvoglContext *c)
{
    if (!c) return;
    // Cleared before the memory goes, so that later GL calls find no context and return.
    if (c == kvoglActive) kvoglActive = nullptr;
    for (int k = 0; k < LIST_MAX; ++k) kvoglClearList(&c->lists[k]);
    free(c->batch);
    free(c);
}

void kvoglMakeCurrent(KvoglContext *c)
{
    // The outgoing context's vertices are sent while it is still current. Making the same context
    // current again costs no flush.
    if (kvoglActive && kvoglActive != c) kvoglFlushBatch(kvoglActive);
    kvoglActive = c;
}

void kvoglFlush()
{
    if (!kvoglActive) return;
    kvoglFlushBatch(kvoglActive);
    kvoglSideFlush(kvoglActive->handle);
}
