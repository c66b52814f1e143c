// SPDX-License-Identifier: MIT
// tests/render_test.cpp -- solids, display lists, scene and overlay drawn by the real GL of a real
// freeglut window (run it on an X server: tests/with-xvfb.sh starts a private one).
//
// Geometry and normals are read back in GL_FEEDBACK mode (tests/glcapture.h says how), pictures
// with glReadPixels from the back buffer before any swap.
//
// Mesa 22 loses or crashes on some compiled display lists in feedback mode (a GL_POLYGON followed
// by a GL_QUAD_STRIP in one list comes back without the strip), so the lists are measured from
// rendered pixels instead.
#include "render/lists.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/solids.h"

#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include "tests/glcapture.h"

#include <GL/glut.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

Robot gRobot;   // the built-in arm, filled by main
unsigned gLists[ROBOT_LIST_COUNT], gListFirst;
int gListCount;

// A fresh record with the given style, orientation and texture flag.
struct Quadric {
    SolidQuadric *q;
    Quadric(int style = GLU_FILL, int orientation = GLU_OUTSIDE, int texture = 0) : q(solidNew())
    {
        q->drawStyle = style;
        q->orientation = orientation;
        q->texture = (unsigned char)texture;
    }
    ~Quadric()
    {
        solidDelete(q);
    }
};

// ---------------------------------------------------------------------------------------------
// Solids

TEST(Solids, NewHoldsGluDefaults)
{
    SolidQuadric *q = solidNew();
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(GLU_FILL, q->drawStyle);
    EXPECT_EQ(100012, q->drawStyle);
    EXPECT_EQ(GLU_OUTSIDE, q->orientation);
    EXPECT_EQ(0, q->texture);
    EXPECT_EQ(GLU_SMOOTH, q->normals);
    EXPECT_EQ(nullptr, q->errorCallback);
    solidDelete(q);
    solidDelete(nullptr);
}

// Box 2 x 4 x 3: hx = 1, hy = 2, h = 3. The faces in drawing order, as the box must emit them.
struct BoxFace {
    float n[3], v[4][3], t[4][2];
};
// clang-format off
const BoxFace kBoxFaces[6] = {
    {{0, 1, 0},  {{1, 2, 3}, {1, 2, 0}, {-1, 2, 0}, {-1, 2, 3}},     {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {{-1, 0, 0}, {{-1, 2, 3}, {-1, 2, 0}, {-1, -2, 0}, {-1, -2, 3}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{0, -1, 0}, {{-1, -2, 3}, {-1, -2, 0}, {1, -2, 0}, {1, -2, 3}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{1, 0, 0},  {{1, -2, 3}, {1, -2, 0}, {1, 2, 0}, {1, 2, 3}},     {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{0, 0, -1}, {{1, 2, 0}, {1, -2, 0}, {-1, -2, 0}, {-1, 2, 0}},   {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{0, 0, 1},  {{1, 2, 3}, {-1, 2, 3}, {-1, -2, 3}, {1, -2, 3}},   {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
};
// clang-format on
const float kRing[4][2] = {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}};

void referenceBoxFaces(const int *faces, int count, float sigma, bool texture)
{
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const BoxFace &f = kBoxFaces[faces[i]];
        glNormal3f(sigma * f.n[0], sigma * f.n[1], sigma * f.n[2]);
        for (int k = 0; k < 4; ++k) {
            if (texture) glTexCoord2fv(f.t[k]);
            glVertex3fv(f.v[k]);
        }
    }
    glEnd();
}

struct BoxCase {
    int endFaces, count, faces[6];
};
const BoxCase kBoxCases[] = {
    {0, 4, {0, 1, 2, 3}},    {7, 4, {0, 1, 2, 3}},     {-6, 4, {0, 1, 2, 3}},
    {5, 5, {0, 1, 2, 3, 4}}, {-5, 5, {0, 1, 2, 3, 5}}, {6, 6, {0, 1, 2, 3, 4, 5}},
};

TEST(Solids, BoxFillFacesInOrder)
{
    setObjectView();
    // Mesa's units: what one quad of a GL_QUADS block comes back as.
    const int perQuad = (int)capture([] {
                            glBegin(GL_QUADS);
                            for (int k = 0; k < 4; ++k) glVertex3fv(kBoxFaces[0].v[k]);
                            glEnd();
                        }).size();
    ASSERT_GE(perQuad, 1);
    const double inside[3] = {0, 0, 1.5};
    for (const BoxCase &c : kBoxCases) {
        SCOPED_TRACE("endFaces " + std::to_string(c.endFaces));
        for (int texture = 0; texture < 2; ++texture) {
            Quadric q(GLU_FILL, GLU_OUTSIDE, texture);
            Fb got = capture([&] { solidBox(q.q, 2, 4, 3, c.endFaces); });
            EXPECT_EQ(c.count * perQuad, countToken(got, GL_POLYGON_TOKEN));
            EXPECT_EQ(got.size(), (size_t)countToken(got, GL_POLYGON_TOKEN));
            expectSameFeedback(got,
                               capture([&] { referenceBoxFaces(c.faces, c.count, 1, texture); }));
            expectFacesOutward(got, inside, false);
        }
        Quadric q;
        Fb got = capture([&] { solidBox(q.q, 2, 4, 3, c.endFaces); }, true);
        expectSameFeedback(got,
                           capture([&] { referenceBoxFaces(c.faces, c.count, 1, false); }, true));
        expectFacesOutward(got, inside, true);
    }
}

// Point and line styles: ring at z = 0, ring at z = h, then the vertical edges.
void referenceBoxPoints()
{
    glBegin(GL_POINTS);
    for (int k = 0; k < 4; ++k) glVertex3f(kRing[k][0], kRing[k][1], 0);
    for (int k = 0; k < 4; ++k) glVertex3f(kRing[k][0], kRing[k][1], 3);
    glEnd();
}

void referenceBoxLines()
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k) glVertex3f(kRing[k][0], kRing[k][1], 0);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k) glVertex3f(kRing[k][0], kRing[k][1], 3);
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
        glVertex3f(kRing[k][0], kRing[k][1], 0);
        glVertex3f(kRing[k][0], kRing[k][1], 3);
    }
    glEnd();
}

TEST(Solids, BoxPointsAndLines)
{
    setObjectView();
    for (int endFaces : {0, 6, -5}) {
        SCOPED_TRACE("endFaces " + std::to_string(endFaces));
        Quadric points(GLU_POINT, GLU_OUTSIDE, 1), lines(GLU_LINE, GLU_OUTSIDE, 1),
            silhouette(GLU_SILHOUETTE);
        Fb got = capture([&] { solidBox(points.q, 2, 4, 3, endFaces); });
        EXPECT_EQ(8, countToken(got, GL_POINT_TOKEN));
        expectSameFeedback(got, capture(referenceBoxPoints));
        got = capture([&] { solidBox(lines.q, 2, 4, 3, endFaces); });
        EXPECT_EQ(12, countToken(got, GL_LINE_TOKEN) + countToken(got, GL_LINE_RESET_TOKEN));
        expectSameFeedback(got, capture(referenceBoxLines));
        expectSameFeedback(capture([&] { solidBox(silhouette.q, 2, 4, 3, endFaces); }), got);
        // No normal in these styles: the current normal stays what it was.
        Fb normals = capture([&] { solidBox(lines.q, 2, 4, 3, endFaces); }, true);
        for (const FbPrim &prim : normals)
            for (const FbVertex &v : prim.v) EXPECT_NEAR(1.0, v.n[2], 1e-6);
    }
}

// Half-round: profile points (y, z) with the cosine and sine of their angle about x.
struct Profile {
    double y, z, c, s;
};

std::vector<Profile> halfRoundProfile(double R, double d, int n)
{
    std::vector<Profile> p = {{R, -d, 1, 0}, {R, 0, 1, 0}};
    for (int k = 1; k < n; ++k) {
        const double a = k * kPi / n;
        p.push_back({R * cos(a), R * sin(a), cos(a), sin(a)});
    }
    p.push_back({-R, 0, -1, 0});
    p.push_back({-R, -d, -1, 0});
    return p;
}

// The fill style as it must come: +x polygon, -x polygon reversed, the strip, the bottom.
void referenceHalfRound(double t, double R, double d, int n, int closeBottom, float sigma, bool tex)
{
    const std::vector<Profile> p = halfRoundProfile(R, d, n);
    const double hx = t / 2, u = d / (d + R);
    const int m = (int)p.size();
    auto vertical = [&](const Profile &q) { return q.z < 0 ? 0.0 : u + (1 - u) * q.s; };
    glBegin(GL_POLYGON);
    glNormal3f(sigma, 0, 0);
    for (int k = 0; k < m; ++k) {
        if (tex) glTexCoord2f((float)((p[k].c + 1) * 0.5), (float)vertical(p[k]));
        glVertex3f((float)hx, (float)p[k].y, (float)p[k].z);
    }
    glEnd();
    glBegin(GL_POLYGON);   // the mirror of the +x face's horizontal coordinate
    glNormal3f(-sigma, 0, 0);
    for (int k = m - 1; k >= 0; --k) {
        if (tex) glTexCoord2f((float)(1 - (p[k].c + 1) * 0.5), (float)vertical(p[k]));
        glVertex3f((float)-hx, (float)p[k].y, (float)p[k].z);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < m; ++k) {
        if (k == 0)
            glNormal3f(0, sigma, 0);
        else if (k == m - 2)
            glNormal3f(0, -sigma, 0);
        else if (k > 1 && k < m - 2)
            glNormal3f(0, (float)(sigma * p[k].c), (float)(sigma * p[k].s));
        if (tex) glTexCoord2f(0, (float)vertical(p[k]));
        glVertex3f((float)hx, (float)p[k].y, (float)p[k].z);
        if (tex) glTexCoord2f(1, (float)vertical(p[k]));
        glVertex3f((float)-hx, (float)p[k].y, (float)p[k].z);
    }
    glEnd();
    if (closeBottom) {
        glBegin(GL_QUADS);
        glNormal3f(0, 0, -sigma);
        glVertex3f((float)hx, (float)R, (float)-d);
        glVertex3f((float)hx, (float)-R, (float)-d);
        glVertex3f((float)-hx, (float)-R, (float)-d);
        glVertex3f((float)-hx, (float)R, (float)-d);
        glEnd();
    }
}

struct HalfRoundCase {
    const char *name;
    double thickness, radius, depth;
    int segments, closeBottom, profilePoints;
};
const HalfRoundCase kHalfRounds[] = {
    {"12 segments, open bottom", 1, 1.5, 2, 12, 0, 15},
    {"12 segments, closed bottom", 1, 1.5, 2, 12, 1, 15},
    {"one segment: flat top", 1, 1.5, 2, 1, 1, 4},
    {"no segment: flat top", 0.5, 1, 0.5, 0, 0, 4},
    {"negative count: flat top", 0.5, 1, 0.5, -3, 1, 4},
    {"2 segments", 2, 1, 1, 2, 1, 5},
    {"depth 0", 1, 1.5, 0, 12, 0, 15},
};

// Distinct positions among the returned vertices lying on the plane x = xPlane.
int distinctPointsAt(const Fb &fb, double xPlane)
{
    std::vector<const double *> seen;
    for (const FbPrim &prim : fb)
        for (const FbVertex &v : prim.v) {
            if (fabs(v.p[0] - xPlane) > 1e-5) continue;
            bool known = false;
            for (const double *s : seen)
                known = known || (fabs(s[1] - v.p[1]) < 1e-5 && fabs(s[2] - v.p[2]) < 1e-5);
            if (!known) seen.push_back(v.p);
        }
    return (int)seen.size();
}

TEST(Solids, HalfRoundFill)
{
    setObjectView();
    for (const HalfRoundCase &c : kHalfRounds) {
        SCOPED_TRACE(c.name);
        const int m = c.profilePoints;
        // Mesa's units for an m-gon and for one quad of a strip.
        const int perPolygon = (int)capture([&] {
                                   glBegin(GL_POLYGON);
                                   for (int k = 0; k < m; ++k)
                                       glVertex2d(cos(2 * kPi * k / m), sin(2 * kPi * k / m));
                                   glEnd();
                               }).size();
        const int perStripQuad = (int)capture([] {
                                     glBegin(GL_QUAD_STRIP);
                                     glVertex2d(0, 0), glVertex2d(1, 0), glVertex2d(0, 1),
                                         glVertex2d(1, 1);
                                     glEnd();
                                 }).size();
        for (int texture = 0; texture < 2; ++texture) {
            Quadric q(GLU_FILL, GLU_OUTSIDE, texture);
            auto draw = [&] {
                solidHalfRound(q.q, c.thickness, c.radius, c.depth, c.segments, c.closeBottom);
            };
            Fb got = capture(draw);
            if (c.depth > 0) {
                EXPECT_EQ(m, distinctPointsAt(got, c.thickness / 2));
                EXPECT_EQ(m, distinctPointsAt(got, -c.thickness / 2));
                EXPECT_EQ(2 * perPolygon + (m - 1) * perStripQuad + c.closeBottom * 2,
                          countToken(got, GL_POLYGON_TOKEN));
            }
            expectSameFeedback(got, capture([&] {
                                   referenceHalfRound(c.thickness, c.radius, c.depth, c.segments,
                                                      c.closeBottom, 1, texture);
                               }));
            const double inside[3] = {0, 0, -c.depth / 2};
            expectFacesOutward(got, inside, false);
            if (texture) {
                // Texture coordinates stay within the unit square and the bottom has none of
                // its own (it keeps the strip's last one).
                for (const FbPrim &prim : got)
                    for (const FbVertex &v : prim.v) {
                        EXPECT_GE(v.t[0], -1e-6);
                        EXPECT_LE(v.t[0], 1 + 1e-6);
                        EXPECT_GE(v.t[1], -1e-6);
                        EXPECT_LE(v.t[1], 1 + 1e-6);
                    }
            }
            if (texture) continue;
            Fb normals = capture(draw, true);
            expectSameFeedback(normals, capture(
                                            [&] {
                                                referenceHalfRound(c.thickness, c.radius, c.depth,
                                                                   c.segments, c.closeBottom, 1,
                                                                   false);
                                            },
                                            true));
            expectFacesOutward(normals, inside, true);
        }
    }
}

void referenceHalfRoundPointsAndLines(double t, double R, double d, int n, bool lines)
{
    const std::vector<Profile> p = halfRoundProfile(R, d, n);
    const float hx = (float)(t / 2);
    const int m = (int)p.size();
    glBegin(lines ? GL_LINE_LOOP : GL_POINTS);
    for (int k = 0; k < m; ++k) glVertex3f(hx, (float)p[k].y, (float)p[k].z);
    if (lines) glEnd(), glBegin(GL_LINE_LOOP);
    for (int k = m - 1; k >= 0; --k) glVertex3f(-hx, (float)p[k].y, (float)p[k].z);
    glEnd();
    if (!lines) return;
    glBegin(GL_LINES);
    for (int k = 0; k < m; ++k) {
        glVertex3f(hx, (float)p[k].y, (float)p[k].z);
        glVertex3f(-hx, (float)p[k].y, (float)p[k].z);
    }
    glEnd();
}

TEST(Solids, HalfRoundPointsAndLines)
{
    setObjectView();
    for (const HalfRoundCase &c : kHalfRounds) {
        SCOPED_TRACE(c.name);
        const int m = c.profilePoints;
        Quadric points(GLU_POINT, GLU_OUTSIDE, 1), lines(GLU_LINE, GLU_OUTSIDE, 1),
            silhouette(GLU_SILHOUETTE);
        auto draw = [&](const Quadric &q) {
            return [&] {
                solidHalfRound(q.q, c.thickness, c.radius, c.depth, c.segments, c.closeBottom);
            };
        };
        Fb got = capture(draw(points));
        EXPECT_EQ(2 * m, countToken(got, GL_POINT_TOKEN));
        expectSameFeedback(got, capture([&] {
                               referenceHalfRoundPointsAndLines(c.thickness, c.radius, c.depth,
                                                                c.segments, false);
                           }));
        got = capture(draw(lines));
        EXPECT_EQ(3 * m, countToken(got, GL_LINE_TOKEN) + countToken(got, GL_LINE_RESET_TOKEN));
        expectSameFeedback(got, capture([&] {
                               referenceHalfRoundPointsAndLines(c.thickness, c.radius, c.depth,
                                                                c.segments, true);
                           }));
        expectSameFeedback(capture(draw(silhouette)), got);
    }
}

TEST(Solids, UnknownStyleDrawsNothing)
{
    setObjectView();
    for (int style : {0, -1, GLU_POINT - 1, GLU_SILHOUETTE + 1, GLU_OUTSIDE, GLU_SMOOTH}) {
        SCOPED_TRACE("style " + std::to_string(style));
        Quadric q(style, GLU_OUTSIDE, 1);
        EXPECT_TRUE(capture([&] { solidBox(q.q, 2, 4, 3, 6); }).empty());
        EXPECT_TRUE(capture([&] { solidHalfRound(q.q, 1, 1.5, 2, 12, 1); }).empty());
    }
}

TEST(Solids, InsideNegatesEveryNormalOnly)
{
    setObjectView();
    const std::function<void(const SolidQuadric *)> solids[] = {
        [](const SolidQuadric *q) { solidBox(q, 2, 4, 3, 6); },
        [](const SolidQuadric *q) { solidHalfRound(q, 1, 1.5, 2, 12, 1); },
        [](const SolidQuadric *q) { solidHalfRound(q, 1, 1.5, 2, 1, 1); },
    };
    const double inside[3][3] = {{0, 0, 1.5}, {0, 0, -1}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("solid " + std::to_string(i));
        Quadric out, in(GLU_FILL, GLU_INSIDE), other(GLU_FILL, GLU_OUTSIDE + 7);
        Fb a = capture([&] { solids[i](out.q); }, true),
           b = capture([&] { solids[i](in.q); }, true);
        ASSERT_EQ(a.size(), b.size());
        for (size_t p = 0; p < a.size(); ++p) {
            ASSERT_EQ(a[p].v.size(), b[p].v.size());
            for (size_t v = 0; v < a[p].v.size(); ++v)
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(a[p].v[v].w[k], b[p].v[v].w[k]);
                    EXPECT_NEAR(-a[p].v[v].n[k], b[p].v[v].n[k], 1e-6);
                }
        }
        expectFacesOutward(b, inside[i], true, -1);
        // Any orientation but GLU_INSIDE keeps the normals outwards.
        expectSameFeedback(capture([&] { solids[i](other.q); }, true), a);
    }
}

TEST(Solids, TouchNoMatrixNorColour)
{
    setObjectView();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 1, 2, 3);
    glTranslated(0.5, -1, 2);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    GLdouble before[16], after[16];
    GLfloat colour[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    Quadric q(GLU_FILL, GLU_OUTSIDE, 1);
    solidBox(q.q, 2, 4, 3, 6);
    solidHalfRound(q.q, 1, 1.5, 2, 12, 1);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(0, memcmp(before, after, sizeof before));
    EXPECT_EQ(0.25f, colour[0]);
    EXPECT_EQ(0.75f, colour[2]);
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

// ---------------------------------------------------------------------------------------------
// Display lists

struct DimCase {
    const char *name;
    double ArmDims::*field;
    double value;   // L = 1, H = 1.5, three significant digits
};
const DimCase kDims[] = {
    {"columnRadius", &ArmDims::columnRadius, 0.25},
    {"pivotRadius", &ArmDims::pivotRadius, 0.177},
    {"cheekThickness", &ArmDims::cheekThickness, 0.05},
    {"jointGap", &ArmDims::jointGap, 0.02},
    {"forkThickness", &ArmDims::forkThickness, 0.04},
    {"wristRadius", &ArmDims::wristRadius, 0.06},
    {"collarLength", &ArmDims::collarLength, 0.1},
    {"turretRadius", &ArmDims::turretRadius, 0.263},
    {"shoulderDrop", &ArmDims::shoulderDrop, 0.265},
    {"columnHeight", &ArmDims::columnHeight, 0.885},
    {"upperArmWidth", &ArmDims::upperArmWidth, 0.234},
    {"forearmWidth", &ArmDims::forearmWidth, 0.134},
    {"collarRadius", &ArmDims::collarRadius, 0.191},
    {"sleeveRadius", &ArmDims::sleeveRadius, 0.153},
    {"handWidth", &ArmDims::handWidth, 0.282},
    {"halfHand", &ArmDims::halfHand, 0.141},
    {"wristLugWidth", &ArmDims::wristLugWidth, 0.182},
    {"fingerLength", &ArmDims::fingerLength, 0.106},
};

TEST(Lists, DerivedDimensionsOfTheBuiltInArm)
{
    ArmDims a;
    EXPECT_EQ(&a, armDims(&a, 1.0, 1.5));
    for (const DimCase &c : kDims) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.value, a.*c.field, 0.0005 + 1e-12);
    }
    EXPECT_NEAR(0.8848349, a.columnHeight, 1e-7);
    EXPECT_NEAR(0.1913417, a.collarRadius, 1e-7);
}

TEST(Lists, DerivedDimensionsFit)
{
    for (double L : {0.5, 1.0, 2.5}) {
        SCOPED_TRACE("L " + std::to_string(L));
        ArmDims a;
        armDims(&a, L, 2 * L);
        const double gap = 0.01 * L, tol = 1e-12 * (1 + L);
        // Each moving member, with 0.01 L of clearance on either side of it.
        EXPECT_NEAR(gap, (2 * (a.pivotRadius - a.cheekThickness) - a.upperArmWidth) / 2, tol);
        EXPECT_NEAR(gap, (a.upperArmWidth - 2 * a.forkThickness - a.forearmWidth) / 2, tol);
        EXPECT_NEAR(gap, (a.handWidth - 2 * a.forkThickness - a.wristLugWidth) / 2, tol);
        // The hand block's corners lie on the sleeve's circle.
        EXPECT_NEAR(a.sleeveRadius * a.sleeveRadius,
                    a.halfHand * a.halfHand + a.wristRadius * a.wristRadius, tol);
        // The collar's flats lie at pivotRadius: it covers the forearm's section.
        EXPECT_NEAR(a.pivotRadius, a.collarRadius * cos(kPi / 8), tol);
        EXPECT_GE(a.pivotRadius, a.forearmWidth / 2);
        // The column reaches from the plate's top to the drum under the shoulder.
        EXPECT_NEAR(2 * L, a.columnRadius + a.columnHeight + a.collarLength + a.shoulderDrop, tol);
        // The finger spans 0.34 L to about 0.446 L beyond the wrist centre.
        EXPECT_NEAR(0.34 * L, 5 * a.wristRadius + a.forkThickness, tol);
    }
}

TEST(Lists, ContiguousBlockOfEight)
{
    ASSERT_EQ(8, gListCount);
    EXPECT_NE(0u, gListFirst);
    for (int i = 0; i < gListCount; ++i) {
        EXPECT_EQ(gListFirst + i, gLists[i]);
        EXPECT_EQ(GL_TRUE, glIsList(gLists[i])) << "list " << i;
    }
    // Culling goes on with the lists, GL's default back faces.
    glDisable(GL_CULL_FACE);
    unsigned first = 0, lists[ROBOT_LIST_COUNT];
    int count = 0;
    EXPECT_EQ(LISTS_BUILT, buildLists(1.0, 1.5, &first, &count, lists));
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_CULL_FACE));
    GLint face = 0, front = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(GL_BACK, face);
    EXPECT_EQ(GL_CCW, front);
    glDeleteLists(first, count);
}

// Expected extent of each list in its own frame, and the colours it draws in.
void listExtent(int list, const ArmDims &a, double L, double H, double lo[3], double hi[3])
{
    const double pr = a.pivotRadius, w = a.wristRadius, f = a.forkThickness, hh = a.halfHand;
    double x = 0, ylo = 0, yhi = 0, zlo = 0, zhi = 0;
    switch (list) {
    case 0:
        x = 0.75, ylo = -0.75, yhi = 0.75, zlo = 0, zhi = H - a.shoulderDrop - a.collarLength;
        break;
    case 1:
        x = a.turretRadius, ylo = -x, yhi = x, zlo = -(a.shoulderDrop + a.collarLength), zhi = pr;
        break;
    case 2:
        x = a.upperArmWidth / 2, ylo = -pr, yhi = L + pr, zlo = -pr, zhi = pr;
        break;
    case 3:
        x = pr, ylo = -pr, yhi = 0.9 * L, zlo = -pr, zhi = pr;
        break;
    case 4:
        x = fmax(a.wristLugWidth / 2, w), ylo = -2 * f, yhi = w, zlo = -w, zhi = w;
        break;
    case 5:
        x = hh, ylo = -w, yhi = f + 2 * w, zlo = -w, zhi = w;
        break;
    case 6:
        x = fmax(w, hh / 2), ylo = 2 * w + f, yhi = 5 * w + f, zlo = -w, zhi = w;
        break;
    case 7:
        x = w / 2, ylo = 5 * w + f, yhi = 5 * w + f + a.fingerLength, zlo = -w / 2, zhi = w / 2;
        break;
    }
    lo[0] = -x, hi[0] = x, lo[1] = ylo, hi[1] = yhi, lo[2] = zlo, hi[2] = zhi;
}

const float *const kListColours[ROBOT_LIST_COUNT][2] = {
    {Grey40, Grey70},  {Yellow, nullptr}, {Yellow, nullptr}, {Yellow, Orange},
    {Grey40, nullptr}, {Yellow, nullptr}, {Grey40, Grey70},  {Grey70, nullptr},
};

// Draws a list unlit, culling off, over black, in a window spanning [lo, hi] of two of its axes:
// view 0 looks along z (x across, y up), view 1 along x (y across, z up). Returns the covered
// extent along those axes, to within a pixel, and checks every pixel against the list's colours.
void listCoverage(unsigned list, int view, const double lo[2], const double hi[2],
                  const float *const colours[2], double gotLo[2], double gotHi[2], bool seen[2])
{
    static const double alongX[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glViewport(0, 0, kWinW, kWinH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(lo[0], hi[0], lo[1], hi[1], -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view == 1) glMultMatrixd(alongX);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 1);   // shows wherever a list draws before it sets its colour
    glCallList(list);
    const std::vector<unsigned char> px = readFrame();
    int x0 = kWinW, x1 = -1, y0 = kWinH, y1 = -1, stray = 0;
    seen[0] = seen[1] = false;
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) {
            const unsigned char *p = &px[3 * (x + kWinW * y)];
            if (!p[0] && !p[1] && !p[2]) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            bool known = false;
            for (int c = 0; c < 2; ++c) {
                const float *want = colours[c];
                if (want && abs(p[0] - want[0] * 255) <= 1 && abs(p[1] - want[1] * 255) <= 1 &&
                    abs(p[2] - want[2] * 255) <= 1)
                    known = seen[c] = true;
            }
            stray += !known;
        }
    EXPECT_EQ(0, stray) << "pixels in no colour of the list";
    const double sx = (hi[0] - lo[0]) / kWinW, sy = (hi[1] - lo[1]) / kWinH;
    gotLo[0] = lo[0] + x0 * sx, gotHi[0] = lo[0] + (x1 + 1) * sx;
    gotLo[1] = lo[1] + y0 * sy, gotHi[1] = lo[1] + (y1 + 1) * sy;
}

void expectListShapes(const unsigned *lists, double L, double H)
{
    ArmDims a;
    armDims(&a, L, H);
    for (int i = 0; i < ROBOT_LIST_COUNT; ++i) {
        SCOPED_TRACE("list " + std::to_string(i));
        double want[2][3];
        listExtent(i, a, L, H, want[0], want[1]);
        bool seen[2] = {false, false};
        for (int view = 0; view < 2; ++view) {
            const int axes[2] = {view, view + 1};   // (x, y) along z, (y, z) along x
            double lo[2], hi[2], gotLo[2], gotHi[2], pixel[2];
            for (int k = 0; k < 2; ++k) {
                const double margin = 0.2 * (want[1][axes[k]] - want[0][axes[k]]) + 0.01;
                lo[k] = want[0][axes[k]] - margin, hi[k] = want[1][axes[k]] + margin;
            }
            pixel[0] = (hi[0] - lo[0]) / kWinW, pixel[1] = (hi[1] - lo[1]) / kWinH;
            bool viewSeen[2];
            listCoverage(lists[i], view, lo, hi, kListColours[i], gotLo, gotHi, viewSeen);
            seen[0] = seen[0] || viewSeen[0], seen[1] = seen[1] || viewSeen[1];
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(want[0][axes[k]], gotLo[k], 1.01 * pixel[k]) << "axis " << axes[k];
                EXPECT_NEAR(want[1][axes[k]], gotHi[k], 1.01 * pixel[k]) << "axis " << axes[k];
            }
        }
        EXPECT_TRUE(seen[0]);
        EXPECT_EQ(kListColours[i][1] != nullptr, seen[1]);
    }
}

TEST(Lists, ShapesAndColoursOfTheBuiltInArm)
{
    expectListShapes(gLists, 1.0, 1.5);
}

TEST(Lists, SizesFollowTheDescriptionButThePlate)
{
    const double sizes[][2] = {{2.0, 3.0}, {0.5, 1.25}};
    for (const double *s : sizes) {
        SCOPED_TRACE("L " + std::to_string(s[0]));
        unsigned first = 0, lists[ROBOT_LIST_COUNT];
        int count = 0;
        ASSERT_EQ(LISTS_BUILT, buildLists(s[0], s[1], &first, &count, lists));
        ASSERT_NE(0u, first);
        EXPECT_NE(gListFirst, first);
        expectListShapes(lists, s[0], s[1]);   // the plate stays 1.5 x 1.5 (list 0)
        glDeleteLists(first, count);
        EXPECT_EQ(GL_FALSE, glIsList(first));
    }
}

// Culling hides only back faces, so a lit picture taken with and without it is the same unless
// the nearest surface along some ray is a back face: the view looks into an open end, or a
// surface is turned inside out. Each list is seen from the direction d of its frame.
int culledPixelsDiffer(unsigned list, const int d[3], const double lo[3], const double hi[3])
{
    const float light[4] = {0.3f, 0.5f, 0.8f, 0}, grey[4] = {0.2f, 0.2f, 0.2f, 1};
    double centre[3], eye[3], r = 0;
    const double len = sqrt((double)(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    for (int k = 0; k < 3; ++k) {
        centre[k] = (lo[k] + hi[k]) / 2;
        eye[k] = centre[k] + 10 * d[k] / len;
        r = fmax(r, hi[k] - lo[k]);
    }
    const bool vertical = d[0] == 0 && d[1] == 0;
    std::vector<unsigned char> picture[2];
    for (int cull = 0; cull < 2; ++cull) {
        glViewport(0, 0, kWinW, kWinH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-r, r, -r, r, 1, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, light);   // in eye coordinates
        gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0, vertical, !vertical);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
        glEnable(GL_DEPTH_TEST);
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
        picture[cull] = readFrame();
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    int differ = 0;
    for (size_t i = 0; i < picture[0].size(); i += 3)
        differ += memcmp(&picture[0][i], &picture[1][i], 3) != 0;
    return differ;
}

// The ends left open, and the views that look into them: the plate's bottom (from below) and the
// column's ends (obliquely from above; straight down shows only the plate's top); the drum's
// bottom and the cheeks' feet (from below); the lug's seat, the hand block towards the fork, the
// flange tube towards the hand and the finger's root (from the -y side).
bool looksIntoAnOpenEnd(int list, const int d[3])
{
    switch (list) {
    case 0:
        return d[2] < 0 || (d[2] > 0 && (d[0] || d[1]));
    case 1:
        return d[2] < 0;
    case 4:
    case 5:
    case 6:
    case 7:
        return d[1] < 0;
    default:
        return false;
    }
}

TEST(Lists, OnlyTheOpenEndsShowInnerFaces)
{
    ArmDims a;
    armDims(&a, 1.0, 1.5);
    std::vector<std::array<int, 3>> views;   // the six axes and the eight diagonals
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (abs(x) + abs(y) + abs(z) == 1 || abs(x) + abs(y) + abs(z) == 3)
                    views.push_back({x, y, z});
    for (int i = 0; i < ROBOT_LIST_COUNT; ++i)
        for (const std::array<int, 3> &d : views) {
            // The lug's closed foot and the cap before its seat share a plane at -forkThickness:
            // seen straight from -y, which one shows is a matter of rounding.
            if (i == 4 && d[0] == 0 && d[1] < 0 && d[2] == 0) continue;
            SCOPED_TRACE("list " + std::to_string(i) + ", seen from (" + std::to_string(d[0]) +
                         ", " + std::to_string(d[1]) + ", " + std::to_string(d[2]) + ")");
            double lo[3], hi[3];
            listExtent(i, a, 1.0, 1.5, lo, hi);
            const int differ = culledPixelsDiffer(gLists[i], d.data(), lo, hi);
            // A closed view may differ in a pixel or two of the seams where a tube meets the cap
            // of its neighbour; an open end shows thousands.
            if (looksIntoAnOpenEnd(i, d.data()))
                EXPECT_GT(differ, 1000);
            else
                EXPECT_LE(differ, 10);
        }
}

TEST(Lists, EachListGivesBackTheMatrix)
{
    glMatrixMode(GL_MODELVIEW);
    GLint depth0, depth1, projDepth0, projDepth1;
    for (int i = 0; i < ROBOT_LIST_COUNT; ++i) {
        SCOPED_TRACE("list " + std::to_string(i));
        glLoadIdentity();
        glTranslated(0.3, -0.2, -5);
        glRotated(37, 0.2, 1, 0.4);
        GLdouble before[16], after[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, before);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth0);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projDepth0);
        glCallList(gLists[i]);
        glGetDoublev(GL_MODELVIEW_MATRIX, after);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projDepth1);
        EXPECT_EQ(0, memcmp(before, after, sizeof before));
        EXPECT_EQ(depth0, depth1);
        EXPECT_EQ(projDepth0, projDepth1);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
    }
}

// Without ids to take the lists, start-up cannot go on: buildLists says why and leaves nothing
// behind; the program prints the text (a line) and ends with status 1. glGenLists inside
// glBegin/glEnd is refused and returns 0.
TEST(Lists, NoListIdIsAResultWithItsLine)
{
    unsigned first = 99, lists[ROBOT_LIST_COUNT];
    int count = 99;
    glBegin(GL_POINTS);
    const int built = buildLists(1.0, 1.5, &first, &count, lists);
    glEnd();
    while (glGetError() != GL_NO_ERROR) {}   // the calls refused inside glBegin
    EXPECT_EQ(LISTS_NO_IDS, built);
    EXPECT_EQ(0u, first);
    EXPECT_EQ(0, count);
    EXPECT_EQ(
        std::string("Listes d'affichage OpenGL indisponibles : dessin du robot impossible !\n"),
        listsText(built));
    for (int r : {LISTS_NO_QUADRIC, LISTS_NO_SOLIDS}) {
        const std::string text = listsText(r);
        EXPECT_EQ(text.size() - 1, text.find('\n')) << r;   // one line, with its line end
    }
    EXPECT_EQ(std::string::npos, std::string(listsText(LISTS_BUILT)).find('\n'));
}

// ---------------------------------------------------------------------------------------------
// Scene

struct Mat4 {
    double m[16];   // column by column, as GL keeps it
};

Mat4 mat4Mul(const Mat4 &a, const Mat4 &b)
{
    Mat4 c;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[row + 4 * k] * b.m[k + 4 * col];
            c.m[row + 4 * col] = s;
        }
    return c;
}

Mat4 mat4Translate(double x, double y, double z)
{
    Mat4 t = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
    return t;
}

Mat4 mat4FromFrame(const Frame &f)
{
    Mat4 t;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) t.m[r + 4 * c] = f.R.m[r + 3 * c];
        t.m[3 + 4 * c] = 0;
    }
    t.m[12] = f.p.x, t.m[13] = f.p.y, t.m[14] = f.p.z, t.m[15] = 1;
    return t;
}

// Inverse of a rigid transform (rotation part orthonormal).
Mat4 mat4RigidInverse(const Mat4 &a)
{
    Mat4 t;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) t.m[r + 4 * c] = a.m[c + 4 * r];
        t.m[3 + 4 * c] = 0;
    }
    for (int r = 0; r < 3; ++r)
        t.m[12 + r] = -(t.m[r] * a.m[12] + t.m[r + 4] * a.m[13] + t.m[r + 8] * a.m[14]);
    t.m[15] = 1;
    return t;
}

Mat4 currentMatrix(GLenum which)
{
    Mat4 t;
    glGetDoublev(which, t.m);
    return t;
}

enum Hue { BACKGROUND, YELLOW, ORANGE, GREY, OTHER };
const char *const kHueNames[] = {"background", "yellow", "orange", "grey", "other"};

// Lit colours are c * (0.5 + 0.5 max(0, n.l)): between half and full strength of the list's colour.
Hue hueOf(const unsigned char *px)
{
    const int r = px[0], g = px[1], b = px[2];
    if (abs(r - 217) <= 1 && abs(g - 242) <= 1 && abs(b - 242) <= 1) return BACKGROUND;
    if (abs(r - g) <= 2 && b <= 2 && r >= 126) return YELLOW;
    if (b <= 2 && r >= 87 && g >= 0.3 * r && g <= 0.4 * r) return ORANGE;
    if (abs(r - g) <= 2 && abs(g - b) <= 2 && r >= 50 && r <= 180) return GREY;
    return OTHER;
}

class Scene : public testing::Test {
  protected:
    double axe[7] = {0, 60, -120, 0, 60, 0, 40};
    float lightPos[4] = {0, 0, 0, 1};
    SceneView view;
    Frame toolFrame;
    Vec3 toolAngles = {0, 0, 0};

    void SetUp() override
    {
        // The light as start-up places it: AziSol 90, SitSol 60, DistSol 15.
        const double a = 90 * DEG_TO_RAD, s = 60 * DEG_TO_RAD, r = 15 * cos(s);
        lightPos[0] = (float)(r * sin(a));
        lightPos[1] = (float)(15 * sin(s));
        lightPos[2] = (float)(r * cos(a));
        view.winW = kWinW, view.winH = kWinH;
        view.perspective = 1;
        view.fovy = 22.5;
        view.AziCam = 55, view.SitCam = 23, view.DistCam = 10;
        view.lightPos = lightPos;
        view.axe = axe;
        view.linkLength = vecNorm(&gRobot.axisOrigin[2]);
        view.baseHeight = vecNorm(&gRobot.axisOrigin[0]);
        view.lists = gLists;
        toolFrame.p = Vec3{0, 0.371, 0};
        matIdentity(&toolFrame.R);
    }

    OverlayView overlay() const
    {
        OverlayView o;
        o.robot = &gRobot, o.axe = axe, o.toolFrame = &toolFrame;
        o.dQl = 10, o.oki = 0;
        o.AziCam = view.AziCam, o.SitCam = view.SitCam, o.DistCam = view.DistCam;
        o.AziSol = 90, o.SitSol = 60, o.DistSol = 15;
        o.winW = view.winW, o.winH = view.winH;
        return o;
    }

    // The robot base frame as the scene draws it: with every joint at zero the chain is the
    // shifts (0, 0, H), (0, L, 0), (0, L, 0), so the last matrix is base * T(0, 2L, H).
    Mat4 baseMatrix()
    {
        double saved[7];
        memcpy(saved, axe, sizeof saved);
        memset(axe, 0, sizeof axe);
        drawScene(&view);
        memcpy(axe, saved, sizeof saved);
        return mat4Mul(currentMatrix(GL_MODELVIEW_MATRIX),
                       mat4Translate(0, -2 * view.linkLength, -view.baseHeight));
    }

    // The frame after the first nq joints, in base coordinates, from the kinematics.
    Frame jointFrame(int nq) const
    {
        Robot part = gRobot;
        part.nq = nq;
        double q[NQMAX], J[6 * NQMAX];
        for (int i = 0; i < nq; ++i) q[i] = axe[i] * DEG_TO_RAD;
        Frame f;
        kinForward(&part, q, &f, J);
        return f;
    }
};

TEST_F(Scene, CameraAndLightInTheSceneFrame)
{
    const Mat4 base = baseMatrix();
    const Mat4 scene = mat4Mul(base, mat4Translate(0, 0, view.linkLength));
    // The eye: DistCam (cos SitCam cos AziCam, cos SitCam sin AziCam, sin SitCam).
    const Mat4 eye = mat4RigidInverse(scene);
    const double c = cos(23 * DEG_TO_RAD);
    EXPECT_NEAR(10 * c * cos(55 * DEG_TO_RAD), eye.m[12], 1e-5);
    EXPECT_NEAR(10 * c * sin(55 * DEG_TO_RAD), eye.m[13], 1e-5);
    EXPECT_NEAR(10 * sin(23 * DEG_TO_RAD), eye.m[14], 1e-5);
    EXPECT_NEAR(5.28, eye.m[12], 0.005);
    EXPECT_NEAR(7.54, eye.m[13], 0.005);
    EXPECT_NEAR(3.91, eye.m[14], 0.005);
    // It looks at the scene origin, with the scene's z up on the screen.
    EXPECT_NEAR(0, scene.m[12], 1e-5);
    EXPECT_NEAR(0, scene.m[13], 1e-5);
    EXPECT_NEAR(-10, scene.m[14], 1e-5);
    EXPECT_NEAR(0, scene.m[8], 1e-6);   // scene z has no screen-x part
    EXPECT_GT(scene.m[9], 0.9);         // and points up: cos SitCam
    // The light is fixed in the scene at DistSol (cos 60 cos 90, cos 60 sin 90, sin 60).
    GLfloat light[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, light);
    const double p[3] = {15 * 0.5 * cos(90 * DEG_TO_RAD), 15 * 0.5, 15 * sin(60 * DEG_TO_RAD)};
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(scene.m[r] * p[0] + scene.m[r + 4] * p[1] + scene.m[r + 8] * p[2] +
                        scene.m[r + 12],
                    light[r], 1e-4);
    EXPECT_EQ(1.0f, light[3]);
    // Half grey diffuse, no light ambient or specular, half grey ambient of the model; no spot.
    GLfloat diffuse[4], ambient[4], specular[4], model[4], exponent, cutoff;
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0.5f, diffuse[k]);
        EXPECT_EQ(0.0f, ambient[k]);
        EXPECT_EQ(0.0f, specular[k]);
        EXPECT_EQ(0.5f, model[k]);
    }
    EXPECT_EQ(120.0f, exponent);
    EXPECT_EQ(180.0f, cutoff);
    // Perspective: fovy 22.5, aspect 720/576, near 0.01, far 20.
    const Mat4 proj = currentMatrix(GL_PROJECTION_MATRIX);
    const double f = 1 / tan(11.25 * DEG_TO_RAD);
    EXPECT_NEAR(f / 1.25, proj.m[0], 1e-5);
    EXPECT_NEAR(f, proj.m[5], 1e-5);
    EXPECT_NEAR(-20.01 / 19.99, proj.m[10], 1e-6);
    EXPECT_NEAR(-0.4 / 19.99, proj.m[14], 1e-6);
    EXPECT_EQ(-1.0, proj.m[11]);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(0, vp[0]);
    EXPECT_EQ(0, vp[1]);
    EXPECT_EQ(kWinW, vp[2]);
    EXPECT_EQ(kWinH, vp[3]);
}

TEST_F(Scene, OrthographicBoxIgnoresTheAspect)
{
    view.perspective = 0;
    drawScene(&view);
    const Mat4 proj = currentMatrix(GL_PROJECTION_MATRIX);   // glOrtho(-2, 2, -2, 2, 0, 20)
    const double want[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, -0.1, 0, 0, 0, -1, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(want[i], proj.m[i], 1e-7) << "element " << i;
}

// The chain ends at the second finger: the flange frame of the kinematics, shifted along its
// x axis by 0.001 |axe[6]|.
struct PoseCase {
    const char *name;
    double axe[7];
};
const PoseCase kPoses[] = {
    {"start", {0, 60, -120, 0, 60, 0, 40}},
    {"zero", {0, 0, 0, 0, 0, 0, 0}},
    {"every joint turned", {35, -20, 75, 110, -45, 160, -25}},
    {"wrist singular", {-150, 45, 30, 90, 0, -90, 80}},
};

TEST_F(Scene, ChainFollowsTheKinematics)
{
    const Mat4 base = baseMatrix();
    for (const PoseCase &c : kPoses) {
        SCOPED_TRACE(c.name);
        memcpy(axe, c.axe, sizeof axe);
        drawScene(&view);
        const Mat4 drawn = mat4Mul(mat4RigidInverse(base), currentMatrix(GL_MODELVIEW_MATRIX));
        const Mat4 want =
            mat4Mul(mat4FromFrame(jointFrame(6)), mat4Translate(0.001 * fabs(axe[6]), 0, 0));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(want.m[i], drawn.m[i], 2e-5) << "element " << i;
    }
}

// Points of the arm in base coordinates, from the kinematics, and the colour the picture must
// show there.
struct Probe {
    const char *name;
    int joints;    // the point is given in the frame after this many joints
    double p[3];   // in that frame
    Hue perspective, orthographic;
};
const Probe kProbes[] = {
    {"upper arm, half-way to the elbow", 2, {0, 0.5, 0}, YELLOW, YELLOW},
    {"forearm body", 3, {0, 0.35, 0}, YELLOW, YELLOW},
    {"collar", 3, {0, 0.75, 0}, ORANGE, ORANGE},
    {"column of the pedestal", 0, {0, 0, 0.7}, GREY, GREY},
    {"wrist centre, behind the hand's fork plate", 6, {0, 0, 0}, YELLOW, YELLOW},
    {"finger, beside the tool point", 6, {0.04, 0.393, 0}, GREY, GREY},
};

TEST_F(Scene, ArmDrawnWhereTheKinematicsPutIt)
{
    for (int perspective = 1; perspective >= 0; --perspective) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        view.perspective = perspective;
        const Mat4 base = baseMatrix();
        drawScene(&view);
        const Mat4 proj = currentMatrix(GL_PROJECTION_MATRIX);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        const std::vector<unsigned char> px = readFrame();
        const int corners[4][2] = {{0, 0}, {kWinW - 1, 0}, {0, kWinH - 1}, {kWinW - 1, kWinH - 1}};
        for (const int *c : corners) {
            const unsigned char *p = &px[3 * (c[0] + kWinW * c[1])];
            EXPECT_EQ(217, p[0]);
            EXPECT_EQ(242, p[1]);
            EXPECT_EQ(242, p[2]);   // 0.85, 0.95, 0.95
        }
        for (const Probe &probe : kProbes) {
            SCOPED_TRACE(probe.name);
            Frame f = jointFrame(probe.joints);
            const Vec3 local = {probe.p[0], probe.p[1], probe.p[2]};
            Vec3 b;
            matVec(&b, &f.R, &local);
            vecAdd(&b, &b, &f.p);
            double wx, wy, wz;
            ASSERT_EQ(GL_TRUE, gluProject(b.x, b.y, b.z, base.m, proj.m, vp, &wx, &wy, &wz));
            const int x = (int)floor(wx), y = (int)floor(wy);
            ASSERT_TRUE(x >= 0 && x < kWinW && y >= 0 && y < kWinH);
            const unsigned char *p = &px[3 * (x + kWinW * y)];
            const Hue want = perspective ? probe.perspective : probe.orthographic;
            EXPECT_EQ(kHueNames[want], kHueNames[hueOf(p)])
                << "pixel (" << x << ", " << y << ") = " << (int)p[0] << " " << (int)p[1] << " "
                << (int)p[2];
        }
    }
}

// The plate's top, seen at base point (0.5, 0.5, 0.25): Grey40 lit by the global ambient 0.5
// and the light's diffuse 0.5, that is 0.4 (0.5 + 0.5 n.l) with n = +z and l towards the light,
// which sits at DistSol (cos SitSol cos AziSol, cos SitSol sin AziSol, sin SitSol) in the scene.
struct LightCase {
    const char *name;
    double AziCam, AziSol, SitSol;
};
const LightCase kLighting[] = {
    {"start", 55, 90, 60},
    {"camera turned: the lit side stays", 20, 90, 60},
    {"sun low", 55, 90, 10},
    {"sun on the other side", 55, -90, 60},
};

TEST_F(Scene, PlateTopLitByTheScenesLight)
{
    for (const LightCase &c : kLighting) {
        SCOPED_TRACE(c.name);
        const double a = c.AziSol * DEG_TO_RAD, s = c.SitSol * DEG_TO_RAD, r = 15 * cos(s);
        lightPos[0] = (float)(r * sin(a)), lightPos[1] = (float)(15 * sin(s));
        lightPos[2] = (float)(r * cos(a));
        view.AziCam = c.AziCam;
        const Mat4 base = baseMatrix();
        drawScene(&view);
        const Mat4 proj = currentMatrix(GL_PROJECTION_MATRIX);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        double wx, wy, wz;
        gluProject(0.5, 0.5, 0.25, base.m, proj.m, vp, &wx, &wy, &wz);
        const std::vector<unsigned char> px = readFrame();
        const unsigned char *p = &px[3 * ((int)wx + kWinW * (int)wy)];
        const double sun[3] = {r * cos(a), r * sin(a), 15 * sin(s)};
        const double to[3] = {sun[0] - 0.5, sun[1] - 0.5, sun[2] - (0.25 - view.linkLength)};
        const double nl = to[2] / sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
        EXPECT_NEAR(255 * 0.4 * (0.5 + 0.5 * fmax(0, nl)), p[0], 2);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[0], p[2]);
    }
}

TEST_F(Scene, GripperSignDoesNotMatter)
{
    drawScene(&view);
    const std::vector<unsigned char> open = readFrame();
    axe[6] = -40;
    drawScene(&view);
    EXPECT_TRUE(open == readFrame());
    axe[6] = 0;
    drawScene(&view);
    EXPECT_FALSE(open == readFrame());
}

TEST_F(Scene, PassesLeaveTheirStateAndStacks)
{
    GLint mv0, pr0, mv1, pr1, mode;
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mv0);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pr0);
    for (int perspective = 1; perspective >= 0; --perspective) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        view.perspective = perspective;
        drawScene(&view);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mv1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pr1);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mv0, mv1);
        EXPECT_EQ(pr0, pr1);
        EXPECT_EQ(GL_MODELVIEW, mode);
        for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL})
            EXPECT_EQ(GL_TRUE, glIsEnabled(cap)) << "capability " << cap;

        OverlayView o = overlay();
        drawOverlay(&o, &toolAngles);
        EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mv1);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pr1);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mv0, mv1);
        EXPECT_EQ(pr0, pr1);
        EXPECT_EQ(GL_MODELVIEW, mode);
        EXPECT_EQ(GL_FALSE, glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GL_FALSE, glIsEnabled(GL_LIGHTING));
        const Mat4 proj = currentMatrix(GL_PROJECTION_MATRIX),
                   model = currentMatrix(GL_MODELVIEW_MATRIX);
        EXPECT_NEAR(2.0 / kWinW, proj.m[0], 1e-9);
        EXPECT_NEAR(2.0 / kWinH, proj.m[5], 1e-9);
        EXPECT_NEAR(-1, proj.m[10], 1e-9);
        EXPECT_NEAR(-1, proj.m[12], 1e-9);
        EXPECT_NEAR(-1, proj.m[13], 1e-9);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0 : 0.0, model.m[i]);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(0.0f, colour[0]);
        EXPECT_EQ(0.0f, colour[1]);
        EXPECT_EQ(0.0f, colour[2]);
    }
}

// ---------------------------------------------------------------------------------------------
// Overlay and text (the lines themselves: overlaytext_test)

// Bitmap characters come back from feedback one token each, at the raster position they start.
std::vector<std::pair<int, int>> bitmapPositions(const Fb &fb)
{
    std::vector<std::pair<int, int>> pos;
    for (const FbPrim &prim : fb)
        if (prim.token == GL_BITMAP_TOKEN)
            pos.push_back({(int)lround(prim.v[0].w[0]), (int)lround(prim.v[0].w[1])});
    return pos;
}

void set2D()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, kWinW, kWinH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWinW, 0, kWinH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3d(0, 0, 0);
}

TEST(Text, EveryByteReachesTheFontUnsigned)
{
    set2D();
    Fb fb = capture([] {
        drawText(10, 20,
                 "a\xE9\xEA"
                 "b");
    });
    const std::vector<std::pair<int, int>> want = {{10, 20}, {18, 20}, {26, 20}, {34, 20}};
    EXPECT_EQ(want, bitmapPositions(fb));
    // What a plain char would hand over: the font skips it.
    fb = capture([] {
        glRasterPos2i(10, 20);
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, (char)0xE9);
    });
    EXPECT_TRUE(bitmapPositions(fb).empty());
    // An empty string only places the raster position.
    EXPECT_TRUE(capture([] { drawText(5, 7, ""); }).empty());
    drawText(5, 7, "");
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_EQ(5.0f, raster[0]);
    EXPECT_EQ(7.0f, raster[1]);
}

TEST(Text, AccentedGlyphsAreDrawn)
{
    // One 8 x 13 cell at (100, 100), drawn over white.
    auto cell = [](const char *s) {
        set2D();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawText(100, 100, s);
        std::vector<unsigned char> px(3 * 8 * 16);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(100, 97, 8, 16, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const std::vector<unsigned char> blank = cell(""), e = cell("e"), eacute = cell("\xE9"),
                                     ecirc = cell("\xEA");
    EXPECT_NE(blank, eacute);
    EXPECT_NE(blank, ecirc);
    EXPECT_NE(e, eacute);
    EXPECT_NE(eacute, ecirc);
    for (size_t i = 0; i < eacute.size(); ++i) ASSERT_TRUE(eacute[i] == 0 || eacute[i] == 255);
}

TEST_F(Scene, OverlayDrawsTheLinesAtTheirRows)
{
    OverlayView o = overlay();
    Vec3 angles = toolAngles;
    OverlayText text;
    overlayLines(&text, &o, &angles);
    const std::string line[4] = {text.line[0], text.line[1], text.line[2], text.line[3]};
    const int rows[4] = {kWinH - 15, kWinH - 30, 18, 3};
    drawScene(&view);
    Fb fb = capture([&] { drawOverlay(&o, &toolAngles); });
    std::vector<std::pair<int, int>> want;
    for (int i = 0; i < 4; ++i)
        for (size_t k = 0; k < line[i].size(); ++k) want.push_back({8 * (int)k, rows[i]});
    EXPECT_EQ(want, bitmapPositions(fb));
    EXPECT_EQ(fb.size(), want.size());   // nothing but text

    // The picture: the scene with exactly those four lines over it, in black.
    drawScene(&view);
    drawOverlay(&o, &toolAngles);
    const std::vector<unsigned char> got = readFrame();
    drawScene(&view);
    set2D();
    for (int i = 0; i < 4; ++i) drawText(0, rows[i], line[i].c_str());
    EXPECT_TRUE(got == readFrame());
    int black = 0;
    for (size_t i = 0; i + 2 < got.size(); i += 3)
        black += got[i] == 0 && got[i + 1] == 0 && got[i + 2] == 0;
    EXPECT_GT(black, 1000);
}

}   // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
        fprintf(stderr, "render_test: no X display (DISPLAY is not set): run it through "
                        "tests/with-xvfb.sh\n");
        return 2;
    }
    // GLUT gets a command line of its own; a display it cannot open ends the process loudly.
    char name[] = "render_test";
    char *fakeArgv[] = {name, nullptr};
    int fakeArgc = 1;
    glutInit(&fakeArgc, fakeArgv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kWinW, kWinH);
    glutCreateWindow("render_test");
    if (glutGet(GLUT_WINDOW_WIDTH) != kWinW || glutGet(GLUT_WINDOW_HEIGHT) != kWinH) {
        fprintf(stderr, "render_test: the window is not %d x %d\n", kWinW, kWinH);
        return 2;
    }
    buildRobot(&gRobot);
    const int built = buildLists(vecNorm(&gRobot.axisOrigin[2]), vecNorm(&gRobot.axisOrigin[0]),
                                 &gListFirst, &gListCount, gLists);
    if (built != LISTS_BUILT) {
        fprintf(stderr, "render_test: %s", listsText(built));
        return 2;
    }
    return RUN_ALL_TESTS();
}
