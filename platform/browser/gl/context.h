// SPDX-License-Identifier: MIT
// platform/browser/gl/context.h -- the record of one GL context, declared once for every file of
// the GL subset, and the routines those files call in one another. The program never includes it:
// it sees platform/browser/include/GL and, through the GLUT layer, platform/browser/gl/kvogl.h.
//
// One file per concern, each owning its part of the record: context.cpp the context's life, the
// capabilities, the viewport and the clear; matrix.cpp the matrix stacks and the matrices
// derived from them; light.cpp the current colour and normal, the material, the lights and
// per-vertex lighting; batch.cpp primitive assembly and the vertex batch; dlist.cpp display
// lists; rastpos.cpp the raster position and bitmaps. Everything is single precision with
// Mesa's formulas and operation order, so that vertices land where the desktop puts them.
#ifndef PLATFORM_BROWSER_GL_CONTEXT_H
#define PLATFORM_BROWSER_GL_CONTEXT_H

#include "platform/browser/gl/kvogl.h"

#ifndef KVO_BROWSER_GL_H
#error "<GL/gl.h> must be platform/browser/include's: Emscripten's own GL is not for this layer"
#endif

enum {
    MODELVIEW_DEPTH = 32,   // GL's minimums: 32 and 2; Mesa has 32 and 32
    PROJECTION_DEPTH = 32,
    LIGHT_COUNT = 8,
    LIST_MAX = 1024,          // list names 1 .. LIST_MAX - 1
    LIST_NESTING = 64,        // GL_MAX_LIST_NESTING
    BATCH_VERTICES = 16384,   // sent at once; a primitive never straddles two batches
};

// A display list is a tape of these; replay runs the same code as the immediate calls.
enum ListOpCode {
    OP_BEGIN,
    OP_END,
    OP_VERTEX,
    OP_NORMAL,
    OP_COLOR,
    OP_TRANSLATE,
    OP_ROTATE,
    OP_MULT_COLUMN,   // a[0..3] is column i0 of a matrix; column 3 multiplies
    OP_LOAD_IDENTITY,
    OP_PUSH,
    OP_POP,
    OP_MATRIX_MODE,
    OP_ENABLE,
    OP_DISABLE,
    OP_CALL,
    OP_LIGHT,   // light i0, parameter i1, up to 4 values
    OP_LIGHT_MODEL,
    OP_VIEWPORT,
    OP_CLEAR_COLOR,
    OP_CLEAR,
    OP_RASTER_POS,
    OP_BITMAP,   // size and origin; the next op: move and the offset of the bits in the list
    OP_DATA,
    OP_BLEND_FUNC,   // i0, i1: the two factors
    OP_DEPTH_MASK,   // i0: the flag
};

struct ListOp {
    int code, i0, i1;
    float a[4];
};

// A list's tape and bitmap bytes live in this layer's heap, not in the drawing side: a drawing
// side that loses its resources (a lost WebGL context) loses nothing of the lists.
struct List {
    ListOp *ops;
    int count, capacity;
    unsigned char *bits;   // the bitmaps' bytes
    int bitCount, bitCapacity;
    int used;
};

struct Light {
    float ambient[4], diffuse[4], specular[4];
    float position[4];   // eye coordinates
    float spotDirection[3];
    float spotExponent, spotCutoff;
    float attenuation[3];
    int enabled;
};

struct Vertex {
    float v[KVOGL_FLOATS_PER_VERTEX];   // clip x, y, z, w; r, g, b, a
};

struct KvoglContext {
    int handle, width, height;

    // matrix.cpp
    float modelview[MODELVIEW_DEPTH][16], projection[PROJECTION_DEPTH][16];
    int modelviewTop, projectionTop;
    GLenum matrixMode;
    float mvp[16];           // projection * modelview
    float normalMatrix[9];   // inverse transpose of the modelview's upper 3x3, column-major
    int mvpValid, normalValid;
    float pendingMatrix[16];   // a listed matrix, column by column

    // light.cpp
    float color[4], normal[3];
    float ambient[4], diffuse[4], specular[4], emission[4], shininess;   // front material
    float sceneAmbient[4];
    Light lights[LIGHT_COUNT];
    int lighting, colorMaterial, normalize;

    // context.cpp
    int depthTest, cullFace;
    int blend, depthMask;        // GL_BLEND, and whether depth is written (GL's start: 0, 1)
    GLenum blendSrc, blendDst;   // glBlendFunc's factors (GL's start: GL_ONE, GL_ZERO)
    int viewport[4];
    float clearColor[4];

    // rastpos.cpp
    KvoglRaster raster;

    // batch.cpp. Primitive assembly: the mode, the count so far and the vertices a later one
    // still needs.
    GLenum primMode;
    int inBegin, primCount;
    Vertex first, prev, prev2;
    // Batching: vertices of one kind, sent when the kind or the drawing state changes.
    float *batch;
    int batchCount, batchPrim, batchWindow;

    // dlist.cpp
    List lists[LIST_MAX];
    int compiling, executeWhileCompiling, nesting;
    GLuint compileList;
};

// The current context; null when there is none. Each GL call works on it, and without one does
// nothing, as GL does without a current context.
extern KvoglContext *kvoglActive;

#define CTX(...)                                                                                   \
    KvoglContext *c = kvoglActive;                                                                 \
    if (!c) return __VA_ARGS__

// context.cpp. A capability on or off, as glEnable and a list's replay set it.
void kvoglSetCap(KvoglContext *c, GLenum cap, int on);
// glBlendFunc's factors and glDepthMask's flag, as the calls and a list's replay set them.
void kvoglSetBlendFunc(KvoglContext *c, GLenum src, GLenum dst);
void kvoglSetDepthMask(KvoglContext *c, int on);

// matrix.cpp. Matrices are column-major, element (row, col) at m[col * 4 + row], as GL and Mesa
// keep them.
extern const float kvoglIdentity[16];
void kvoglInitMatrices(KvoglContext *c);
void kvoglTranslateTop(KvoglContext *c, float x, float y, float z);
void kvoglRotateTop(KvoglContext *c, float angle, float x, float y, float z);   // degrees
void kvoglMultColumn(KvoglContext *c, int k, const float *column);              // k = 3 multiplies
// The product and the normal matrix, made again if the stacks have changed since.
void kvoglUpdateDerived(KvoglContext *c);

// out = m * v, four floats each; out is not v.
inline void kvoglTransform4(float *out, const float *m, const float *v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
}

inline float kvoglClamp01(float x)
{
    return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
}

// light.cpp
void kvoglInitLighting(KvoglContext *c);
void kvoglSetColor(KvoglContext *c, float r, float g, float b, float a);
void kvoglSetLight(KvoglContext *c, GLenum which, GLenum pname, const float *p);
void kvoglSetSceneAmbient(KvoglContext *c, const float *rgba);
// The vertex obj (x, y, z, w) as it leaves for the drawing side: clip coordinates and its
// colour, lit or the current colour.
void kvoglShadeVertex(KvoglContext *c, const float *obj, Vertex *out);

// batch.cpp
void kvoglFlushBatch(KvoglContext *c);
// Room for n more vertices of prim in window (bitmap) or clip coordinates.
float *kvoglBatchRoom(KvoglContext *c, int prim, int window, int n);

// dlist.cpp
// While compiling, records the call; tells whether it stays on tape only (it does not also run
// now, as it does under GL_COMPILE_AND_EXECUTE).
bool kvoglRecord(KvoglContext *c, int code, int i0, int i1, float a0, float a1, float a2, float a3);
inline bool kvoglRecorded(KvoglContext *c, int code, int i0, int i1, float a0, float a1, float a2,
                          float a3)
{
    return c->compiling && kvoglRecord(c, code, i0, i1, a0, a1, a2, a3);
}
// glBitmap while compiling: the call and a copy of its bytes; tells as kvoglRecord does.
bool kvoglRecordBitmap(KvoglContext *c, int width, int height, float xorig, float yorig,
                       float xmove, float ymove, const unsigned char *bitmap);
void kvoglClearList(List *list);
void kvoglReplay(KvoglContext *c, GLuint name);

// rastpos.cpp
void kvoglSetRasterPos(KvoglContext *c, float x, float y);
void kvoglDrawBitmap(KvoglContext *c, int width, int height, float xorig, float yorig, float xmove,
                     float ymove, const unsigned char *bits);

#endif
