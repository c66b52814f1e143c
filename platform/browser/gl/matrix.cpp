// SPDX-License-Identifier: MIT
// The matrix stacks of the GL subset: the modelview and projection stacks, the current matrix
// mode, and what is derived from the tops (their product, the normal matrix), made again only
// after a change. Mesa's term order and its exact rotations about the coordinate axes.
#include "platform/browser/gl/context.h"

#include <math.h>
#include <string.h>

// Applies transformations to the top of whichever matrix stack the current mode selects, with each
// matrix held as 16 floats in column-major order. The gl* calls that change state go to the
// display-list recorder first and touch the stacks only if the call is also to run now. A change
// to a top clears validity flags, and kvoglUpdateDerived later rebuilds just the products whose
// flag is clear. Code that reads c->mvp or c->normalMatrix must therefore call kvoglUpdateDerived
// first.
const float kvoglIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// product = a * b, Mesa's matmul4 term order; product may be a or b.
static void matMul4(float *product, const float *a, const float *b)
{
    // The result is gathered in a local array because multTop passes the same matrix as product
    // and a; writing in place would overwrite elements still to be read.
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
    // Every mode but GL_PROJECTION selects the modelview stack; glMatrixMode lets no third value
    // in.
    return c->matrixMode == GL_PROJECTION ? c->projection[c->projectionTop]
                                          : c->modelview[c->modelviewTop];
}

static void matrixChanged(KvoglContext *c)
{
    c->mvpValid = 0;
    // Normals depend on the modelview matrix alone, so a projection change leaves the normal
    // matrix valid.
    if (c->matrixMode == GL_MODELVIEW) c->normalValid = 0;
}

static void multTop(KvoglContext *c, const float *m)
{
    float *top = topMatrix(c);
    // The new matrix goes on the right, so the transformation issued last is the first to act on a
    // vertex.
    matMul4(top, top, m);
    matrixChanged(c);
}

void kvoglInitMatrices(KvoglContext *c)
{
    // Only level 0 of each stack is filled, so both stack tops must be 0 for these to be the
    // current matrices.
    memcpy(c->modelview[0], kvoglIdentity, sizeof kvoglIdentity);
    memcpy(c->projection[0], kvoglIdentity, sizeof kvoglIdentity);
    c->matrixMode = GL_MODELVIEW;
}

void kvoglTranslateTop(KvoglContext *c, float x, float y, float z)
{
    float *m = topMatrix(c);
    // Multiplying by a translation on the right alters only the fourth column, so the full product
    // is skipped. With m[0] = 2 and an otherwise identity top, x = 3 gives m[12] = 6: the move is
    // scaled by what is already there.
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
    matrixChanged(c);
}

// Mesa's _math_matrix_rotate: the three coordinate axes get exact zeros and ones.
void kvoglRotateTop(KvoglContext *c, float angle, float x, float y, float z)
{
    const float s = (float)sin(angle * M_PI / 180.0), co = (float)cos(angle * M_PI / 180.0);
    float m[16];
    memcpy(m, kvoglIdentity, sizeof m);
#define M(row, col) m[(col)*4 + (row)]
    int optimized = 0;
    // On a coordinate axis only the sign of the component counts, not its length. For 90 degrees
    // about +z, s is 1, so M(1, 0) = 1 and the x axis turns onto y; a negative z swaps the signs
    // of the sines.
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
    // The general axis is scaled to unit length first, since the terms below are a rotation only
    // for a unit vector. The length limit applies here alone: (0, 0, 1e-5) still rotates above,
    // while (1e-5, 1e-5, 0) leaves the matrix as it was.
    if (!optimized) {
        const float mag = sqrtf(x * x + y * y + z * z);
        if (mag <= 1.0e-4f) return;   // no axis: no rotation
        x /= mag;
        y /= mag;
        z /= mag;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - co;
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

// A whole matrix goes into a list as four columns; the last one multiplies.
void kvoglMultColumn(KvoglContext *c, int k, const float *column)
{
    // Columns 0 to 2 only wait in pendingMatrix, so all four must arrive, with column 3 last,
    // before the top changes.
    memcpy(c->pendingMatrix + 4 * k, column, 4 * sizeof(float));
    if (k == 3) multTop(c, c->pendingMatrix);
}

void kvoglUpdateDerived(KvoglContext *c)
{
    if (!c->mvpValid) {
        matMul4(c->mvp, c->projection[c->projectionTop], c->modelview[c->modelviewTop]);
        c->mvpValid = 1;
    }
    if (!c->normalValid) {
        // The normal matrix is the transposed inverse; n' = n * inverse(M), as GL has it.
        const float *m = c->modelview[c->modelviewTop];
        // The letters name the upper 3x3 row by row: a b cc, d e f, g h k.
        const float a = m[0], b = m[4], cc = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                    k = m[10];
        // The cofactors of the first row serve both the determinant and the first row of the
        // result. A scale of 2 in x gives A = 1, det = 2, r = 0.5, hence n[0] = 0.5 and n[4] =
        // n[8] = 1.
        const float A = e * k - f * h, B = f * g - d * k, C = d * h - e * g;
        const float det = a * A + b * B + cc * C;
        // A singular matrix has no inverse; r = 0 then yields an all-zero normal matrix instead of
        // a division by zero.
        const float r = det != 0.0f ? 1.0f / det : 0.0f;
        // inverse (row, col) = cofactor (col, row) / det, so the transposed inverse holds each
        // cofactor in its own place. Column-major: n[col * 3 + row].
        float *n = c->normalMatrix;
        n[0] = A * r, n[3] = B * r, n[6] = C * r;
        n[1] = (cc * h - b * k) * r, n[4] = (a * k - cc * g) * r, n[7] = (b * g - a * h) * r;
        n[2] = (b * f - cc * e) * r, n[5] = (cc * d - a * f) * r, n[8] = (a * e - b * d) * r;
        c->normalValid = 1;
    }
}

void glMatrixMode(GLenum mode)
{
    CTX();
    if (kvoglRecorded(c, OP_MATRIX_MODE, (int)mode, 0, 0, 0, 0, 0)) return;
    // Other modes are ignored. Switching modes changes no matrix, so the derived ones stay valid.
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION) c->matrixMode = mode;
}

void glLoadIdentity(void)
{
    CTX();
    if (kvoglRecorded(c, OP_LOAD_IDENTITY, 0, 0, 0, 0, 0, 0)) return;
    memcpy(topMatrix(c), kvoglIdentity, sizeof kvoglIdentity);
    matrixChanged(c);
}

void glPushMatrix(void)
{
    CTX();
    if (kvoglRecorded(c, OP_PUSH, 0, 0, 0, 0, 0, 0)) return;
    if (c->matrixMode == GL_PROJECTION) {
        if (c->projectionTop + 1 >= PROJECTION_DEPTH) return;   // GL_STACK_OVERFLOW
        // The new top is a copy of the old one (64 bytes, 16 floats), so the derived matrices
        // still hold and matrixChanged is not needed.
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
    if (kvoglRecorded(c, OP_POP, 0, 0, 0, 0, 0, 0)) return;
    int *top = c->matrixMode == GL_PROJECTION ? &c->projectionTop : &c->modelviewTop;
    if (*top == 0) return;   // GL_STACK_UNDERFLOW
    --*top;
    // The uncovered matrix may differ from the one dropped, so what was derived from the old top
    // is void.
    matrixChanged(c);
}

void glMultMatrixf(const GLfloat *m)
{
    CTX();
    // A record is given four floats here, so the matrix is stored as four, in the column order
    // kvoglMultColumn relies on. When the list also executes, the multiplication below happens
    // once, with the whole matrix.
    if (c->compiling) {
        for (int k = 0; k < 4; ++k)
            kvoglRecord(c, OP_MULT_COLUMN, k, 0, m[4 * k], m[4 * k + 1], m[4 * k + 2],
                        m[4 * k + 3]);
        if (!c->executeWhileCompiling) return;
    }
    multTop(c, m);
}

void glMultMatrixd(const GLdouble *m)
{
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = (float)m[i];
    // Passing through glMultMatrixf keeps the recording in one place.
    glMultMatrixf(f);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (kvoglRecorded(c, OP_TRANSLATE, 0, 0, x, y, z, 0)) return;
    kvoglTranslateTop(c, x, y, z);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    glTranslatef((float)x, (float)y, (float)z);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    CTX();
    if (kvoglRecorded(c, OP_ROTATE, 0, 0, angle, x, y, z)) return;
    kvoglRotateTop(c, angle, x, y, z);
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
    memcpy(m, kvoglIdentity, sizeof m);
    // Each axis is scaled and shifted so that its range becomes -1 to 1. With left 0 and right
    // 640, m[0] = 0.003125 and m[12] = -1, so x = 320 lands on 0. The z scale is negative because
    // the eye looks down -z: z = -zNear maps to -1.
    m[0] = 2.0f / (r - l);
    m[12] = -(r + l) / (r - l);
    m[5] = 2.0f / (t - b);
    m[13] = -(t + b) / (t - b);
    m[10] = -2.0f / (f - n);
    m[14] = -(f + n) / (f - n);
    glMultMatrixf(m);
}

const float *kvoglMatrix(GLenum mode)
{
    KvoglContext *c = kvoglActive;
    if (!c) return nullptr;
    // The pointer leads into the live stack, so later changes to that level show through it, and
    // after a push or pop it may no longer be the top.
    return mode == GL_PROJECTION ? c->projection[c->projectionTop] : c->modelview[c->modelviewTop];
}
