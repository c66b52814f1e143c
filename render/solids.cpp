// SPDX-License-Identifier: MIT
#include "render/solids.h"

#include "platform/platform.h"
#include <math.h>
#include <stdlib.h>

SolidQuadric *solidNew()
{
    SolidQuadric *quadric = (SolidQuadric *)malloc(sizeof(SolidQuadric));
    if (!quadric) return nullptr;
    quadric->drawStyle = GLU_FILL;
    quadric->orientation = GLU_OUTSIDE;
    quadric->texture = 0;
    quadric->normals = GLU_SMOOTH;
    quadric->errorCallback = nullptr;
    return quadric;
}

void solidDelete(SolidQuadric *quadric)
{
    free(quadric);
}

static bool isLineStyle(int style)
{
    return style == GLU_LINE || style == GLU_SILHOUETTE;
}

static void vertex(double x, double y, double z)
{
    glVertex3f((float)x, (float)y, (float)z);
}

static void normal(double x, double y, double z)
{
    glNormal3f((float)x, (float)y, (float)z);
}

static void texCoord(double s, double t)
{
    glTexCoord2f((float)s, (float)t);
}

// The box's two rings of corners, z = 0 then z = h, as points.
static void boxPoints(const double ringX[4], const double ringY[4], double h)
{
    glBegin(GL_POINTS);
    for (int i = 0; i < 4; ++i) vertex(ringX[i], ringY[i], 0);
    for (int i = 0; i < 4; ++i) vertex(ringX[i], ringY[i], h);
    glEnd();
}

// The two rings as loops, then the four vertical edges.
static void boxLines(const double ringX[4], const double ringY[4], double h)
{
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) vertex(ringX[i], ringY[i], 0);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) vertex(ringX[i], ringY[i], h);
    glEnd();
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        vertex(ringX[i], ringY[i], 0);
        vertex(ringX[i], ringY[i], h);
    }
    glEnd();
}

static void boxFill(const SolidQuadric *quadric, double hx, double hy, double h, int endFaces)
{
    // Faces in drawing order: outward axis (0 x, 1 y, 2 z) and sign, then the four corners, each
    // counter-clockwise seen from outside. Face 0 has texture coordinates of its own.
    struct Face {
        int axis, sign;
        double v[4][3];
    };
    // clang-format off
    const Face faces[6] = {
        {1,  1, {{ hx,  hy, h}, { hx,  hy, 0}, {-hx,  hy, 0}, {-hx,  hy, h}}},
        {0, -1, {{-hx,  hy, h}, {-hx,  hy, 0}, {-hx, -hy, 0}, {-hx, -hy, h}}},
        {1, -1, {{-hx, -hy, h}, {-hx, -hy, 0}, { hx, -hy, 0}, { hx, -hy, h}}},
        {0,  1, {{ hx, -hy, h}, { hx, -hy, 0}, { hx,  hy, 0}, { hx,  hy, h}}},
        {2, -1, {{ hx,  hy, 0}, { hx, -hy, 0}, {-hx, -hy, 0}, {-hx,  hy, 0}}},
        {2,  1, {{ hx,  hy, h}, {-hx,  hy, h}, {-hx, -hy, h}, { hx, -hy, h}}},
    };
    // clang-format on
    static const float texFirst[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const float texOther[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const double sigma = quadric->orientation == GLU_INSIDE ? -1.0 : 1.0;
    const bool bottom = endFaces == 5 || endFaces == 6, top = endFaces == -5 || endFaces == 6;

    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        if ((f == 4 && !bottom) || (f == 5 && !top)) continue;
        const Face *face = &faces[f];
        double n[3] = {0, 0, 0};
        n[face->axis] = sigma * face->sign;
        normal(n[0], n[1], n[2]);
        const float(*tex)[2] = f == 0 ? texFirst : texOther;
        for (int i = 0; i < 4; ++i) {
            if (quadric->texture) glTexCoord2fv(tex[i]);
            vertex(face->v[i][0], face->v[i][1], face->v[i][2]);
        }
    }
    glEnd();
}

void solidBox(const SolidQuadric *quadric, double sizeX, double sizeY, double height, int endFaces)
{
    const double hx = sizeX / 2, hy = sizeY / 2;
    const double ringX[4] = {hx, -hx, -hx, hx}, ringY[4] = {hy, hy, -hy, -hy};
    const int style = quadric->drawStyle;

    if (style == GLU_POINT)
        boxPoints(ringX, ringY, height);
    else if (isLineStyle(style))
        boxLines(ringX, ringY, height);
    else if (style == GLU_FILL)
        boxFill(quadric, hx, hy, height, endFaces);
}

// Point k (0 .. n + 2) of the half-round's y-z profile: up the +y side, over the arc, down the
// -y side. With n <= 1 there is no arc point and the profile is the four corners of a flat bar.
// (c, s) is the cosine and sine of the point's angle about the x axis (the two points of each
// straight side count as 0 and pi); t is the vertical texture coordinate (z + d)/(R + d).
struct ProfilePoint {
    double y, z, c, s, t;
};

static int profileCount(int n)
{
    return n > 1 ? n + 3 : 4;
}

static ProfilePoint profilePoint(int k, double R, double d, int n)
{
    const double u = d / (d + R);
    const int last = profileCount(n) - 1;
    if (k == 0) return ProfilePoint{R, -d, 1, 0, 0};
    if (k == 1) return ProfilePoint{R, 0, 1, 0, u};
    if (k == last - 1) return ProfilePoint{-R, 0, -1, 0, u};
    if (k == last) return ProfilePoint{-R, -d, -1, 0, 0};
    const double theta = (k - 1) * 3.141592653589793 / n, c = cos(theta), s = sin(theta);
    return ProfilePoint{R * c, R * s, c, s, u + (1 - u) * s};
}

// The profile's points at x, in profile order (forward) or reversed, inside a glBegin/glEnd.
static void profileAt(double x, double R, double d, int n, bool reversed)
{
    const int count = profileCount(n);
    for (int i = 0; i < count; ++i) {
        ProfilePoint p = profilePoint(reversed ? count - 1 - i : i, R, d, n);
        vertex(x, p.y, p.z);
    }
}

// Both end profiles as points: +x forward, then -x reversed.
static void halfRoundPoints(double hx, double R, double d, int n)
{
    glBegin(GL_POINTS);
    profileAt(hx, R, d, n, false);
    profileAt(-hx, R, d, n, true);
    glEnd();
}

// Both end profiles as loops, then one edge along x per profile point.
static void halfRoundLines(double hx, double R, double d, int n)
{
    glBegin(GL_LINE_LOOP);
    profileAt(hx, R, d, n, false);
    glEnd();
    glBegin(GL_LINE_LOOP);
    profileAt(-hx, R, d, n, true);
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < profileCount(n); ++k) {
        ProfilePoint p = profilePoint(k, R, d, n);
        vertex(hx, p.y, p.z);
        vertex(-hx, p.y, p.z);
    }
    glEnd();
}

// One end face at x = side*hx (side +1 or -1): +x in profile order, -x reversed. The horizontal
// texture coordinate is (1 + y/R)/2 at +x; -x takes 1 minus it, the +x face's picture mirrored,
// so that it reads the same way from either side.
static void halfRoundEnd(double side, double sigma, bool tex, double hx, double R, double d, int n)
{
    const int count = profileCount(n);
    glBegin(GL_POLYGON);
    normal(side * sigma, 0, 0);
    for (int i = 0; i < count; ++i) {
        ProfilePoint p = profilePoint(side > 0 ? i : count - 1 - i, R, d, n);
        const double s = (p.c + 1) * 0.5;
        if (tex) texCoord(side > 0 ? s : 1 - s, p.t);
        vertex(side * hx, p.y, p.z);
    }
    glEnd();
}

// Side strip: a (+x, -x) pair per profile point; consecutive pairs make outward quads. The +y
// normal also serves the pair of (R, 0) and the -y normal the last pair, so the flat sides are
// flat-shaded and the arc's radial normals blend into them.
static void halfRoundSide(double sigma, bool tex, double hx, double R, double d, int n)
{
    const int count = profileCount(n);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < count; ++k) {
        ProfilePoint p = profilePoint(k, R, d, n);
        if (k != 1 && k != count - 1) normal(0, sigma * p.c, sigma * p.s);
        if (tex) texCoord(0, p.t);
        vertex(hx, p.y, p.z);
        if (tex) texCoord(1, p.t);
        vertex(-hx, p.y, p.z);
    }
    glEnd();
}

void solidHalfRound(const SolidQuadric *quadric, double thickness, double radius, double depth,
                    int segments, int closeBottom)
{
    const double hx = thickness / 2, R = radius, d = depth;
    const int n = segments, style = quadric->drawStyle;

    if (style == GLU_POINT) {
        halfRoundPoints(hx, R, d, n);
        return;
    }
    if (isLineStyle(style)) {
        halfRoundLines(hx, R, d, n);
        return;
    }
    if (style != GLU_FILL) return;

    const double sigma = quadric->orientation == GLU_INSIDE ? -1.0 : 1.0;
    const bool tex = quadric->texture != 0;

    // 1. End face at +x, 2. end face at -x, 3. the side strip round the profile.
    halfRoundEnd(1, sigma, tex, hx, R, d, n);
    halfRoundEnd(-1, sigma, tex, hx, R, d, n);
    halfRoundSide(sigma, tex, hx, R, d, n);

    // 4. Bottom, never textured.
    if (closeBottom) {
        glBegin(GL_QUADS);
        normal(0, 0, -sigma);
        vertex(hx, R, -d);
        vertex(hx, -R, -d);
        vertex(-hx, -R, -d);
        vertex(-hx, R, -d);
        glEnd();
    }
}
