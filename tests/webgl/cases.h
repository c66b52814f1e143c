// SPDX-License-Identifier: MIT
// tests/webgl/cases.h -- what the GL layer of the browser build is checked on, drawn with the
// calls its subset and desktop GL share: the desktop's reference program (reference.cpp, real
// Mesa and GLU under Xvfb) and the layer's test (gl_test.cpp, under node) draw the same cases,
// and the test compares what each produced.
#ifndef TESTS_WEBGL_CASES_H
#define TESTS_WEBGL_CASES_H

#include <GL/gl.h>
#include <GL/glu.h>

// The quadrics as the viewer's lists draw them, and a few more shapes through the same code:
// cones, rings, several loops and stacks. Drawn in object coordinates, extent below 1.
struct QuadricCase {
    const char *name;
    int disk;   // 0 gluCylinder(a, b, c, slices, stacks), 1 gluDisk(a, b, slices, stacks)
    double a, b, c;
    int slices, stacks;
    int inside;
};

static const QuadricCase quadricCases[] = {
    {"cylinder 24x2", 0, 0.3, 0.3, 1.2, 24, 2, 0},
    {"cylinder 24x2 inside", 0, 0.3, 0.3, 1.2, 24, 2, 1},
    {"cylinder 8x2", 0, 0.25, 0.25, 0.4, 8, 2, 0},
    {"cylinder 4x2", 0, 0.1, 0.1, 0.2, 4, 2, 0},
    {"cone 7x3", 0, 0.5, 0.2, 0.7, 7, 3, 0},
    {"cone 7x3 inside", 0, 0.5, 0.2, 0.7, 7, 3, 1},
    {"disk 24", 1, 0, 0.3, 0, 24, 1, 0},
    {"disk 8 inside", 1, 0, 0.35, 0, 8, 1, 1},
    {"disk 8", 1, 0, 0.35, 0, 8, 1, 0},
    {"disk 4", 1, 0, 0.2, 0, 4, 1, 0},
    {"disk 10x3", 1, 0, 0.4, 0, 10, 3, 0},
    {"ring 12x3", 1, 0.1, 0.4, 0, 12, 3, 0},
    {"ring 12x3 inside", 1, 0.1, 0.4, 0, 12, 3, 1},
};
enum { QUADRIC_CASES = sizeof quadricCases / sizeof quadricCases[0] };

inline void drawQuadric(GLUquadric *q, const QuadricCase &k)
{
    gluQuadricOrientation(q, k.inside ? GLU_INSIDE : GLU_OUTSIDE);
    if (k.disk)
        gluDisk(q, k.a, k.b, k.slices, k.stacks);
    else
        gluCylinder(q, k.a, k.b, k.c, k.slices, k.stacks);
}

// The scene's light as the viewer sets it (render/scene.cpp's placeLight), handed over under the
// modelview of the moment.
inline void sceneLight(const float position[4])
{
    static const float grey50[4] = {0.5f, 0.5f, 0.5f, 1}, black[4] = {0, 0, 0, 1};
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey50);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 120);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey50);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
}

// Lit points: each a colour, a normal (not unit in the last rows: GL lights it as it is) and a
// position, under a modelview of turns and a shift that keeps them in the clip volume.
struct LitPoint {
    float color[3], normal[3], p[3];
};
static const LitPoint litPoints[] = {
    {{1.0f, 0.9f, 0.0f}, {0, 0, 1}, {0.1f, 0.2f, 0.3f}},
    {{1.0f, 0.9f, 0.0f}, {0, 1, 0}, {-0.4f, 0.1f, 0.2f}},
    {{0.4f, 0.4f, 0.4f}, {1, 0, 0}, {0.3f, -0.3f, -0.1f}},
    {{0.7f, 0.7f, 0.7f}, {0.6f, 0.0f, 0.8f}, {0.0f, 0.0f, 0.0f}},
    {{0.8f, 0.3f, 0.1f}, {-0.36f, 0.48f, 0.8f}, {0.25f, 0.35f, -0.45f}},
    {{0.8f, 0.3f, 0.1f}, {0, 0, -1}, {0.25f, 0.35f, -0.45f}},   // turned away: ambient only
    {{1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {-0.2f, -0.5f, 0.1f}},
};
enum { LIT_POINTS = sizeof litPoints / sizeof litPoints[0] };

// Modelview for the lit points, and the light position given under it.
inline void litView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.05, -0.1, 0.02);
    glRotated(-23, -1, 0, 0);
    glRotated(-55, 0, 1, 0);
    glRotated(-90, 1, 0, 0);
    glRotated(-90, 0, 0, 1);
}
static const float litLight[4] = {0.6f, 1.3f, 0.4f, 1.0f};

inline void drawLitPoints()
{
    glBegin(GL_POINTS);
    for (int i = 0; i < LIT_POINTS; ++i) {
        const LitPoint &l = litPoints[i];
        glColor3fv(l.color);
        glNormal3f(l.normal[0], l.normal[1], l.normal[2]);
        glVertex3f(l.p[0], l.p[1], l.p[2]);
    }
    glEnd();
}

// Raster positions in the two windows' 2D passes: the status lines, the help lines, and some
// outside the window, which leave the raster position invalid.
struct RasterCase {
    int winW, winH, x, y;
};
static const RasterCase rasterCases[] = {
    {720, 576, 0, 561},   {720, 576, 0, 546},   {720, 576, 0, 18},  {720, 576, 0, 3},
    {720, 576, 719, 575}, {720, 576, 720, 576}, {720, 576, -1, 10}, {720, 576, 10, 577},
    {420, 335, 0, 320},   {420, 335, 0, 305},   {420, 335, 0, 290}, {420, 335, 0, 275},
    {420, 335, 0, 260},   {420, 335, 0, 245},   {420, 335, 0, 230}, {420, 335, 0, 215},
    {420, 335, 0, 200},   {420, 335, 0, 185},   {420, 335, 0, 170}, {420, 335, 0, 155},
    {420, 335, 0, 140},   {420, 335, 0, 125},   {420, 335, 0, 110}, {420, 335, 0, 95},
    {420, 335, 0, 80},    {420, 335, 0, 65},    {420, 335, 0, 50},  {420, 335, 0, 35},
    {420, 335, 0, 20},    {420, 335, 0, -1},
};
enum { RASTER_CASES = sizeof rasterCases / sizeof rasterCases[0] };

// The 2D pass of both windows: one unit per pixel, origin bottom left, in a winW x winH window
// whose viewport is the w x h corner (the test window is bigger than the help window).
inline void pixelView(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Where the glyphs go: a raster position of (10, 10) shifted by these fractions of a pixel, to
// see the bitmap's origin rounded the way Mesa rounds it.
static const float glyphShifts[][2] = {
    {0, 0}, {0.5f, 0.5f}, {-0.00005f, -0.00005f}, {-0.3f, 0.7f}, {0.99f, -0.49f}};
enum { GLYPH_SHIFTS = sizeof glyphShifts / sizeof glyphShifts[0], GLYPH_BOX = 24 };

#endif
