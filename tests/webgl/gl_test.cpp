// SPDX-License-Identifier: MIT
// The browser build's GL layer (platform/browser/gl, and the font of platform/bitmapfont.cpp) on
// its own, compiled by Emscripten and run under node: the drawing side is this file's capture,
// which keeps every vertex the layer hands over, as GL's feedback mode would. Checked: the matrix
// stacks against matrices worked out by hand, a lit vertex against GL 1.1's lighting formula
// computed here in double precision, and the quadrics, the lit colours, the raster positions and
// every glyph against what the desktop's Mesa, GLU and freeglut gave for the same calls (the
// reference file written by tests/webgl/reference.cpp); then display lists, primitive splitting,
// bitmaps, and that a frame drawn from compiled lists allocates nothing.
// Usage: node webgl_test.js REFERENCE
#include "tests/axislights.h"
#include "tests/webgl/cases.h"
#include "platform/browser/gl/kvogl.h"

#include <GL/glut.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Checks: each failure is printed with its test's name; the exit status counts them.

static const char *testName = "";
static int failures, checks;

#define CHECK(cond, ...)                                                                           \
    do {                                                                                           \
        ++checks;                                                                                  \
        if (!(cond)) {                                                                             \
            ++failures;                                                                            \
            printf("FAIL %s: ", testName);                                                         \
            printf(__VA_ARGS__);                                                                   \
            printf("  [%s:%d]\n", __FILE__, __LINE__);                                             \
        }                                                                                          \
    } while (0)

// ---------------------------------------------------------------------------------------------
// The drawing side: the vertices as primitives, with feedback's tokens.

enum { POINT_TOKEN = 0x0701, LINE_TOKEN = 0x0702, POLYGON_TOKEN = 0x0703 };

struct Vtx {
    double p[4];   // clip coordinates
    double c[4];
};
struct Prim {
    int token;
    std::vector<Vtx> v;
};
static std::vector<Prim> drawn;
static int clears;
static bool keepDrawn = true;   // off: the capture stores nothing (and allocates nothing)

// Every allocation of the program, the layer's included, is counted (linked with wasm-ld's
// --wrap for malloc, calloc and realloc; operator new comes through malloc).
static int allocations;
extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *p, size_t size);
void *__wrap_malloc(size_t size)
{
    ++allocations;
    return __real_malloc(size);
}
void *__wrap_calloc(size_t count, size_t size)
{
    ++allocations;
    return __real_calloc(count, size);
}
void *__wrap_realloc(void *p, size_t size)
{
    ++allocations;
    return __real_realloc(p, size);
}
}

extern "C" {
void kvoglSideClear(int, unsigned, float, float, float, float)
{
    ++clears;
}

void kvoglSideDraw(int, int prim, const float *vertices, int count, int, int, int, int, int, int,
                   const KvoglBlend *)
{
    if (!keepDrawn) return;
    const int n = prim == KVOGL_TRIANGLES ? 3 : prim == KVOGL_LINES ? 2 : 1;
    const int token = n == 3 ? POLYGON_TOKEN : n == 2 ? LINE_TOKEN : POINT_TOKEN;
    for (int i = 0; i + n <= count; i += n) {
        Prim p;
        p.token = token;
        for (int k = 0; k < n; ++k) {
            Vtx v;
            for (int j = 0; j < 4; ++j) v.p[j] = vertices[(i + k) * 8 + j];
            for (int j = 0; j < 4; ++j) v.c[j] = vertices[(i + k) * 8 + 4 + j];
            p.v.push_back(v);
        }
        drawn.push_back(p);
    }
}

void kvoglSideFlush(int) {}
}

// What draw hands to the drawing side.
template <typename F>
static std::vector<Prim> captured(F draw)
{
    kvoglFlush();
    drawn.clear();
    draw();
    kvoglFlush();
    return drawn;
}

// ---------------------------------------------------------------------------------------------
// The reference file.

struct RefVertex {
    double p[3], n[3], c[4];
};
struct RefPrim {
    int token;
    std::vector<RefVertex> v;
};
struct RefRaster {
    int winW, winH, x, y, valid;
    double rx, ry, rz;
};
struct RefGlyph {
    double rx, ry;             // raster position after the glyph
    std::vector<int> pixels;   // y * GLYPH_BOX + x, set pixels of the box
};

static std::map<std::string, std::vector<RefPrim>> refCases;
static std::vector<RefRaster> refRasters;
static std::map<int, RefGlyph> refGlyphs;   // shift * 256 + code

static bool readReference(const char *path)
{
    FILE *in = fopen(path, "r");
    if (!in) {
        perror(path);
        return false;
    }
    char line[65536];
    std::vector<RefPrim> *current = nullptr;
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\n")] = 0;
        if (!strncmp(line, "case ", 5)) {
            current = &refCases[line + 5];
        } else if (!strncmp(line, "prim ", 5) && current) {
            RefPrim p;
            p.token = atoi(line + 5);
            current->push_back(p);
        } else if (!strncmp(line, "v ", 2) && current && !current->empty()) {
            RefVertex v;
            sscanf(line + 2, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v.p[0], &v.p[1], &v.p[2],
                   &v.n[0], &v.n[1], &v.n[2], &v.c[0], &v.c[1], &v.c[2], &v.c[3]);
            current->back().v.push_back(v);
        } else if (!strncmp(line, "raster ", 7)) {
            RefRaster r;
            sscanf(line + 7, "%d %d %d %d %d %lf %lf %lf", &r.winW, &r.winH, &r.x, &r.y, &r.valid,
                   &r.rx, &r.ry, &r.rz);
            refRasters.push_back(r);
        } else if (!strncmp(line, "glyph ", 6)) {
            int shift, code, used;
            RefGlyph g;
            sscanf(line + 6, "%d %d %lf %lf%n", &shift, &code, &g.rx, &g.ry, &used);
            const char *s = line + 6 + used;
            int x, y, k;
            while (sscanf(s, " %d,%d%n", &x, &y, &k) == 2) {
                g.pixels.push_back(y * GLYPH_BOX + x);
                s += k;
            }
            refGlyphs[shift * 256 + code] = g;
        }
    }
    fclose(in);
    return !refCases.empty() && !refRasters.empty() && !refGlyphs.empty();
}

// ---------------------------------------------------------------------------------------------
// Matrices in double precision for the hand computations: column-major like GL.

struct M4 {
    double m[16];
};

static M4 ident()
{
    M4 r = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return r;
}

static M4 mul(const M4 &a, const M4 &b)
{
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + i] * b.m[j * 4 + k];
            r.m[j * 4 + i] = s;
        }
    return r;
}

static M4 translation(double x, double y, double z)
{
    M4 r = ident();
    r.m[12] = x, r.m[13] = y, r.m[14] = z;
    return r;
}

// Rotation by deg about the axis (x, y, z), right-handed: Rodrigues' formula.
static M4 rotation(double deg, double x, double y, double z)
{
    const double len = sqrt(x * x + y * y + z * z), a = deg * M_PI / 180;
    x /= len, y /= len, z /= len;
    const double c = cos(a), s = sin(a), t = 1 - c;
    M4 r = ident();
    r.m[0] = t * x * x + c, r.m[4] = t * x * y - s * z, r.m[8] = t * x * z + s * y;
    r.m[1] = t * x * y + s * z, r.m[5] = t * y * y + c, r.m[9] = t * y * z - s * x;
    r.m[2] = t * x * z - s * y, r.m[6] = t * y * z + s * x, r.m[10] = t * z * z + c;
    return r;
}

static void apply(const M4 &m, const double in[4], double out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = m.m[i] * in[0] + m.m[4 + i] * in[1] + m.m[8 + i] * in[2] + m.m[12 + i] * in[3];
}

static double matErr(const float *got, const M4 &want)
{
    double e = 0;
    for (int i = 0; i < 16; ++i) e = fmax(e, fabs(got[i] - want.m[i]));
    return e;
}

// ---------------------------------------------------------------------------------------------

static void testMatrixStacks()
{
    testName = "matrix stacks";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), ident()) == 0, "identity");

    // T(1, 2, 3) R(90 about z): x goes to y, y to -x, then the shift.
    glTranslated(1, 2, 3);
    glRotated(90, 0, 0, 1);
    const M4 tr = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), tr) < 1e-7, "T R = %g off",
          matErr(kvoglMatrix(GL_MODELVIEW), tr));

    // 120 degrees about (1, 1, 1) permutes the axes: x to y, y to z, z to x.
    glPushMatrix();
    glLoadIdentity();
    glRotated(120, 1, 1, 1);
    const M4 perm = {{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}};
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), perm) < 1e-6, "R(120, 1 1 1) %g off",
          matErr(kvoglMatrix(GL_MODELVIEW), perm));
    // The other signed axes.
    glLoadIdentity();
    glRotated(-30, -1, 0, 0);
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), rotation(30, 1, 0, 0)) < 1e-7, "R(-30, -x)");
    glLoadIdentity();
    glRotated(40, 0, -1, 0);
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), rotation(-40, 0, 1, 0)) < 1e-7, "R(40, -y)");
    glLoadIdentity();
    glRotated(-75, 0, 0, -2);
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), rotation(75, 0, 0, 1)) < 1e-7, "R(-75, -2z)");
    glPopMatrix();
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), tr) < 1e-7, "pop gives T R back");

    // The projection stack is a stack of its own.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0, 720, 0, 576, -1, 1);
    M4 ortho = ident();
    ortho.m[0] = 2.0 / 720, ortho.m[5] = 2.0 / 576, ortho.m[10] = -1;
    ortho.m[12] = -1, ortho.m[13] = -1, ortho.m[14] = 0;
    CHECK(matErr(kvoglMatrix(GL_PROJECTION), ortho) < 1e-7, "ortho 720 x 576");
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, 0, 20);   // the preset views' box at DistCam 10
    M4 box = ident();
    box.m[0] = 0.5, box.m[5] = 0.5, box.m[10] = -0.1, box.m[14] = -1;
    CHECK(matErr(kvoglMatrix(GL_PROJECTION), box) < 1e-7, "ortho box");
    glLoadIdentity();
    gluPerspective(30, 1.25, 0.01, 20);
    const double f = 1 / tan(15 * M_PI / 180);
    M4 persp = {{f / 1.25, 0, 0, 0, 0, f, 0, 0, 0, 0, -20.01 / 19.99, -1, 0, 0, -0.4 / 19.99, 0}};
    CHECK(matErr(kvoglMatrix(GL_PROJECTION), persp) < 1e-6, "gluPerspective %g off",
          matErr(kvoglMatrix(GL_PROJECTION), persp));
    glPopMatrix();
    CHECK(matErr(kvoglMatrix(GL_PROJECTION), ident()) == 0, "projection popped");
    glMatrixMode(GL_MODELVIEW);
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), tr) < 1e-7, "modelview untouched by projection");

    // A popped stack at its bottom stays; 31 pushes fit, the 32nd is refused.
    glLoadIdentity();
    glPopMatrix();
    CHECK(matErr(kvoglMatrix(GL_MODELVIEW), ident()) == 0, "underflow leaves the matrix");
    for (int i = 0; i < 40; ++i) {
        glPushMatrix();
        glTranslated(1, 0, 0);
    }
    // Pushes beyond the stack's depth fail, but their translations apply to the top.
    CHECK(fabs(kvoglMatrix(GL_MODELVIEW)[12] - 40) < 1e-6, "translations at the top");
    for (int i = 0; i < 31; ++i) glPopMatrix();
    CHECK(fabs(kvoglMatrix(GL_MODELVIEW)[12] - 0) < 1e-6, "31 pops back to the bottom (%g)",
          kvoglMatrix(GL_MODELVIEW)[12]);
    glLoadIdentity();
}

// The axis lights (tests/axislights.h), with the colour material standing in for the white
// material that tests/glcapture.cpp sets.
static void normalLights(float sign)
{
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3fv(white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    placeAxisLights(sign);
}

static void objectView()
{
    glViewport(0, 0, 720, 576);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float quarter[16] = {0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1};
    glMultMatrixf(quarter);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

// Object coordinates and normals of what draw produces under the object view.
struct Got {
    int token;
    std::vector<RefVertex> v;
};

template <typename F>
static std::vector<Got> withNormals(F draw)
{
    normalLights(1);
    const std::vector<Prim> pos = captured(draw);
    normalLights(-1);
    const std::vector<Prim> neg = captured(draw);
    for (int i = 0; i < 3; ++i) glDisable(GL_LIGHT0 + i);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_COLOR_MATERIAL);
    std::vector<Got> out;
    for (size_t i = 0; i < pos.size() && i < neg.size(); ++i) {
        Got g;
        g.token = pos[i].token;
        for (size_t j = 0; j < pos[i].v.size(); ++j) {
            RefVertex v;
            for (int k = 0; k < 3; ++k) v.p[k] = pos[i].v[j].p[k] / pos[i].v[j].p[3] * 4;
            for (int k = 0; k < 3; ++k) v.n[k] = pos[i].v[j].c[k] - neg[i].v[j].c[k];
            for (int k = 0; k < 4; ++k) v.c[k] = pos[i].v[j].c[k];
            g.v.push_back(v);
        }
        out.push_back(g);
    }
    return out;
}

static void testQuadrics()
{
    GLUquadric *q = gluNewQuadric();
    for (const QuadricCase &k : quadricCases) {
        testName = k.name;
        objectView();
        const std::vector<Got> got = withNormals([&] { drawQuadric(q, k); });
        const std::vector<RefPrim> &want = refCases[k.name];
        CHECK(!want.empty(), "no reference");
        CHECK(got.size() == want.size(), "%zu triangles, the desktop has %zu", got.size(),
              want.size());
        double worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
            CHECK(got[i].token == want[i].token && got[i].v.size() == want[i].v.size(),
                  "primitive %zu: token %x/%zu, the desktop's %x/%zu", i, got[i].token,
                  got[i].v.size(), want[i].token, want[i].v.size());
            for (size_t j = 0; j < got[i].v.size() && j < want[i].v.size(); ++j)
                for (int c = 0; c < 3; ++c) {
                    const double e = fmax(fabs(got[i].v[j].p[c] - want[i].v[j].p[c]),
                                          fabs(got[i].v[j].n[c] - want[i].v[j].n[c]));
                    if (e > worst) worst = e, at = i;
                }
        }
        CHECK(worst < 1e-5, "vertices or normals %g off the desktop's (primitive %zu)", worst, at);
    }
    gluDeleteQuadric(q);
}

// GL 1.1's lighting for one light, computed here: scene ambient and the light's diffuse part on
// the colour material, positional light, no attenuation or spot (cutoff 180), black specular.
static void expectedLit(const LitPoint &l, const M4 &mv, double out[4])
{
    const double p[4] = {l.p[0], l.p[1], l.p[2], 1};
    const double light[4] = {litLight[0], litLight[1], litLight[2], litLight[3]};
    const double n0[4] = {l.normal[0], l.normal[1], l.normal[2], 0};
    double eye[4], lp[4], n[4];
    apply(mv, p, eye);
    apply(mv, light, lp);
    apply(mv, n0, n);   // a rigid modelview: its own inverse transpose
    double L[3], d = 0;
    for (int i = 0; i < 3; ++i) L[i] = lp[i] / lp[3] - eye[i], d += L[i] * L[i];
    d = sqrt(d);
    double nl = 0;
    for (int i = 0; i < 3; ++i) nl += n[i] * L[i] / d;
    for (int i = 0; i < 3; ++i) out[i] = fmin(1, 0.5 * l.color[i] + fmax(0, nl) * 0.5 * l.color[i]);
    out[3] = 1;
}

static void testLighting()
{
    testName = "lit points";
    glViewport(0, 0, 720, 576);
    litView();
    sceneLight(litLight);
    const std::vector<Prim> got = captured(drawLitPoints);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
    const M4 mv = mul(mul(mul(mul(translation(0.05, -0.1, 0.02), rotation(-23, -1, 0, 0)),
                              rotation(-55, 0, 1, 0)),
                          rotation(-90, 1, 0, 0)),
                      rotation(-90, 0, 0, 1));
    const std::vector<RefPrim> &want = refCases["lit points"];
    CHECK(got.size() == LIT_POINTS && want.size() == LIT_POINTS, "%zu points, desktop %zu",
          got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size() && i < LIT_POINTS; ++i) {
        double formula[4];
        expectedLit(litPoints[i], mv, formula);
        for (int c = 0; c < 4; ++c) {
            CHECK(fabs(got[i].v[0].c[c] - formula[c]) < 1e-5,
                  "point %zu colour %d: %.7f, the formula gives %.7f", i, c, got[i].v[0].c[c],
                  formula[c]);
            CHECK(fabs(got[i].v[0].c[c] - want[i].v[0].c[c]) < 1e-5,
                  "point %zu colour %d: %.7f, the desktop's %.7f", i, c, got[i].v[0].c[c],
                  want[i].v[0].c[c]);
        }
        // The position: the same modelview, identity projection.
        const double p[4] = {litPoints[i].p[0], litPoints[i].p[1], litPoints[i].p[2], 1};
        double eye[4];
        apply(mv, p, eye);
        for (int c = 0; c < 3; ++c)
            CHECK(fabs(got[i].v[0].p[c] - eye[c]) < 1e-6, "point %zu coordinate %d", i, c);
    }
    // The turned-away point gets the scene ambient alone: half its colour.
    if (got.size() > 5) CHECK(fabs(got[5].v[0].c[0] - 0.4) < 1e-6, "ambient only");
}

static void testRasterPositions()
{
    testName = "raster positions";
    CHECK(refRasters.size() == RASTER_CASES, "%zu reference rows", refRasters.size());
    for (size_t i = 0; i < refRasters.size() && i < RASTER_CASES; ++i) {
        const RefRaster &r = refRasters[i];
        pixelView(r.winW, r.winH);
        glRasterPos2i(r.x, r.y);
        const KvoglRaster *got = kvoglRaster();
        CHECK(got->valid == r.valid, "(%d, %d) in %d x %d: valid %d, the desktop's %d", r.x, r.y,
              r.winW, r.winH, got->valid, r.valid);
        if (!r.valid || !got->valid) continue;
        CHECK(fabs(got->x - r.rx) < 1e-4 && fabs(got->y - r.ry) < 1e-4 &&
                  fabs(got->z - r.rz) < 1e-6,
              "(%d, %d): at (%.6f, %.6f, %.6f), the desktop's (%.6f, %.6f, %.6f)", r.x, r.y, got->x,
              got->y, got->z, r.rx, r.ry, r.rz);
        // What places a bitmap: the pixel the nudged position falls in.
        CHECK(floorf(got->x + 1e-4f) == floor(r.rx + 1e-4) &&
                  floorf(got->y + 1e-4f) == floor(r.ry + 1e-4),
              "(%d, %d): another pixel than the desktop's", r.x, r.y);
    }
}

static void testGlyphs()
{
    testName = "glyphs";
    int compared = 0;
    for (const auto &entry : refGlyphs) {
        const int shift = entry.first / 256, code = entry.first % 256;
        const RefGlyph &want = entry.second;
        pixelView(720, 576);
        glColor3f(1, 1, 1);
        glTranslatef(glyphShifts[shift][0], glyphShifts[shift][1], 0);
        glRasterPos2i(10, 10);
        const std::vector<Prim> got =
            captured([&] { glutBitmapCharacter(GLUT_BITMAP_8_BY_13, code); });
        std::vector<int> pixels;
        for (const Prim &p : got) {
            CHECK(p.token == POINT_TOKEN, "glyph %d: not a point", code);
            const double x = (p.v[0].p[0] + 1) * 360 - 0.5, y = (p.v[0].p[1] + 1) * 288 - 0.5;
            CHECK(fabs(x - round(x)) < 1e-3 && fabs(y - round(y)) < 1e-3,
                  "glyph %d: a point off a pixel centre", code);
            CHECK(p.v[0].c[0] == 1 && p.v[0].c[1] == 1 && p.v[0].c[2] == 1, "glyph %d: colour",
                  code);
            if (x >= 0 && x < GLYPH_BOX && y >= 0 && y < GLYPH_BOX)
                pixels.push_back((int)round(y) * GLYPH_BOX + (int)round(x));
        }
        std::vector<int> sortedWant = want.pixels;
        std::sort(pixels.begin(), pixels.end());
        std::sort(sortedWant.begin(), sortedWant.end());
        CHECK(pixels == sortedWant, "glyph %d shifted by (%g, %g): %zu pixels, the desktop's %zu%s",
              code, glyphShifts[shift][0], glyphShifts[shift][1], pixels.size(), sortedWant.size(),
              pixels.size() == sortedWant.size() ? " elsewhere" : "");
        const KvoglRaster *r = kvoglRaster();
        CHECK(fabs(r->x - want.rx) < 1e-4 && fabs(r->y - want.ry) < 1e-4,
              "glyph %d: raster after it at (%g, %g), the desktop's (%g, %g)", code, r->x, r->y,
              want.rx, want.ry);
        ++compared;
    }
    CHECK(compared >= 255, "%d glyphs compared", compared);
}

// Same primitives, same clip coordinates and colours.
static bool sameDrawing(const std::vector<Prim> &a, const std::vector<Prim> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].token != b[i].token || a[i].v.size() != b[i].v.size()) return false;
        for (size_t j = 0; j < a[i].v.size(); ++j)
            if (memcmp(a[i].v[j].p, b[i].v[j].p, sizeof a[i].v[j].p) ||
                memcmp(a[i].v[j].c, b[i].v[j].c, sizeof a[i].v[j].c))
                return false;
    }
    return true;
}

static void member(GLUquadric *q)
{
    glPushMatrix();
    glColor3f(1, 0.9f, 0);
    glTranslated(0, 0, -0.5);
    glRotated(22.5, 0, 0, 1);
    gluCylinder(q, 0.3, 0.3, 0.4, 8, 2);
    glTranslated(0, 0, 0.4);
    gluDisk(q, 0, 0.3, 8, 1);
    glPopMatrix();
}

static void testDisplayLists()
{
    testName = "display lists";
    glViewport(0, 0, 720, 576);
    litView();
    sceneLight(litLight);
    glEnable(GL_CULL_FACE);
    GLUquadric *q = gluNewQuadric();

    const std::vector<Prim> immediate = captured([&] { member(q); });
    CHECK(!immediate.empty(), "nothing drawn");
    const GLuint first = glGenLists(3);
    CHECK(first != 0, "glGenLists");
    glNewList(first, GL_COMPILE);
    member(q);
    glEndList();
    const float *before = kvoglMatrix(GL_MODELVIEW);
    float saved[16];
    memcpy(saved, before, sizeof saved);
    // Compiling draws nothing and leaves the state alone.
    CHECK(captured([] {}).empty(), "compiling drew");
    CHECK(memcmp(saved, kvoglMatrix(GL_MODELVIEW), sizeof saved) == 0, "compiling moved");
    CHECK(sameDrawing(captured([&] { glCallList(first); }), immediate), "replay differs");
    CHECK(memcmp(saved, kvoglMatrix(GL_MODELVIEW), sizeof saved) == 0, "the list's pop");

    // A list that calls another, twice, with a turn between: the turn accumulates.
    glNewList(first + 1, GL_COMPILE);
    glCallList(first);
    glRotated(90, 0, 0, 1);
    glCallList(first);
    glEndList();
    const std::vector<Prim> twiceImmediate = captured([&] {
        glPushMatrix();
        member(q);
        glRotated(90, 0, 0, 1);
        member(q);
        glPopMatrix();
    });
    glPushMatrix();
    const std::vector<Prim> nested = captured([&] { glCallList(first + 1); });
    glPopMatrix();
    CHECK(sameDrawing(nested, twiceImmediate), "nested replay differs");

    // A list compiled before the list it calls exists calls what that list holds at replay.
    glNewList(first + 2, GL_COMPILE);
    glCallList(first + 1);
    glEndList();
    glPushMatrix();
    CHECK(sameDrawing(captured([&] { glCallList(first + 2); }), twiceImmediate), "late binding");
    glPopMatrix();
    // Compile and execute: drawn once now, and the list holds the call, not what it drew.
    const GLuint both = glGenLists(1);
    glPushMatrix();
    const std::vector<Prim> compiledAndRun = captured([&] {
        glNewList(both, GL_COMPILE_AND_EXECUTE);
        glCallList(first + 1);
        glEndList();
    });
    glPopMatrix();
    CHECK(sameDrawing(compiledAndRun, twiceImmediate), "compile and execute drew otherwise");
    glPushMatrix();
    CHECK(sameDrawing(captured([&] { glCallList(both); }), twiceImmediate), "its replay differs");
    glPopMatrix();
    glDeleteLists(both, 1);
    glDeleteLists(first, 3);
    CHECK(captured([&] { glCallList(first); }).empty(), "a deleted list drew");
    CHECK(glGenLists(3) == first, "deleted names reused");
    glDeleteLists(first, 3);
    CHECK(glGenLists(0) == 0, "glGenLists(0)");
    gluDeleteQuadric(q);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
}

// Vertex i at x = i / 16: the triangles and lines as lists of vertex numbers.
static std::vector<std::vector<int>> split(GLenum mode, int n)
{
    glViewport(0, 0, 720, 576);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const std::vector<Prim> got = captured([&] {
        glBegin(mode);
        for (int i = 0; i < n; ++i) glVertex2f(i / 16.0f, (i % 2) / 16.0f);
        glEnd();
    });
    std::vector<std::vector<int>> out;
    for (const Prim &p : got) {
        std::vector<int> ids;
        for (const Vtx &v : p.v) ids.push_back((int)lround(v.p[0] * 16));
        out.push_back(ids);
    }
    return out;
}

static void testPrimitiveSplits()
{
    testName = "primitive splits";
    // Mesa's, measured on the desktop: its rasteriser splits quads on the 0-2 diagonal and each
    // quad of a strip on the 0-3 one; the order within a triangle is its feedback's.
    struct Case {
        GLenum mode;
        int n;
        std::vector<std::vector<int>> want;
    };
    const Case cases[] = {
        {GL_QUADS, 8, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
        {GL_QUADS, 6, {{0, 1, 2}, {0, 2, 3}}},   // a quad's leftover vertices draw nothing
        {GL_QUAD_STRIP, 6, {{2, 0, 3}, {0, 1, 3}, {4, 2, 5}, {2, 3, 5}}},
        {GL_QUAD_STRIP, 3, {}},
        {GL_POLYGON, 5, {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}}},
        {GL_TRIANGLE_FAN, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {GL_TRIANGLE_STRIP, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {GL_TRIANGLES, 7, {{0, 1, 2}, {3, 4, 5}}},
        {GL_LINES, 5, {{0, 1}, {2, 3}}},
        {GL_LINE_STRIP, 4, {{0, 1}, {1, 2}, {2, 3}}},
        {GL_LINE_LOOP, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {GL_LINE_LOOP, 1, {}},
        {GL_POINTS, 3, {{0}, {1}, {2}}},
    };
    for (const Case &k : cases) {
        const std::vector<std::vector<int>> got = split(k.mode, k.n);
        std::string text;
        for (const auto &p : got) {
            text += " (";
            for (int i : p) text += std::to_string(i) + " ";
            text += ")";
        }
        CHECK(got == k.want, "mode %u with %d vertices gives%s", k.mode, k.n, text.c_str());
    }
}

static void testBitmaps()
{
    testName = "bitmaps";
    pixelView(720, 576);
    glColor3f(0.25f, 0.5f, 0.75f);
    static const unsigned char bits[2] = {0x81, 0x40};   // rows bottom up: x = 0 and 7; x = 1
    glRasterPos2i(100, 200);
    glColor3f(1, 0, 0);   // the raster colour is the one of glRasterPos's time
    const std::vector<Prim> got = captured([] { glBitmap(8, 2, 0, 0, 9, 1, bits); });
    CHECK(got.size() == 3, "%zu pixels", got.size());
    const int want[3][2] = {{100, 200}, {107, 200}, {101, 201}};
    for (size_t i = 0; i < got.size() && i < 3; ++i) {
        const double x = (got[i].v[0].p[0] + 1) * 360 - 0.5, y = (got[i].v[0].p[1] + 1) * 288 - 0.5;
        CHECK(lround(x) == want[i][0] && lround(y) == want[i][1], "pixel %zu at (%g, %g)", i, x, y);
        CHECK(fabs(got[i].v[0].c[0] - 0.25) < 1e-7 && fabs(got[i].v[0].c[2] - 0.75) < 1e-7,
              "raster colour");
    }
    CHECK(kvoglRaster()->x == 109 && kvoglRaster()->y == 201, "advance");
    // Outside the clip volume the raster position is invalid: bitmaps draw nothing, move nothing.
    glRasterPos2i(-5, 10);
    CHECK(!kvoglRaster()->valid, "(-5, 10) valid");
    CHECK(captured([] { glBitmap(8, 2, 0, 0, 9, 1, bits); }).empty(), "drew while invalid");
    glRasterPos2i(5, 10);
    CHECK(kvoglRaster()->valid, "(5, 10) invalid");
    // The origin shifts the bitmap down and left; code 0 and codes past the font draw nothing.
    CHECK(captured([] { glutBitmapCharacter(GLUT_BITMAP_8_BY_13, 0); }).empty(), "code 0");
    CHECK(captured([] { glutBitmapCharacter(GLUT_BITMAP_8_BY_13, 256); }).empty(), "code 256");
    CHECK(kvoglRaster()->x == 5, "code 0 advanced");
}

// A frame as the viewer draws one, from compiled lists: the scene, then more text than the
// batch holds, so that it is sent in several parts.
static void frame(GLuint list)
{
    glViewport(0, 0, 720, 576);
    glClearColor(0.85f, 0.95f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, 1.25, 0.01, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -3);
    sceneLight(litLight);
    for (int i = 0; i < 9; ++i) {
        glRotated(10, 1, 0, 0);
        glCallList(list);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    pixelView(720, 576);
    glColor3d(0, 0, 0);
    for (int line = 0; line < 10; ++line) {
        glRasterPos2i(0, 561 - 15 * line);
        for (int k = 0; k < 90; ++k) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, 'W');
    }
    kvoglFlush();
}

static void testNoAllocationPerFrame()
{
    testName = "no allocation per frame";
    GLUquadric *q = gluNewQuadric();
    const GLuint list = glGenLists(2);
    glNewList(list, GL_COMPILE);
    member(q);
    glEndList();
    glNewList(list + 1, GL_COMPILE);
    glCallList(list);
    glRotated(90, 0, 0, 1);
    glCallList(list);
    glEndList();
    gluDeleteQuadric(q);
    int drawnVertices = 0;
    for (const Prim &p : captured([&] { frame(list + 1); })) drawnVertices += (int)p.v.size();
    CHECK(drawnVertices > 20000, "%d vertices: less than two batches", drawnVertices);
    keepDrawn = false;
    const int before = allocations;
    for (int i = 0; i < 3; ++i) frame(list + 1);
    CHECK(allocations == before, "%d allocations in 3 frames", allocations - before);
    keepDrawn = true;
    glDeleteLists(list, 2);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: webgl_test REFERENCE\n");
        return 2;
    }
    if (!readReference(argv[1])) {
        fprintf(stderr, "webgl_test: no usable reference in %s\n", argv[1]);
        return 2;
    }
    KvoglContext *ctx = kvoglCreateContext(1, 720, 576);
    kvoglMakeCurrent(ctx);
    testMatrixStacks();
    testQuadrics();
    testLighting();
    testRasterPositions();
    testGlyphs();
    testDisplayLists();
    testPrimitiveSplits();
    testBitmaps();
    testNoAllocationPerFrame();
    kvoglDestroyContext(ctx);
    printf("webgl_test: %d checks, %d failed\n", checks, failures);
    return failures ? 1 : 0;
}
