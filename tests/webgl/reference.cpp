// SPDX-License-Identifier: MIT
// The desktop's answers for tests/webgl/cases.h, from real Mesa, GLU and freeglut in a window on
// a private X server: the quadrics' vertices and normals and the lit points' colours through
// feedback (tests/glcapture.h), raster positions, and each glyph's pixels and advance read back
// from the window. Written as text to the file named on the command line, for gl_test.
// Usage: webgl_reference OUT   (under tests/with-xvfb.sh)
#include "tests/glcapture.h"
#include "tests/webgl/cases.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

// Runs the shared cases through the desktop's OpenGL and writes one text record per result. main
// opens the output, creates a GLUT window for the context, passes the quadrics and the lit points
// through capture to writeFeedback, prints the raster positions itself and calls writeGlyph for
// the characters. GL state carries over from stage to stage, so lighting is disabled between the
// lit points and the raster positions.
static void writeFeedback(FILE *out, const char *name, const Fb &fb)
{
    fprintf(out, "case %s\n", name);
    for (const FbPrim &prim : fb) {
        fprintf(out, "prim %d %zu\n", prim.token, prim.v.size());
        for (const FbVertex &v : prim.v)
            fprintf(out, "v %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", v.p[0], v.p[1],
                    v.p[2], v.n[0], v.n[1], v.n[2], v.c[0], v.c[1], v.c[2], v.c[3]);
    }
    fprintf(out, "end\n");
}

// Draws one character in white on black, then lists its lit pixels as x,y pairs counted from the
// bottom left. The raster position is read after drawing, so it includes the character's advance.
static void writeGlyph(FILE *out, int shift, int code)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    pixelView(kWinW, kWinH);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glTranslatef(glyphShifts[shift][0], glyphShifts[shift][1], 0);
    // GL fixes the raster colour and position at this call, so the colour and the translation must
    // be set before it.
    glRasterPos2i(10, 10);
    glutBitmapCharacter(GLUT_BITMAP_8_BY_13, code);
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    unsigned char px[GLYPH_BOX * GLYPH_BOX * 3];
    // Packs the rows without padding, which the indexing of px relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The window is double buffered and nothing swaps, so the glyph is in the back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLYPH_BOX, GLYPH_BOX, GL_RGB, GL_UNSIGNED_BYTE, px);
    fprintf(out, "glyph %d %d %.9g %.9g", shift, code, raster[0], raster[1]);
    for (int y = 0; y < GLYPH_BOX; ++y)
        for (int x = 0; x < GLYPH_BOX; ++x)
            if (px[3 * (y * GLYPH_BOX + x)]) fprintf(out, " %d,%d", x, y);
    fprintf(out, "\n");
}

int main(int argc, char **argv)
{
    if (argc != 2 || !getenv("DISPLAY")) {
        fprintf(stderr, "usage: webgl_reference OUT (with an X display: tests/with-xvfb.sh)\n");
        return 2;
    }
    FILE *out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 2;
    }
    char name[] = "webgl_reference";
    // GLUT gets an argument list of its own, so it never parses the output path.
    char *fakeArgv[] = {name, nullptr};
    int fakeArgc = 1;
    glutInit(&fakeArgc, fakeArgv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kWinW, kWinH);
    glutCreateWindow("webgl_reference");

    GLUquadric *q = gluNewQuadric();
    for (const QuadricCase &k : quadricCases) {
        setObjectView();
        writeFeedback(out, k.name, capture([&] { drawQuadric(q, k); }, true));
    }
    gluDeleteQuadric(q);

    setObjectView();
    litView();
    sceneLight(litLight);
    writeFeedback(out, "lit points", capture(drawLitPoints));
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHT0);

    for (const RasterCase &r : rasterCases) {
        pixelView(r.winW, r.winH);
        glRasterPos2i(r.x, r.y);
        GLfloat raster[4];
        GLboolean valid;
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        fprintf(out, "raster %d %d %d %d %d %.9g %.9g %.9g\n", r.winW, r.winH, r.x, r.y, valid,
                raster[0], raster[1], raster[2]);
    }

    for (int code = 1; code < 256; ++code) writeGlyph(out, 0, code);
    static const int someCodes[] = {'A', 'g', 'j', '|', '_', 0xE9, 0xEA};
    for (int shift = 1; shift < GLYPH_SHIFTS; ++shift)
        for (int code : someCodes) writeGlyph(out, shift, code);

    // fclose also reports buffered writes that fail late; either that or a recorded gtest failure
    // makes the exit status 1.
    const int failed = testing::Test::HasFailure();
    return fclose(out) == 0 && !failed ? 0 : 1;
}
