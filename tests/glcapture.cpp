// SPDX-License-Identifier: MIT
#include "tests/glcapture.h"

#include "tests/axislights.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <math.h>

// Maps object coordinates from -kExtent to kExtent on each axis onto the whole viewport and depth
// range, since the projection is the identity. captureOnce undoes exactly this mapping, so a
// change to the scale here must be matched there.
void setObjectView()
{
    glViewport(0, 0, kWinW, kWinH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(1 / kExtent, 1 / kExtent, 1 / kExtent);
    glDisable(GL_LIGHTING);
    // Culled faces never reach the feedback buffer, so with culling on an inward-wound face would
    // vanish instead of failing expectFacesOutward.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

std::vector<unsigned char> readFrame()
{
    std::vector<unsigned char> px(3 * kWinW * kWinH);
    glReadBuffer(GL_BACK);
    // With the default alignment of 4, rows whose 3 * kWinW bytes are not a multiple of 4 would be
    // padded and overrun px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWinW, kWinH, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Runs draw in feedback mode once, with the lighting as it stands.
static Fb captureOnce(const std::function<void()> &draw)
{
    // Shared by all captures and overwritten by each. A triangle takes 2 + 3 * 11 = 35 floats.
    static std::vector<GLfloat> buf(1 << 21);
    // Both a solid and its reference start from the same current values.
    glColor4f(1, 0, 1, 1);
    glNormal3f(0, 0, 1);
    glTexCoord4f(0, 0, 0, 1);
    // Must come before entering GL_FEEDBACK. This format gives 11 floats a vertex: x, y, z, four
    // of colour, four of texture coordinate.
    glFeedbackBuffer((GLsizei)buf.size(), GL_3D_COLOR_TEXTURE, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value on overflow;
    // the loop below then does not run and the result is empty.
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer too small";

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    Fb fb;
    auto vertex = [&](GLint &i) {
        FbVertex v;
        for (int k = 0; k < 3; ++k) v.w[k] = buf[i + k], v.n[k] = 0;
        // Window back to object coordinates: with vp[0] = 0 and vp[2] = 200, window x 150 gives 2
        // * 150 / 200 - 1 = 0.5, so 0.5 * kExtent.
        v.p[0] = (2 * (v.w[0] - vp[0]) / vp[2] - 1) * kExtent;
        v.p[1] = (2 * (v.w[1] - vp[1]) / vp[3] - 1) * kExtent;
        v.p[2] = (2 * v.w[2] - 1) * kExtent;
        for (int k = 0; k < 4; ++k) v.c[k] = buf[i + 3 + k], v.t[k] = buf[i + 7 + k];
        i += 11;
        return v;
    };
    for (GLint i = 0; i < n;) {
        FbPrim prim;
        prim.token = (int)buf[i++];
        int count = 0;
        switch (prim.token) {
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            count = 1;
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            count = 2;
            break;
        case GL_POLYGON_TOKEN:
            count = (int)buf[i++];
            break;
        case GL_PASS_THROUGH_TOKEN:
            // Skips the marker's single value; the primitive is kept with no vertices.
            ++i;
            break;
        default:
            ADD_FAILURE() << "unknown feedback token " << prim.token;
            // The length of an unknown record can't be told, so parsing stops with what was read
            // so far.
            return fb;
        }
        for (int k = 0; k < count; ++k) prim.v.push_back(vertex(i));
        fb.push_back(prim);
    }
    return fb;
}

// The axis lights (tests/axislights.h) on a white diffuse material, nothing else.
static void normalLights(float sign)
{
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    // Otherwise a glColor call inside draw would replace the white diffuse material.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    // The modelview scale also changes the length of normals; this makes them unit again before
    // lighting.
    glEnable(GL_NORMALIZE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    placeAxisLights(sign);
}

// With normals set, draw runs twice and must emit the same primitives both times. Light clamps at
// zero, so each pass sees one sign: for n.x = -0.6 red is 0, then 0.6, and the difference is -0.6.
// The c values returned are then those of the first pass, not the current colour.
Fb capture(const std::function<void()> &draw, bool normals)
{
    if (!normals) return captureOnce(draw);
    normalLights(1);
    Fb fb = captureOnce(draw);
    normalLights(-1);
    const Fb neg = captureOnce(draw);
    for (int i = 0; i < 3; ++i) glDisable(GL_LIGHT0 + i);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    EXPECT_EQ(fb.size(), neg.size());
    for (size_t i = 0; i < fb.size() && i < neg.size(); ++i)
        for (size_t j = 0; j < fb[i].v.size() && j < neg[i].v.size(); ++j)
            for (int k = 0; k < 3; ++k) fb[i].v[j].n[k] = fb[i].v[j].c[k] - neg[i].v[j].c[k];
    return fb;
}

// Matches one token exactly: a line strip's first segment comes as GL_LINE_RESET_TOKEN, the others
// as GL_LINE_TOKEN.
int countToken(const Fb &fb, int token)
{
    int n = 0;
    for (const FbPrim &prim : fb) n += prim.token == token;
    return n;
}

// Order matters, for primitives and for the vertices within each. The first mismatch ends the
// comparison, but not the calling test.
void expectSameFeedback(const Fb &got, const Fb &want)
{
    ASSERT_EQ(want.size(), got.size()) << "primitive count";
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(want[i].token, got[i].token) << "primitive " << i;
        ASSERT_EQ(want[i].v.size(), got[i].v.size()) << "primitive " << i;
        for (size_t j = 0; j < want[i].v.size(); ++j) {
            const FbVertex &a = got[i].v[j], &b = want[i].v[j];
            double err = 0;
            for (int k = 0; k < 3; ++k) err = fmax(err, fabs(a.p[k] - b.p[k]));
            for (int k = 0; k < 4; ++k)
                err = fmax(err, fmax(fabs(a.c[k] - b.c[k]), fabs(a.t[k] - b.t[k])));
            for (int k = 0; k < 3; ++k) err = fmax(err, fabs(a.n[k] - b.n[k]));
            ASSERT_LT(err, 1e-5) << "primitive " << i << " vertex " << j << ": got (" << a.p[0]
                                 << ", " << a.p[1] << ", " << a.p[2] << ") t (" << a.t[0] << ", "
                                 << a.t[1] << ") n (" << a.n[0] << ", " << a.n[1] << ", " << a.n[2]
                                 << "), want (" << b.p[0] << ", " << b.p[1] << ", " << b.p[2]
                                 << ") t (" << b.t[0] << ", " << b.t[1] << ") n (" << b.n[0] << ", "
                                 << b.n[1] << ", " << b.n[2] << ")";
        }
    }
}

// Newell's normal of a returned polygon, in object coordinates (not normalised).
static void polygonNormal(const FbPrim &prim, double n[3], double centroid[3])
{
    n[0] = n[1] = n[2] = centroid[0] = centroid[1] = centroid[2] = 0;
    const size_t m = prim.v.size();
    for (size_t i = 0; i < m; ++i) {
        const double *a = prim.v[i].p, *b = prim.v[(i + 1) % m].p;
        // The sum is twice the area along the normal: a counter-clockwise unit square at z = 0
        // gives (0, 0, 2).
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        for (int k = 0; k < 3; ++k) centroid[k] += a[k] / m;
    }
}

// Needs a point that lies behind every face. Pass sign -1 when vertex normals should oppose the
// winding; normals needs an Fb captured with normals.
void expectFacesOutward(const Fb &fb, const double inside[3], bool normals, double sign)
{
    int faces = 0;
    for (const FbPrim &prim : fb) {
        if (prim.token != GL_POLYGON_TOKEN) continue;
        double n[3], c[3];
        polygonNormal(prim, n, c);
        const double len = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len < 1e-9) continue;   // a degenerate piece (depth 0) has no side
        ++faces;
        const double out =
            n[0] * (c[0] - inside[0]) + n[1] * (c[1] - inside[1]) + n[2] * (c[2] - inside[2]);
        EXPECT_GT(out, 0) << "face at (" << c[0] << ", " << c[1] << ", " << c[2]
                          << ") wound inwards";
        if (!normals) continue;
        for (const FbVertex &v : prim.v) {
            // The cosine between vertex and face normal; smooth shading may tilt it up to a right
            // angle.
            const double d = sign * (v.n[0] * n[0] + v.n[1] * n[1] + v.n[2] * n[2]) / len;
            EXPECT_NEAR(1, v.n[0] * v.n[0] + v.n[1] * v.n[1] + v.n[2] * v.n[2], 1e-5);
            EXPECT_GT(d, -1e-6) << "normal (" << v.n[0] << ", " << v.n[1] << ", " << v.n[2]
                                << ") against the face at (" << c[0] << ", " << c[1] << ", " << c[2]
                                << ")";
        }
    }
    // Keeps an empty or wholly degenerate capture from passing.
    EXPECT_GT(faces, 0);
}
