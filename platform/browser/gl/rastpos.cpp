// SPDX-License-Identifier: MIT
// The raster position and bitmaps in the GL subset: the position transformed and clipped as a
// vertex, with its colour; a bitmap as one point per set bit, in window coordinates, in the
// raster colour and depth, placed as Mesa places it.
#include "platform/browser/gl/context.h"

#include <math.h>
#include <string.h>

void kvoglSetRasterPos(KvoglContext *c, float x, float y)
{
    kvoglUpdateDerived(c);
    const float obj[4] = {x, y, 0.0f, 1.0f};
    Vertex v;
    kvoglShadeVertex(c, obj, &v);
    const float *p = v.v;
    KvoglRaster *r = &c->raster;
    r->valid = -p[3] <= p[0] && p[0] <= p[3] && -p[3] <= p[1] && p[1] <= p[3] && -p[3] <= p[2] &&
               p[2] <= p[3];
    if (!r->valid) return;
    const float sx = c->viewport[2] * 0.5f, sy = c->viewport[3] * 0.5f;
    r->x = p[0] / p[3] * sx + (c->viewport[0] + sx);
    r->y = p[1] / p[3] * sy + (c->viewport[1] + sy);
    r->z = p[2] / p[3] * 0.5f + 0.5f;
    memcpy(r->color, p + 4, sizeof r->color);
}

void glRasterPos2i(GLint x, GLint y)
{
    CTX();
    if (kvoglRecorded(c, OP_RASTER_POS, 0, 0, (float)x, (float)y, 0, 0)) return;
    kvoglSetRasterPos(c, (float)x, (float)y);
}

// Rows run bottom up, each whole bytes wide, most significant bit leftmost (GL's unpacking with
// alignment 1).
void kvoglDrawBitmap(KvoglContext *c, int width, int height, float xorig, float yorig, float xmove,
                     float ymove, const unsigned char *bits)
{
    KvoglRaster *r = &c->raster;
    if (!r->valid) return;
    // Mesa's placement: the raster position nudged up by 1e-4, less the origin, rounded down.
    const float epsilon = 0.0001f;
    const int x0 = (int)floorf(r->x + epsilon - xorig), y0 = (int)floorf(r->y + epsilon - yorig);
    const int rowBytes = (width + 7) / 8;
    const float sx = 2.0f / c->width, sy = 2.0f / c->height, z = r->z * 2.0f - 1.0f;
    for (int j = 0; j < height && bits; ++j)
        for (int i = 0; i < width; ++i) {
            if (!(bits[j * rowBytes + i / 8] & (0x80 >> (i % 8)))) continue;
            float *dst = kvoglBatchRoom(c, KVOGL_POINTS, 1, 1);
            dst[0] = (x0 + i + 0.5f) * sx - 1.0f;
            dst[1] = (y0 + j + 0.5f) * sy - 1.0f;
            dst[2] = z;
            dst[3] = 1.0f;
            memcpy(dst + 4, r->color, sizeof r->color);
        }
    r->x += xmove;
    r->y += ymove;
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bitmap)
{
    CTX();
    if (width < 0 || height < 0) return;
    if (c->compiling && kvoglRecordBitmap(c, width, height, xorig, yorig, xmove, ymove, bitmap))
        return;
    kvoglDrawBitmap(c, width, height, xorig, yorig, xmove, ymove, bitmap);
}

const KvoglRaster *kvoglRaster()
{
    return kvoglActive ? &kvoglActive->raster : nullptr;
}
