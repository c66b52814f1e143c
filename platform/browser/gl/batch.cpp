// SPDX-License-Identifier: MIT
// Vertices in the GL subset: glBegin and glEnd, each vertex shaded as it comes (light.cpp),
// primitives split into the triangles, lines and points the drawing side takes, and the batch
// that holds them until the kind or the drawing state changes, a flush, or the batch is full.
#include "platform/browser/gl/context.h"

#include <string.h>

void kvoglFlushBatch(KvoglContext *c)
{
    if (c->batchCount == 0) return;
    const KvoglBlend blend = {c->blend ? (int)c->blendSrc : 0, c->blend ? (int)c->blendDst : 0,
                              c->depthMask};
    if (c->batchWindow)
        kvoglSideDraw(c->handle, c->batchPrim, c->batch, c->batchCount, 0, 0, c->width, c->height,
                      c->depthTest, 0, &blend);
    else
        kvoglSideDraw(c->handle, c->batchPrim, c->batch, c->batchCount, c->viewport[0],
                      c->viewport[1], c->viewport[2], c->viewport[3], c->depthTest, c->cullFace,
                      &blend);
    c->batchCount = 0;
}

float *kvoglBatchRoom(KvoglContext *c, int prim, int window, int n)
{
    if (c->batchCount > 0 &&
        (c->batchPrim != prim || c->batchWindow != window || c->batchCount + n > BATCH_VERTICES))
        kvoglFlushBatch(c);
    c->batchPrim = prim;
    c->batchWindow = window;
    float *dst = c->batch + c->batchCount * KVOGL_FLOATS_PER_VERTEX;
    c->batchCount += n;
    return dst;
}

static void emit(KvoglContext *c, int prim, const Vertex *a, const Vertex *b, const Vertex *d)
{
    const int n = prim == KVOGL_TRIANGLES ? 3 : prim == KVOGL_LINES ? 2 : 1;
    float *dst = kvoglBatchRoom(c, prim, 0, n);
    const size_t size = sizeof a->v;
    memcpy(dst, a->v, size);
    if (n > 1) memcpy(dst + KVOGL_FLOATS_PER_VERTEX, b->v, size);
    if (n > 2) memcpy(dst + 2 * KVOGL_FLOATS_PER_VERTEX, d->v, size);
}

// Vertex k of the primitive in progress, split into triangles as Mesa's rasteriser splits it, so
// that colours blend across the same diagonals: quads on their 0-2 diagonal (Mesa's feedback
// reports the 1-3 one, but draws this), each quad of a strip as (2, 0, 3) and (0, 1, 3),
// polygons and fans round their first vertex; the vertex order within each triangle is the one
// Mesa's feedback reports.
static void assemble(KvoglContext *c, const Vertex *v)
{
    const int k = c->primCount++;
    switch (c->primMode) {
    case GL_POINTS:
        emit(c, KVOGL_POINTS, v, nullptr, nullptr);
        break;
    case GL_LINES:
        if (k & 1) emit(c, KVOGL_LINES, &c->prev, v, nullptr);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        if (k > 0) emit(c, KVOGL_LINES, &c->prev, v, nullptr);
        break;
    case GL_TRIANGLES:
        if (k % 3 == 2) emit(c, KVOGL_TRIANGLES, &c->prev2, &c->prev, v);
        break;
    case GL_TRIANGLE_STRIP:
        if (k >= 2) {
            if (k & 1)
                emit(c, KVOGL_TRIANGLES, &c->prev, &c->prev2, v);
            else
                emit(c, KVOGL_TRIANGLES, &c->prev2, &c->prev, v);
        }
        break;
    case GL_TRIANGLE_FAN:
        if (k >= 2) emit(c, KVOGL_TRIANGLES, &c->first, &c->prev, v);
        break;
    case GL_POLYGON:
        if (k >= 2) emit(c, KVOGL_TRIANGLES, &c->prev, v, &c->first);
        break;
    case GL_QUADS:
        // first: vertex 0 of the quad, prev2/prev: vertices 1 and 2.
        if (k % 4 == 3) {
            emit(c, KVOGL_TRIANGLES, &c->first, &c->prev2, &c->prev);
            emit(c, KVOGL_TRIANGLES, &c->first, &c->prev, v);
        }
        break;
    case GL_QUAD_STRIP:
        // prev2, prev: the last pair (v0, v1); now v3 after v2 in first.
        if (k >= 3 && (k & 1)) {
            emit(c, KVOGL_TRIANGLES, &c->first, &c->prev2, v);
            emit(c, KVOGL_TRIANGLES, &c->prev2, &c->prev, v);
        }
        break;
    default:
        break;
    }
    // Keep what the later vertices need.
    switch (c->primMode) {
    case GL_QUADS:
        if (k % 4 == 0)
            c->first = *v;
        else if (k % 4 == 1)
            c->prev2 = *v;
        else if (k % 4 == 2)
            c->prev = *v;
        break;
    case GL_QUAD_STRIP:
        if (k & 1) {
            if (k >= 3) c->prev2 = c->first;   // the new pair: v2 (held in first), v3
            c->prev = *v;
        } else if (k == 0)
            c->prev2 = *v;
        else
            c->first = *v;   // v2, waiting for v3
        break;
    default:
        if (k == 0) c->first = *v;
        c->prev2 = c->prev;
        c->prev = *v;
        break;
    }
}

void glBegin(GLenum mode)
{
    CTX();
    if (kvoglRecorded(c, OP_BEGIN, (int)mode, 0, 0, 0, 0, 0)) return;
    if (c->inBegin || mode > GL_POLYGON) return;   // GL_INVALID_OPERATION / GL_INVALID_ENUM
    c->inBegin = 1;
    c->primMode = mode;
    c->primCount = 0;
}

void glEnd(void)
{
    CTX();
    if (kvoglRecorded(c, OP_END, 0, 0, 0, 0, 0, 0)) return;
    if (!c->inBegin) return;
    if (c->primMode == GL_LINE_LOOP && c->primCount > 1)
        emit(c, KVOGL_LINES, &c->prev, &c->first, nullptr);
    c->inBegin = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (kvoglRecorded(c, OP_VERTEX, 0, 0, x, y, z, 1)) return;
    if (!c->inBegin) return;
    const float obj[4] = {x, y, z, 1.0f};
    Vertex v;
    kvoglShadeVertex(c, obj, &v);
    assemble(c, &v);
}

void glVertex2f(GLfloat x, GLfloat y)
{
    glVertex3f(x, y, 0.0f);
}

// No texturing: the coordinates are accepted and have no effect.
void glTexCoord2f(GLfloat, GLfloat) {}

void glTexCoord2fv(const GLfloat *) {}
