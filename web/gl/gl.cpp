// SPDX-License-Identifier: MIT
// The GL 1.1 subset of web/include/GL/gl.h: state, matrix stacks, per-vertex lighting, primitive
// assembly, display lists and bitmaps, in single precision with the formulas and the operation
// order of Mesa's fixed-function path, so that vertices land where the desktop puts them.
#include "web/gl/kvogl.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef KVO_WEB_GL_H
#error "<GL/gl.h> must be web/include's: Emscripten's own GL headers are not for this layer"
#endif

// Turns immediate-mode calls into batches of clip-space vertices with finished colours and hands
// them to the kvoglSide functions. A vertex goes from glVertex3f through shadeVertex, which
// applies matrices and lighting, to assemble, which splits primitives into points, lines and
// triangles, and then waits in the batch for flushBatch. The state sits in the KvoglContext that
// `current` points to. While a list compiles, recorded calls go onto its tape, and replay later
// runs them through the same routines. State that flushBatch reads may change only after a flush,
// or waiting vertices would be drawn with the new values.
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
};

// One entry of the tape: integers and enums in i0 and i1, floats in a. Entries have a fixed size,
// so a call that does not fit takes several: four for a matrix, two for a bitmap.
struct ListOp {
    int code, i0, i1;
    float a[4];
};

// `used` marks a reserved name and says nothing about the contents: glGenLists sets it on lists
// that are still empty. Ops refer to `bits` by offset, not by pointer, because realloc may move
// the block while the list grows.
struct List {
    ListOp *ops;
    int count, capacity;
    unsigned char *bits;   // the bitmaps' bytes
    int bitCount, bitCapacity;
    int used;
};

// position and spotDirection are stored after the modelview has been applied, so later matrix
// calls do not move the light. A position with w = 0 is a direction.
struct Light {
    float ambient[4], diffuse[4], specular[4];
    float position[4];   // eye coordinates
    float spotDirection[3];
    float spotExponent, spotCutoff;
    float attenuation[3];
    int enabled;
};

// Shading is finished before assembly, so a vertex kept for a later triangle needs no normal, and
// colour, light or matrix calls made in between cannot alter it.
struct Vertex {
    float v[KVOGL_FLOATS_PER_VERTEX];   // clip x, y, z, w; r, g, b, a
};

// kvoglCreateContext allocates this zeroed and then fills in the start values that are not zero,
// so a new field starts at 0 unless it is set there. The context owns the batch and both arrays of
// each list.
struct KvoglContext {
    int handle, width, height;

    float modelview[MODELVIEW_DEPTH][16], projection[PROJECTION_DEPTH][16];
    int modelviewTop, projectionTop;
    GLenum matrixMode;
    float mvp[16];           // projection * modelview
    float normalMatrix[9];   // inverse transpose of the modelview's upper 3x3, column-major
    // Cleared by matrixChanged and set by updateDerived, so the derived matrices are recomputed
    // when a vertex needs them and not at each matrix call.
    int mvpValid, normalValid;

    float color[4], normal[3];
    float ambient[4], diffuse[4], specular[4], emission[4], shininess;   // front material
    float sceneAmbient[4];
    Light lights[LIGHT_COUNT];
    int lighting, colorMaterial, normalize, depthTest, cullFace;

    int viewport[4];
    float clearColor[4];
    KvoglRaster raster;

    // Primitive assembly: the mode, the count so far and the vertices a later one still needs.
    GLenum primMode;
    int inBegin, primCount;
    // What these hold depends on the mode: assemble gives them other roles for quads and quad
    // strips than for the rest.
    Vertex first, prev, prev2;

    // Batching: vertices of one kind, sent when the kind or the drawing state changes.
    float *batch;
    // batchCount counts vertices, not floats. batchWindow is 1 for bitmap points, which are placed
    // on the whole surface and not in the viewport.
    int batchCount, batchPrim, batchWindow;

    List lists[LIST_MAX];
    int compiling, executeWhileCompiling, nesting;
    GLuint compileList;
    float pendingMatrix[16];
};

// The context the gl calls work on. It is null before the first one is created and after the
// current one is destroyed.
static KvoglContext *current;

// ---------------------------------------------------------------------------------------------
// Matrices: column-major, element (row, col) at m[col * 4 + row], as GL and Mesa keep them.

static const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// product = a * b, Mesa's matmul4 term order; product may be a or b.
static void matMul4(float *product, const float *a, const float *b)
{
    // The result is built apart, since multTop passes the same matrix as product and a, and
    // writing in place would spoil elements still to be read.
    float p[16];
    for (int i = 0; i < 4; ++i) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; ++j)
            p[j * 4 + i] =
                ai0 * b[j * 4] + ai1 * b[j * 4 + 1] + ai2 * b[j * 4 + 2] + ai3 * b[j * 4 + 3];
    }
    memcpy(product, p, sizeof p);
}

static float *topMatrix(KvoglContext *c)
{
    return c->matrixMode == GL_PROJECTION ? c->projection[c->projectionTop]
                                          : c->modelview[c->modelviewTop];
}

// Must follow a change of the top matrix, or vertices go on using the old product. The normal
// matrix comes from the modelview alone, so a projection change leaves it valid.
static void matrixChanged(KvoglContext *c)
{
    c->mvpValid = 0;
    if (c->matrixMode == GL_MODELVIEW) c->normalValid = 0;
}

static void multTop(KvoglContext *c, const float *m)
{
    float *top = topMatrix(c);
    matMul4(top, top, m);
    matrixChanged(c);
}

// Multiplies by a translation in place: only the last column changes, and each line reads just its
// own old element of it, so no copy is needed. On an identity, (2, 3, 4) gives the last column (2,
// 3, 4, 1).
static void translateTop(KvoglContext *c, float x, float y, float z)
{
    float *m = topMatrix(c);
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
    matrixChanged(c);
}

// Mesa's _math_matrix_rotate: the three coordinate axes get exact zeros and ones.
static void rotateTop(KvoglContext *c, float angle, float x, float y, float z)
{
    const float s = (float)sin(angle * M_PI / 180.0), co = (float)cos(angle * M_PI / 180.0);
    float m[16];
    memcpy(m, Identity, sizeof m);
#define M(row, col) m[(col)*4 + (row)]
    // Set when the axis lies along x, y or z. Only its sign counts then, so (0, 0, 5) turns like
    // (0, 0, 1). For that axis and 90 degrees, M(1, 0) is 1 and M(0, 1) is -1, which takes x to y.
    // A zero vector leaves the flag at 0 and is caught by the length test below.
    int optimized = 0;
    if (x == 0.0f) {
        if (y == 0.0f) {
            if (z != 0.0f) {
                optimized = 1;
                M(0, 0) = co;
                M(1, 1) = co;
                M(0, 1) = z < 0.0f ? s : -s;
                M(1, 0) = z < 0.0f ? -s : s;
            }
        } else if (z == 0.0f) {
            optimized = 1;
            M(0, 0) = co;
            M(2, 2) = co;
            M(0, 2) = y < 0.0f ? -s : s;
            M(2, 0) = y < 0.0f ? s : -s;
        }
    } else if (y == 0.0f && z == 0.0f) {
        optimized = 1;
        M(1, 1) = co;
        M(2, 2) = co;
        M(1, 2) = x < 0.0f ? s : -s;
        M(2, 1) = x < 0.0f ? -s : s;
    }
    if (!optimized) {
        const float mag = sqrtf(x * x + y * y + z * z);
        if (mag <= 1.0e-4f) return;   // no axis: no rotation
        x /= mag;
        y /= mag;
        z /= mag;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - co;
        // The general axis needs unit length, hence the division above. Each entry is one_c times
        // a product of two axis components, plus co on the diagonal, or plus or minus s times the
        // third component off it.
        M(0, 0) = (one_c * xx) + co;
        M(0, 1) = (one_c * xy) - zs;
        M(0, 2) = (one_c * zx) + ys;
        M(1, 0) = (one_c * xy) + zs;
        M(1, 1) = (one_c * yy) + co;
        M(1, 2) = (one_c * yz) - xs;
        M(2, 0) = (one_c * zx) - ys;
        M(2, 1) = (one_c * yz) + xs;
        M(2, 2) = (one_c * zz) + co;
    }
#undef M
    multTop(c, m);
}

// Has to run before mvp or normalMatrix is read. A run of matrix calls thus costs one product and
// one inverse at the next vertex.
static void updateDerived(KvoglContext *c)
{
    if (!c->mvpValid) {
        matMul4(c->mvp, c->projection[c->projectionTop], c->modelview[c->modelviewTop]);
        c->mvpValid = 1;
    }
    if (!c->normalValid) {
        // The normal matrix is the transposed inverse; n' = n * inverse(M), as GL has it.
        const float *m = c->modelview[c->modelviewTop];
        // The rows of the upper 3x3 are a b cc, d e f and g h k; cc is so spelt because c is the
        // context.
        const float a = m[0], b = m[4], cc = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                    k = m[10];
        // Cofactors of the first row. Multiplied by that row they give the determinant, and they
        // serve again as the first row of the result.
        const float A = e * k - f * h, B = f * g - d * k, C = d * h - e * g;
        const float det = a * A + b * B + cc * C;
        // A singular modelview gets r = 0 and so a zero normal matrix, not a division by zero.
        // Normals then come out zero, and a light adds only its ambient part.
        const float r = det != 0.0f ? 1.0f / det : 0.0f;
        // inverse (row, col) = cofactor (col, row) / det, so the transposed inverse holds each
        // cofactor in its own place. Column-major: n[col * 3 + row].
        float *n = c->normalMatrix;
        // For a scale of (2, 1, 1), A = 1 and det = 2, so n[0] = 0.5 while n[4] = n[8] = 1. The
        // normal (1, 1, 0) becomes (0.5, 1, 0), which stays perpendicular to the stretched
        // surface.
        n[0] = A * r, n[3] = B * r, n[6] = C * r;
        n[1] = (cc * h - b * k) * r, n[4] = (a * k - cc * g) * r, n[7] = (b * g - a * h) * r;
        n[2] = (b * f - cc * e) * r, n[5] = (cc * d - a * f) * r, n[8] = (a * e - b * d) * r;
        c->normalValid = 1;
    }
}

// out must not overlap v: the later rows still read the whole of v after the first results are
// written.
static void transform4(float *out, const float *m, const float *v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
}

// ---------------------------------------------------------------------------------------------
// Lighting: GL 1.1's per-vertex formula, front material, local viewer and two-side off.

static float dot3(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static float clamp01(float x)
{
    return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
}

// Adds up emission, scene ambient and each enabled light, and clamps only the final sum, so
// partial sums may pass 1. eye and n are in eye coordinates, and n is used at the length it comes
// with. Alpha is the material's diffuse alpha, which the lights do not touch.
static void litColor(const KvoglContext *c, const float *eye, const float *n, float *out)
{
    float rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = c->emission[i] + c->ambient[i] * c->sceneAmbient[i];
    for (int l = 0; l < LIGHT_COUNT; ++l) {
        const Light *light = &c->lights[l];
        if (!light->enabled) continue;
        float L[3], att = 1.0f;
        // A nonzero w makes the light positional, with distance, attenuation and perhaps a spot
        // cone. With w = 0 the light is directional and att stays 1.
        if (light->position[3] != 0.0f) {
            for (int i = 0; i < 3; ++i) L[i] = light->position[i] / light->position[3] - eye[i];
            const float d = sqrtf(dot3(L, L));
            // A vertex exactly at the light keeps L = 0, which avoids a division by zero and
            // leaves it without diffuse or specular light.
            if (d > 0.0f)
                for (int i = 0; i < 3; ++i) L[i] /= d;
            att = 1.0f / (light->attenuation[0] + light->attenuation[1] * d +
                          light->attenuation[2] * d * d);
            if (light->spotCutoff != 180.0f) {
                const float minusL[3] = {-L[0], -L[1], -L[2]};
                const float sd = dot3(minusL, light->spotDirection);
                const float cutoff = cosf(light->spotCutoff * (float)(M_PI / 180.0));
                // Outside the cone att becomes 0, which also removes the light's ambient part,
                // since att scales all three terms. A cutoff of 60 degrees compares sd with a
                // cosine of 0.5.
                att *= sd < cutoff ? 0.0f : powf(sd, light->spotExponent);
            }
        } else {
            const float d = sqrtf(dot3(light->position, light->position));
            for (int i = 0; i < 3; ++i) L[i] = d > 0.0f ? light->position[i] / d : 0.0f;
        }
        const float nl = dot3(n, L);
        const float diffuse = nl > 0.0f ? nl : 0.0f;
        float specular = 0.0f;
        // A surface turned away from the light gets no highlight, even where the half vector would
        // give one.
        if (nl > 0.0f) {
            // The viewer is taken to be infinitely far along +z, so the half vector is L + (0, 0,
            // 1), and the vertex position does not enter it.
            float H[3] = {L[0], L[1], L[2] + 1.0f};
            const float h = sqrtf(dot3(H, H));
            if (h > 0.0f)
                for (int i = 0; i < 3; ++i) H[i] /= h;
            const float nh = dot3(n, H);
            // A negative nh must not reach powf. A shininess of 0 counts as a power of 1 there, in
            // line with powf(nh, 0) for positive nh.
            specular = nh > 0.0f ? powf(nh, c->shininess) : c->shininess == 0.0f ? 1.0f : 0.0f;
        }
        for (int i = 0; i < 3; ++i)
            rgb[i] += att * (light->ambient[i] * c->ambient[i] +
                             diffuse * light->diffuse[i] * c->diffuse[i] +
                             specular * light->specular[i] * c->specular[i]);
    }
    for (int i = 0; i < 3; ++i) out[i] = clamp01(rgb[i]);
    out[3] = clamp01(c->diffuse[3]);
}

// The vertex as it leaves for the drawing side: clip coordinates and its colour.
static void shadeVertex(KvoglContext *c, const float *obj, Vertex *out)
{
    updateDerived(c);
    transform4(out->v, c->mvp, obj);
    if (!c->lighting) {
        memcpy(out->v + 4, c->color, 4 * sizeof(float));
        return;
    }
    float eye[4], n[3];
    transform4(eye, c->modelview[c->modelviewTop], obj);
    // litColor measures distances in three dimensions, so w is divided out first. An affine
    // modelview gives w = 1 and skips this.
    if (eye[3] != 1.0f && eye[3] != 0.0f)
        for (int i = 0; i < 3; ++i) eye[i] /= eye[3];
    const float *m = c->normalMatrix;
    for (int i = 0; i < 3; ++i)
        n[i] = m[i] * c->normal[0] + m[3 + i] * c->normal[1] + m[6 + i] * c->normal[2];
    // A scale in the modelview changes the length of normals: scaling by 2 halves them, and the
    // diffuse light with them. Normalising restores length 1; a zero normal stays zero.
    if (c->normalize) {
        const float len = sqrtf(dot3(n, n));
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i) n[i] /= len;
    }
    litColor(c, eye, n, out->v + 4);
}

// ---------------------------------------------------------------------------------------------
// Batching and primitive assembly.

static void flushBatch(KvoglContext *c)
{
    // Draws with the viewport, depth test and culling in force now, which is why the calls that
    // change one of these flush first.
    if (c->batchCount == 0) return;
    // Bitmap points are already placed relative to the whole surface, so they get a viewport that
    // covers it, and no culling. The GL viewport would shift them a second time.
    if (c->batchWindow)
        kvoglSideDraw(c->handle, c->batchPrim, c->batch, c->batchCount, 0, 0, c->width, c->height,
                      c->depthTest, 0);
    else
        kvoglSideDraw(c->handle, c->batchPrim, c->batch, c->batchCount, c->viewport[0],
                      c->viewport[1], c->viewport[2], c->viewport[3], c->depthTest, c->cullFace);
    c->batchCount = 0;
}

// Room for n more vertices of prim in window (bitmap) or clip coordinates.
static float *batchRoom(KvoglContext *c, int prim, int window, int n)
{
    // Flushing before a change of kind keeps the drawing order. The n vertices are reserved
    // together: with 16383 waiting, a triangle's three no longer fit under 16384, so the batch is
    // sent and the triangle starts the next one.
    if (c->batchCount > 0 &&
        (c->batchPrim != prim || c->batchWindow != window || c->batchCount + n > BATCH_VERTICES))
        flushBatch(c);
    c->batchPrim = prim;
    c->batchWindow = window;
    // The caller must fill all n vertices before the next flush, as they are counted from here on.
    float *dst = c->batch + c->batchCount * KVOGL_FLOATS_PER_VERTEX;
    c->batchCount += n;
    return dst;
}

static void emit(KvoglContext *c, int prim, const Vertex *a, const Vertex *b, const Vertex *d)
{
    // Points use a alone and lines a and b, so the callers pass nullptr for the rest.
    const int n = prim == KVOGL_TRIANGLES ? 3 : prim == KVOGL_LINES ? 2 : 1;
    float *dst = batchRoom(c, prim, 0, n);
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
    // k numbers the vertices since glBegin from 0. The first switch emits what vertex k completes,
    // the second stores it; the order matters, because storing overwrites vertices that the
    // emitting reads.
    const int k = c->primCount++;
    switch (c->primMode) {
    case GL_POINTS:
        emit(c, KVOGL_POINTS, v, nullptr, nullptr);
        break;
    case GL_LINES:
        // Odd k closes a pair: 0 and 1, then 2 and 3. A vertex left over draws nothing.
        if (k & 1) emit(c, KVOGL_LINES, &c->prev, v, nullptr);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        // A loop is drawn as a strip here, and glEnd adds the closing line.
        if (k > 0) emit(c, KVOGL_LINES, &c->prev, v, nullptr);
        break;
    case GL_TRIANGLES:
        if (k % 3 == 2) emit(c, KVOGL_TRIANGLES, &c->prev2, &c->prev, v);
        break;
    case GL_TRIANGLE_STRIP:
        // The first two vertices swap at each odd k, so that neighbouring triangles wind the same
        // way: (0, 1, 2), then (2, 1, 3). Without it culling would drop every second one.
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
        // Vertices 0 to 4 give (1, 2, 0), (2, 3, 0) and (3, 4, 0): the pieces of a fan, but with
        // the first vertex last.
        if (k >= 2) emit(c, KVOGL_TRIANGLES, &c->prev, v, &c->first);
        break;
    case GL_QUADS:
        // first: vertex 0 of the quad, prev2/prev: vertices 1 and 2.
        if (k % 4 == 3) {
            // Vertices 0 to 3 become (0, 1, 2) and (0, 2, 3). An incomplete quad at the end never
            // gets here and draws nothing.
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
            // At k = 3 the pair (v2, v3) replaces (v0, v1), ready for v4 and v5. At k = 1 no v2
            // has arrived yet, so v0 must stay in prev2.
            if (k >= 3) c->prev2 = c->first;   // the new pair: v2 (held in first), v3
            c->prev = *v;
        } else if (k == 0)
            c->prev2 = *v;
        else
            c->first = *v;   // v2, waiting for v3
        break;
    default:
        if (k == 0) c->first = *v;
        // prev2 has to take the old prev before the next line overwrites it.
        c->prev2 = c->prev;
        c->prev = *v;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Display lists: record while compiling; replay through the same routines.

static ListOp *record(KvoglContext *c, int code)
{
    // Appends a zeroed op to the list being compiled, growing it from 64 by doubling. The pointer
    // returned holds only until the next call, whose realloc may move the ops.
    List *list = &c->lists[c->compileList];
    if (list->count == list->capacity) {
        const int capacity = list->capacity ? 2 * list->capacity : 64;
        ListOp *ops = (ListOp *)realloc(list->ops, capacity * sizeof(ListOp));
        if (!ops) {
            fputs("GL: out of memory for a display list\n", stderr);
            abort();
        }
        list->ops = ops;
        list->capacity = capacity;
    }
    ListOp *op = &list->ops[list->count++];
    memset(op, 0, sizeof *op);
    op->code = code;
    return op;
}

// While compiling, records the call and tells whether it is to run now as well.
static bool recorded(KvoglContext *c, int code, int i0, int i1, float a0, float a1, float a2,
                     float a3)
{
    // True tells the caller to stop, as the call is on the tape and must not run. False means run
    // it now: either nothing is compiling or the mode is GL_COMPILE_AND_EXECUTE. Callers must ask
    // before they change any state.
    if (!c->compiling) return false;
    ListOp *op = record(c, code);
    op->i0 = i0;
    op->i1 = i1;
    op->a[0] = a0, op->a[1] = a1, op->a[2] = a2, op->a[3] = a3;
    return !c->executeWhileCompiling;
}

static void replay(KvoglContext *c, GLuint name);

// ---------------------------------------------------------------------------------------------
// The calls. Each does its work on the current context; without one it does nothing, as GL
// does without a current context.

#define CTX(...)                                                                                   \
    KvoglContext *c = current;                                                                     \
    if (!c) return __VA_ARGS__

// Serves both the live calls and replay. Only the depth test and culling flush, since the batch is
// drawn with them; lighting, normalising and the lights are already worked into the colours of the
// waiting vertices.
static void setCap(KvoglContext *c, GLenum cap, int on)
{
    switch (cap) {
    case GL_LIGHTING:
        c->lighting = on;
        break;
    case GL_COLOR_MATERIAL:
        c->colorMaterial = on;
        if (on) {
            // Switching it on copies the current colour at once, without waiting for the next
            // glColor. Switching it off leaves the material at the last colour copied.
            memcpy(c->ambient, c->color, sizeof c->color);
            memcpy(c->diffuse, c->color, sizeof c->color);
        }
        break;
    case GL_NORMALIZE:
        c->normalize = on;
        break;
    case GL_DEPTH_TEST:
        if (c->depthTest != on) flushBatch(c);
        c->depthTest = on;
        break;
    case GL_CULL_FACE:
        if (c->cullFace != on) flushBatch(c);
        c->cullFace = on;
        break;
    default:
        // The light names are consecutive, so the difference is the index. Other capabilities are
        // ignored.
        if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + LIGHT_COUNT)
            c->lights[cap - GL_LIGHT0].enabled = on;
        break;
    }
}

void glEnable(GLenum cap)
{
    CTX();
    if (recorded(c, OP_ENABLE, (int)cap, 0, 0, 0, 0, 0)) return;
    setCap(c, cap, 1);
}

void glDisable(GLenum cap)
{
    CTX();
    if (recorded(c, OP_DISABLE, (int)cap, 0, 0, 0, 0, 0)) return;
    setCap(c, cap, 0);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    CTX();
    // The two integer slots hold x and y, so the sizes go onto the tape as floats, which are exact
    // for whole numbers up to 16777216.
    if (recorded(c, OP_VIEWPORT, x, y, (float)width, (float)height, 0, 0)) return;
    if (width < 0 || height < 0) return;   // GL_INVALID_VALUE
    // The waiting vertices belong to the old viewport and must go out before it is replaced.
    flushBatch(c);
    c->viewport[0] = x, c->viewport[1] = y, c->viewport[2] = width, c->viewport[3] = height;
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    CTX();
    if (recorded(c, OP_CLEAR_COLOR, 0, 0, red, green, blue, alpha)) return;
    c->clearColor[0] = clamp01(red), c->clearColor[1] = clamp01(green);
    c->clearColor[2] = clamp01(blue), c->clearColor[3] = clamp01(alpha);
}

void glClear(GLbitfield mask)
{
    CTX();
    if (recorded(c, OP_CLEAR, (int)mask, 0, 0, 0, 0, 0)) return;
    // Vertices issued before the clear must be drawn before it, or they would appear on top of the
    // cleared surface.
    flushBatch(c);
    kvoglSideClear(c->handle, mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), c->clearColor[0],
                   c->clearColor[1], c->clearColor[2], c->clearColor[3]);
}

// Not recorded: it runs at once, even while a list is compiling.
void glFlush(void)
{
    kvoglFlush();
}

void glMatrixMode(GLenum mode)
{
    CTX();
    if (recorded(c, OP_MATRIX_MODE, (int)mode, 0, 0, 0, 0, 0)) return;
    // Ignoring other modes keeps the two-way choice in topMatrix and the matrix stacks valid.
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION) c->matrixMode = mode;
}

void glLoadIdentity(void)
{
    CTX();
    if (recorded(c, OP_LOAD_IDENTITY, 0, 0, 0, 0, 0, 0)) return;
    memcpy(topMatrix(c), Identity, sizeof Identity);
    matrixChanged(c);
}

// The new top equals the old one, so the derived matrices stay valid and matrixChanged is not
// needed. A push onto a full stack is dropped.
void glPushMatrix(void)
{
    CTX();
    if (recorded(c, OP_PUSH, 0, 0, 0, 0, 0, 0)) return;
    if (c->matrixMode == GL_PROJECTION) {
        if (c->projectionTop + 1 >= PROJECTION_DEPTH) return;   // GL_STACK_OVERFLOW
        // 64 bytes are the sixteen floats of one matrix.
        memcpy(c->projection[c->projectionTop + 1], c->projection[c->projectionTop], 64);
        ++c->projectionTop;
    } else {
        if (c->modelviewTop + 1 >= MODELVIEW_DEPTH) return;
        memcpy(c->modelview[c->modelviewTop + 1], c->modelview[c->modelviewTop], 64);
        ++c->modelviewTop;
    }
}

void glPopMatrix(void)
{
    CTX();
    if (recorded(c, OP_POP, 0, 0, 0, 0, 0, 0)) return;
    int *top = c->matrixMode == GL_PROJECTION ? &c->projectionTop : &c->modelviewTop;
    if (*top == 0) return;   // GL_STACK_UNDERFLOW
    --*top;
    // The matrix uncovered may differ from the one popped, so the derived ones are out of date.
    matrixChanged(c);
}

// A whole matrix goes into a list as four columns; the last one multiplies.
static void multColumn(KvoglContext *c, int k, const float *column)
{
    // glMultMatrixf records the columns in the order 0 to 3, so pendingMatrix is complete when
    // column 3 arrives.
    memcpy(c->pendingMatrix + 4 * k, column, 4 * sizeof(float));
    if (k == 3) multTop(c, c->pendingMatrix);
}

void glMultMatrixf(const GLfloat *m)
{
    CTX();
    if (c->compiling) {
        // The result of recorded is ignored here, since all four columns must be on the tape
        // before the call may stop.
        for (int k = 0; k < 4; ++k)
            recorded(c, OP_MULT_COLUMN, k, 0, m[4 * k], m[4 * k + 1], m[4 * k + 2], m[4 * k + 3]);
        if (!c->executeWhileCompiling) return;
    }
    multTop(c, m);
}

void glMultMatrixd(const GLdouble *m)
{
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = (float)m[i];
    glMultMatrixf(f);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (recorded(c, OP_TRANSLATE, 0, 0, x, y, z, 0)) return;
    translateTop(c, x, y, z);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    glTranslatef((float)x, (float)y, (float)z);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (recorded(c, OP_ROTATE, 0, 0, angle, x, y, z)) return;
    rotateTop(c, angle, x, y, z);
}

void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z)
{
    glRotatef((float)angle, (float)x, (float)y, (float)z);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar)
{
    if (left == right || bottom == top || zNear == zFar) return;   // GL_INVALID_VALUE
    const float l = (float)left, r = (float)right, b = (float)bottom, t = (float)top;
    const float n = (float)zNear, f = (float)zFar;
    float m[16];
    memcpy(m, Identity, sizeof m);
    // Maps left to right, bottom to top and near to far onto -1 to 1. For glOrtho(0, 720, 0, 576,
    // -1, 1), m[0] = 2/720 and m[12] = -1, so x = 0 goes to -1 and x = 720 to 1.
    m[0] = 2.0f / (r - l);
    m[12] = -(r + l) / (r - l);
    m[5] = 2.0f / (t - b);
    m[13] = -(t + b) / (t - b);
    m[10] = -2.0f / (f - n);
    m[14] = -(f + n) / (f - n);
    // While a list compiles, this puts the finished matrix on the tape as four columns, so the
    // tape needs no op for glOrtho.
    glMultMatrixf(m);
}

void glBegin(GLenum mode)
{
    CTX();
    if (recorded(c, OP_BEGIN, (int)mode, 0, 0, 0, 0, 0)) return;
    // The modes run without gaps from GL_POINTS = 0 to GL_POLYGON, so one comparison rejects the
    // rest.
    if (c->inBegin || mode > GL_POLYGON) return;   // GL_INVALID_OPERATION / GL_INVALID_ENUM
    c->inBegin = 1;
    c->primMode = mode;
    c->primCount = 0;
}

void glEnd(void)
{
    CTX();
    if (recorded(c, OP_END, 0, 0, 0, 0, 0, 0)) return;
    if (!c->inBegin) return;
    // prev is the last vertex and first is vertex 0. A single vertex gives no line.
    if (c->primMode == GL_LINE_LOOP && c->primCount > 1)
        emit(c, KVOGL_LINES, &c->prev, &c->first, nullptr);
    c->inBegin = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (recorded(c, OP_VERTEX, 0, 0, x, y, z, 1)) return;
    if (!c->inBegin) return;
    const float obj[4] = {x, y, z, 1.0f};
    Vertex v;
    shadeVertex(c, obj, &v);
    assemble(c, &v);
}

void glVertex2f(GLfloat x, GLfloat y)
{
    glVertex3f(x, y, 0.0f);
}

void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz)
{
    CTX();
    if (recorded(c, OP_NORMAL, 0, 0, nx, ny, nz, 0)) return;
    // Stored as given: shadeVertex applies the normal matrix in force when a vertex arrives, so a
    // matrix call between the normal and the vertex still counts.
    c->normal[0] = nx, c->normal[1] = ny, c->normal[2] = nz;
}

// With colour material on, ambient and diffuse follow each colour, alpha included, which is where
// litColor takes the vertex's alpha from.
static void setColor(KvoglContext *c, float r, float g, float b, float a)
{
    c->color[0] = r, c->color[1] = g, c->color[2] = b, c->color[3] = a;
    if (c->colorMaterial) {   // GL_FRONT, GL_AMBIENT_AND_DIFFUSE
        memcpy(c->ambient, c->color, sizeof c->color);
        memcpy(c->diffuse, c->color, sizeof c->color);
    }
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    CTX();
    if (recorded(c, OP_COLOR, 0, 0, red, green, blue, 1)) return;
    setColor(c, red, green, blue, 1.0f);
}

void glColor3fv(const GLfloat *v)
{
    glColor3f(v[0], v[1], v[2]);
}

void glColor3d(GLdouble red, GLdouble green, GLdouble blue)
{
    glColor3f((float)red, (float)green, (float)blue);
}

// No texturing: the coordinates are accepted and have no effect.
void glTexCoord2f(GLfloat, GLfloat) {}

void glTexCoord2fv(const GLfloat *) {}

// Expects four floats behind p for the colours and the position, which glLightfv's padded copy and
// the op on the tape both provide. Unknown names and values out of range change nothing.
static void setLight(KvoglContext *c, GLenum which, GLenum pname, const float *p)
{
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + LIGHT_COUNT) return;
    Light *light = &c->lights[which - GL_LIGHT0];
    switch (pname) {
    case GL_AMBIENT:
        memcpy(light->ambient, p, 16);
        break;
    case GL_DIFFUSE:
        memcpy(light->diffuse, p, 16);
        break;
    case GL_SPECULAR:
        memcpy(light->specular, p, 16);
        break;
    case GL_POSITION:   // to eye coordinates by the modelview of the moment
        // The order of calls matters: a light set before the camera transform stays fixed to the
        // viewer, one set after it stays fixed in the scene.
        transform4(light->position, c->modelview[c->modelviewTop], p);
        break;
    case GL_SPOT_DIRECTION: {
        const float *m = c->modelview[c->modelviewTop];
        // Only the upper 3x3 applies, as a direction must not be translated.
        for (int i = 0; i < 3; ++i)
            light->spotDirection[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
        break;
    }
    case GL_SPOT_EXPONENT:
        if (p[0] >= 0.0f && p[0] <= 128.0f) light->spotExponent = p[0];   // else invalid
        break;
    case GL_SPOT_CUTOFF:
        if ((p[0] >= 0.0f && p[0] <= 90.0f) || p[0] == 180.0f) light->spotCutoff = p[0];
        break;
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
        // The three attenuation names are consecutive, so the difference is the index: 0 constant,
        // 1 linear, 2 quadratic.
        if (p[0] >= 0.0f) light->attenuation[pname - GL_CONSTANT_ATTENUATION] = p[0];
        break;
    default:
        break;
    }
}

// How many floats the caller supplies for pname. An unknown name counts as one, and setLight then
// ignores it.
static int lightValueCount(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

void glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    CTX();
    float p[4] = {0, 0, 0, 0};
    // Reads no more than the parameter has, because glLightf passes the address of a single float.
    memcpy(p, params, lightValueCount(pname) * sizeof(float));
    if (recorded(c, OP_LIGHT, (int)light, (int)pname, p[0], p[1], p[2], p[3])) return;
    setLight(c, light, pname, p);
}

void glLightf(GLenum light, GLenum pname, GLfloat param)
{
    if (lightValueCount(pname) != 1) return;   // GL_INVALID_ENUM
    glLightfv(light, pname, &param);
}

void glLightModelfv(GLenum pname, const GLfloat *params)
{
    CTX();
    if (pname != GL_LIGHT_MODEL_AMBIENT) return;   // local viewer and two-side stay off
    if (recorded(c, OP_LIGHT_MODEL, (int)pname, 0, params[0], params[1], params[2], params[3]))
        return;
    memcpy(c->sceneAmbient, params, 16);
}

GLuint glGenLists(GLsizei range)
{
    CTX(0);
    if (range <= 0) return 0;
    // Looks for the lowest run of free names. A used name rules out each run that contains it, so
    // the search resumes right after it: with name 3 taken and range 4, first goes from 1 to 3 and
    // the loop steps it to 4. The result 0 means no run is long enough.
    for (int first = 1; first + range <= LIST_MAX; ++first) {
        int k = 0;
        while (k < range && !c->lists[first + k].used) ++k;
        if (k == range) {
            // Reserved while still empty, so that the next call hands out other names.
            for (k = 0; k < range; ++k) c->lists[first + k].used = 1;
            return (GLuint)first;
        }
        first += k;
    }
    return 0;
}

// Zeroing frees the name for glGenLists and leaves null pointers, from which realloc can start
// afresh.
static void clearList(List *list)
{
    free(list->ops);
    free(list->bits);
    memset(list, 0, sizeof *list);
}

void glNewList(GLuint list, GLenum mode)
{
    CTX();
    if (list == 0 || list >= LIST_MAX || c->compiling || c->inBegin) return;
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return;
    clearList(&c->lists[list]);
    // clearList has just reset the flag, and without it glGenLists could hand out this name again.
    c->lists[list].used = 1;
    c->compiling = 1;
    c->executeWhileCompiling = mode == GL_COMPILE_AND_EXECUTE;
    c->compileList = list;
}

void glEndList(void)
{
    CTX();
    // Not recorded, as it ends the recording itself. executeWhileCompiling may keep its old value,
    // since it is read only while compiling is set.
    c->compiling = 0;
}

void glDeleteLists(GLuint list, GLsizei range)
{
    CTX();
    for (GLsizei k = 0; k < range; ++k)
        if (list + k > 0 && list + k < LIST_MAX) clearList(&c->lists[list + k]);
}

void glCallList(GLuint list)
{
    CTX();
    // A nested list goes onto the tape by name, not by content, so redefining it later changes
    // what the outer list draws.
    if (recorded(c, OP_CALL, (int)list, 0, 0, 0, 0, 0)) return;
    replay(c, list);
}

// Sends the position through the vertex path at z = 0, so the raster colour is lit like a vertex
// colour and stays fixed until the next raster position.
static void setRasterPos(KvoglContext *c, float x, float y)
{
    updateDerived(c);
    const float obj[4] = {x, y, 0.0f, 1.0f};
    Vertex v;
    shadeVertex(c, obj, &v);
    const float *p = v.v;
    KvoglRaster *r = &c->raster;
    // Valid means inside the clip volume, with x, y and z each between -w and w. Otherwise the old
    // coordinates stay, and drawBitmap neither draws nor advances until a valid position is set.
    r->valid = -p[3] <= p[0] && p[0] <= p[3] && -p[3] <= p[1] && p[1] <= p[3] && -p[3] <= p[2] &&
               p[2] <= p[3];
    if (!r->valid) return;
    const float sx = c->viewport[2] * 0.5f, sy = c->viewport[3] * 0.5f;
    // From clip to window coordinates: in a viewport 720 wide that starts at 0, x/w = -0.5 gives
    // -0.5 * 360 + 360 = 180.
    r->x = p[0] / p[3] * sx + (c->viewport[0] + sx);
    r->y = p[1] / p[3] * sy + (c->viewport[1] + sy);
    r->z = p[2] / p[3] * 0.5f + 0.5f;
    memcpy(r->color, p + 4, sizeof r->color);
}

void glRasterPos2i(GLint x, GLint y)
{
    CTX();
    if (recorded(c, OP_RASTER_POS, 0, 0, (float)x, (float)y, 0, 0)) return;
    setRasterPos(c, (float)x, (float)y);
}

// One point per set bit, at the pixel's centre, in the raster colour and depth. Rows run bottom
// up, each whole bytes wide, most significant bit leftmost (GL's unpacking with alignment 1).
static void drawBitmap(KvoglContext *c, int width, int height, float xorig, float yorig,
                       float xmove, float ymove, const unsigned char *bits)
{
    KvoglRaster *r = &c->raster;
    if (!r->valid) return;
    // Mesa's placement: the raster position nudged up by 1e-4, less the origin, rounded down.
    const float epsilon = 0.0001f;
    // The nudge absorbs rounding in the transform: a raster x of 9.99995 with no origin lands on
    // pixel 10, not 9.
    const int x0 = (int)floorf(r->x + epsilon - xorig), y0 = (int)floorf(r->y + epsilon - yorig);
    const int rowBytes = (width + 7) / 8;
    // Factors from pixels to clip coordinates over the whole surface, not the viewport. At a width
    // of 720, pixel 0 has its centre at 0.5 * 2/720 - 1. The depth goes from 0..1 back to -1..1.
    const float sx = 2.0f / c->width, sy = 2.0f / c->height, z = r->z * 2.0f - 1.0f;
    // Without bits nothing is drawn, but the raster position still moves below, so an empty bitmap
    // can serve as a pure move.
    for (int j = 0; j < height && bits; ++j)
        for (int i = 0; i < width; ++i) {
            if (!(bits[j * rowBytes + i / 8] & (0x80 >> (i % 8)))) continue;
            float *dst = batchRoom(c, KVOGL_POINTS, 1, 1);
            dst[0] = (x0 + i + 0.5f) * sx - 1.0f;
            dst[1] = (y0 + j + 0.5f) * sy - 1.0f;
            dst[2] = z;
            dst[3] = 1.0f;
            memcpy(dst + 4, r->color, sizeof r->color);
        }
    // The move comes after the drawing, so the next bitmap of a string starts where this one's
    // advance ends.
    r->x += xmove;
    r->y += ymove;
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bitmap)
{
    CTX();
    if (width < 0 || height < 0) return;
    if (c->compiling) {
        List *list = &c->lists[c->compileList];
        // Each row takes whole bytes: a bitmap 9 wide and 13 high needs 2 * 13 = 26.
        const int size = bitmap ? (width + 7) / 8 * height : 0;
        if (list->bitCount + size > list->bitCapacity) {
            const int capacity = 2 * (list->bitCount + size) + 64;
            unsigned char *bits = (unsigned char *)realloc(list->bits, capacity);
            if (!bits) abort();
            list->bits = bits;
            list->bitCapacity = capacity;
        }
        // Copied, because the caller may change or free its bitmap once the call returns.
        if (size) memcpy(list->bits + list->bitCount, bitmap, size);
        recorded(c, OP_BITMAP, width, height, xorig, yorig, 0, 0);
        // Must directly follow OP_BITMAP, as replay reads the two as a pair. The offset is the end
        // of the bytes before this bitmap is counted; -1 stands for no bitmap, since 0 is a valid
        // offset.
        recorded(c, OP_DATA, bitmap ? list->bitCount : -1, 0, xmove, ymove, 0, 0);
        list->bitCount += size;
        if (!c->executeWhileCompiling) return;
    }
    drawBitmap(c, width, height, xorig, yorig, xmove, ymove, bitmap);
}

// Runs a tape on c. Several ops go through the gl calls, which use `current`, so c has to be the
// current context. A name out of range does nothing, and the nesting limit also ends a list that
// calls itself.
static void replay(KvoglContext *c, GLuint name)
{
    if (name == 0 || name >= LIST_MAX || c->nesting >= LIST_NESTING) return;
    const List *list = &c->lists[name];
    // Replayed calls run, never record: under GL_COMPILE_AND_EXECUTE the call itself is on tape.
    const int compiling = c->compiling;
    c->compiling = 0;
    ++c->nesting;
    for (int k = 0; k < list->count; ++k) {
        const ListOp *op = &list->ops[k];
        const float *a = op->a;
        switch (op->code) {
        case OP_BEGIN:
            glBegin((GLenum)op->i0);
            break;
        case OP_END:
            glEnd();
            break;
        case OP_VERTEX:
            glVertex3f(a[0], a[1], a[2]);
            break;
        case OP_NORMAL:
            glNormal3f(a[0], a[1], a[2]);
            break;
        case OP_COLOR:
            setColor(c, a[0], a[1], a[2], a[3]);
            break;
        case OP_TRANSLATE:
            translateTop(c, a[0], a[1], a[2]);
            break;
        case OP_ROTATE:
            rotateTop(c, a[0], a[1], a[2], a[3]);
            break;
        case OP_MULT_COLUMN:
            multColumn(c, op->i0, a);
            break;
        case OP_LOAD_IDENTITY:
            glLoadIdentity();
            break;
        case OP_PUSH:
            glPushMatrix();
            break;
        case OP_POP:
            glPopMatrix();
            break;
        case OP_MATRIX_MODE:
            glMatrixMode((GLenum)op->i0);
            break;
        case OP_ENABLE:
            setCap(c, (GLenum)op->i0, 1);
            break;
        case OP_DISABLE:
            setCap(c, (GLenum)op->i0, 0);
            break;
        case OP_CALL:
            replay(c, (GLuint)op->i0);
            break;
        case OP_LIGHT:
            setLight(c, (GLenum)op->i0, (GLenum)op->i1, a);
            break;
        case OP_LIGHT_MODEL:
            memcpy(c->sceneAmbient, a, 16);
            break;
        case OP_VIEWPORT:
            glViewport(op->i0, op->i1, (GLsizei)a[0], (GLsizei)a[1]);
            break;
        case OP_CLEAR_COLOR:
            glClearColor(a[0], a[1], a[2], a[3]);
            break;
        case OP_CLEAR:
            glClear((GLbitfield)op->i0);
            break;
        case OP_RASTER_POS:
            setRasterPos(c, a[0], a[1]);
            break;
        case OP_BITMAP: {
            // The increment takes the OP_DATA entry along, so the loop does not meet it as an op
            // of its own.
            const ListOp *data = &list->ops[++k];
            drawBitmap(c, op->i0, op->i1, a[0], a[1], data->a[0], data->a[1],
                       data->i0 < 0 ? nullptr : list->bits + data->i0);
            break;
        }
        default:
            break;
        }
    }
    --c->nesting;
    // Puts back the caller's value, so under GL_COMPILE_AND_EXECUTE the outer list goes on
    // recording after the nested one has run.
    c->compiling = compiling;
}

// ---------------------------------------------------------------------------------------------
// Contexts.

static void initLight(Light *light, int index)
{
    // GL's defaults: light 0 starts with white diffuse and specular, the others with black. Each
    // is directional, shines from +z and is off.
    static const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    memcpy(light->ambient, black, 16);
    memcpy(light->diffuse, index == 0 ? white : black, 16);
    memcpy(light->specular, index == 0 ? white : black, 16);
    const float position[4] = {0, 0, 1, 0};
    memcpy(light->position, position, 16);
    light->spotDirection[0] = 0, light->spotDirection[1] = 0, light->spotDirection[2] = -1;
    light->spotExponent = 0;
    light->spotCutoff = 180;
    light->attenuation[0] = 1, light->attenuation[1] = 0, light->attenuation[2] = 0;
    light->enabled = 0;
}

KvoglContext *kvoglCreateContext(int handle, int width, int height)
{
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
    memcpy(c->modelview[0], Identity, sizeof Identity);
    memcpy(c->projection[0], Identity, sizeof Identity);
    c->matrixMode = GL_MODELVIEW;
    static const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1},
                       diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, black[4] = {0, 0, 0, 1};
    memcpy(c->color, white, 16);
    c->normal[2] = 1;
    memcpy(c->ambient, ambient, 16);
    memcpy(c->diffuse, diffuse, 16);
    memcpy(c->specular, black, 16);
    memcpy(c->emission, black, 16);
    memcpy(c->sceneAmbient, ambient, 16);
    for (int l = 0; l < LIGHT_COUNT; ++l) initLight(&c->lights[l], l);
    // The viewport starts as the whole surface; its x and y are 0 from calloc.
    c->viewport[2] = width;
    c->viewport[3] = height;
    c->raster.valid = 1;
    memcpy(c->raster.color, white, 16);
    // The first context becomes current by itself; while one is current, another needs
    // kvoglMakeCurrent.
    if (!current) current = c;
    return c;
}

// Vertices still waiting in the batch are discarded, not drawn. Clearing `current` makes later gl
// calls do nothing, where a stale pointer would reach freed memory.
void kvoglDestroyContext(KvoglContext *c)
{
    if (!c) return;
    if (c == current) current = nullptr;
    for (int k = 0; k < LIST_MAX; ++k) clearList(&c->lists[k]);
    free(c->batch);
    free(c);
}

void kvoglMakeCurrent(KvoglContext *c)
{
    // The old context's vertices are sent now, because kvoglFlush reaches only the current one.
    if (current && current != c) flushBatch(current);
    current = c;
}

KvoglContext *kvoglCurrent()
{
    return current;
}

void kvoglFlush()
{
    if (!current) return;
    flushBatch(current);
    kvoglSideFlush(current->handle);
}

// Points into the matrix stack, so the values change with later matrix calls, and after a push or
// pop the pointer no longer marks the top.
const float *kvoglMatrix(GLenum mode)
{
    if (!current) return nullptr;
    return mode == GL_PROJECTION ? current->projection[current->projectionTop]
                                 : current->modelview[current->modelviewTop];
}

const KvoglRaster *kvoglRaster()
{
    return current ? &current->raster : nullptr;
}
