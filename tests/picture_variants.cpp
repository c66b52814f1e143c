// SPDX-License-Identifier: MIT
// tests/picture_variants.cpp -- one state of the viewer drawn several ways into binary PPM files,
// to measure what a picture comparison must forgive and what it must catch.
//
//   viewer.ppm   drawScene and drawOverlay, as the program draws a frame
//   loaded.ppm   the same scene through other, equal GL calls: the projection by glFrustum or a
//                loaded orthographic matrix, the camera by gluLookAt, and every part's frame
//                composed on the CPU in double precision (frameCompose) and loaded with
//                glLoadMatrixd before its display list (the program turns and moves the stack)
//   colour.ppm   fault: the forearm's orange collar drawn in the arm's yellow
//   finger.ppm   fault: one finger missing
//   link.ppm     fault: the forearm 5% too long (the wrist and the hand moved out with it)
//
// With --other-diagonal, only resplit.ppm: the program's frame from display lists whose quads,
// quad strips and polygons were cut into triangles other than the ones the driver cuts them into
// (each quad on its other diagonal, each polygon as a fan from its second corner). The program
// exports glBegin, glEnd, glNormal3f and glVertex3f for that: the solids and GLU reach these,
// which collect a primitive and hand it to the driver as triangles. Nothing is drawn otherwise.
//
// Usage: picture_variants [--other-diagonal] OUT_DIR [KEY[*N] ...]: the program's own start-up,
// then the character keys (each N times, 1 if no count) through the program's key rules, one
// overlay per key as the program draws one frame per key; then the pictures of that state.
// Needs an X display.
#include "app/callbacks.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"
#include "numeric/geom3.h"
#include "viewer/armdims.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "tests/mainwindow.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const double PI = 3.14159265358979323846;

// f o (a move by (x, y, z), then a turn by deg degrees about axis 0 x, 1 y or 2 z), as
// glTranslated and glRotated would apply it to the matrix stack.
Frame moved(const Frame &f, double x, double y, double z, int axis, double deg)
{
    Frame step, out;
    step.p = Vec3{x, y, z};
    Mat3 *(*const rot[3])(Mat3 *, double) = {matRotX, matRotY, matRotZ};
    rot[axis](&step.R, deg * PI / 180);
    return *frameCompose(&out, &f, &step);
}

void loadFrame(const Frame &f)
{
    const double *R = f.R.m;
    const double m[16] = {R[0], R[1], R[2], 0, R[3],  R[4],  R[5],  0,
                          R[6], R[7], R[8], 0, f.p.x, f.p.y, f.p.z, 1};
    glLoadMatrixd(m);
}

enum Variant { VIEWER, LOADED, COLOUR, FINGER, LINK };

// The scene pass of `viewer` through the other calls, with the chosen fault. drawScene runs first
// for the state that does not depend on the call order (clear colour, light colours, spot
// exponent, enables); the picture it leaves is cleared.
void drawOtherWay(Variant variant)
{
    SceneView view;
    drawScene(viewerScene(&view, &viewer));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const double D = viewer.camera.DistCam, L = viewer.model.linkLength;
    glMatrixMode(GL_PROJECTION);
    if (viewer.camera.perspective) {
        const double top = 0.01 * tan(viewer.camera.fovy * PI / 360);
        const double right = top * viewer.windows.winW / viewer.windows.winH;
        glLoadIdentity();
        glFrustum(-right, right, -top, top, 0.01, 2 * D);
    } else {
        // The box +-0.2 D wide and high, depth 0 to 2 D.
        const double ortho[16] = {
            1 / (0.2 * D), 0, 0, 0, 0, 1 / (0.2 * D), 0, 0, 0, 0, -1 / D, 0, 0, 0, -1, 1};
        glLoadMatrixd(ortho);
    }

    // The eye on its sphere round the origin, and the up direction that keeps the camera's roll.
    const double a = viewer.camera.AziCam * PI / 180, s = viewer.camera.SitCam * PI / 180;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(D * cos(s) * sin(a), D * sin(s), D * cos(s) * cos(a), 0, 0, 0, -sin(s) * sin(a),
              cos(s), -sin(s) * cos(a));
    glLightfv(GL_LIGHT0, GL_POSITION, viewer.light.lightPos);
    double m[16];   // a rigid motion: the rotation and the move of the camera, as a Frame
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    Frame camera;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) camera.R.m[r + 3 * c] = m[r + 4 * c];
    camera.p = Vec3{m[12], m[13], m[14]};

    const double *axe = viewer.model.axe;
    const double forearm = variant == LINK ? 1.05 : 1.0;
    // Scene frame z up, then the nine steps of the chain; frame[k] carries list k.
    Frame frame[9];
    frame[0] = moved(moved(moved(camera, 0, 0, 0, 0, -90), 0, 0, 0, 2, -90), 0, 0, -L, 0, 0);
    frame[1] = moved(frame[0], 0, 0, viewer.model.baseHeight, 2, axe[0]);
    frame[2] = moved(frame[1], 0, 0, 0, 0, axe[1]);
    frame[3] = moved(frame[2], 0, L, 0, 0, axe[2]);
    frame[4] = moved(frame[3], 0, forearm * L, 0, 1, axe[3]);
    frame[5] = moved(frame[4], 0, 0, 0, 0, axe[4]);
    frame[6] = moved(frame[5], 0, 0, 0, 1, axe[5]);
    frame[7] = moved(frame[6], -fingerOffset(axe[6]), 0, 0, 0, 0);
    frame[8] = moved(frame[6], fingerOffset(axe[6]), 0, 0, 0, 0);

    for (int k = 0; k < 9; ++k) {
        if (variant == FINGER && k == 8) continue;
        loadFrame(frame[k]);
        if (variant == LINK && k == 3) glScaled(1, forearm, 1);
        if (variant == COLOUR && k == 3) {
            // The material stops following glColor: the whole forearm takes the arm's yellow.
            glDisable(GL_COLOR_MATERIAL);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, Yellow);
        }
        if (variant == LINK && k == 3) glEnable(GL_NORMALIZE);   // the stretch leaves normals long
        glCallList(viewer.gl.lists[k < 8 ? k : 7]);
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_NORMALIZE);
    }
}

bool writeFrame(const std::string &path)
{
    const int w = viewer.windows.winW, h = viewer.windows.winH;
    std::vector<unsigned char> rgb(3 * (size_t)w * h);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = h - 1; y >= 0; --y) fwrite(&rgb[3 * (size_t)y * w], 1, 3 * (size_t)w, f);
    return fclose(f) == 0;
}

// --- The other triangles: glBegin ... glEnd collected while `resplit` is on.

bool resplit = false;
struct Corner {
    float n[3], v[3];
};
GLenum primitive;
bool collecting = false;
float currentNormal[3] = {0, 0, 1};
std::vector<Corner> corners;

template <typename F>
F realGl(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "picture_variants: no %s in the GL library\n", name);
        exit(2);
    }
    return reinterpret_cast<F>(f);
}

void emit(const Corner &c)
{
    static auto normal3f = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
    static auto vertex3f = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    normal3f(c.n[0], c.n[1], c.n[2]);
    vertex3f(c.v[0], c.v[1], c.v[2]);
}

// Quad a b c d (counter-clockwise) as b c d, b d a: the diagonal b-d instead of a-c.
void emitQuad(const Corner &a, const Corner &b, const Corner &c, const Corner &d)
{
    for (const Corner *k : {&b, &c, &d, &b, &d, &a}) emit(*k);
}

}   // namespace

extern "C" {

void glBegin(GLenum mode)
{
    static auto begin = realGl<void (*)(GLenum)>("glBegin");
    collecting = resplit && (mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON);
    if (!collecting) return begin(mode);
    primitive = mode;
    corners.clear();
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    static auto normal3f = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
    currentNormal[0] = x, currentNormal[1] = y, currentNormal[2] = z;
    if (!collecting) normal3f(x, y, z);
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    static auto vertex3f = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    if (!collecting) return vertex3f(x, y, z);
    corners.push_back({{currentNormal[0], currentNormal[1], currentNormal[2]}, {x, y, z}});
}

void glEnd()
{
    static auto begin = realGl<void (*)(GLenum)>("glBegin");
    static auto end = realGl<void (*)()>("glEnd");
    if (!collecting) return end();
    collecting = false;
    const std::vector<Corner> &c = corners;
    const size_t n = c.size();
    begin(GL_TRIANGLES);
    if (primitive == GL_QUADS)
        for (size_t k = 0; k + 3 < n; k += 4) emitQuad(c[k], c[k + 1], c[k + 2], c[k + 3]);
    else if (primitive == GL_QUAD_STRIP)   // quad k: corners 2k, 2k+1, 2k+3, 2k+2
        for (size_t k = 0; 2 * k + 3 < n; ++k)
            emitQuad(c[2 * k], c[2 * k + 1], c[2 * k + 3], c[2 * k + 2]);
    else   // a convex polygon, as a fan from its second corner
        for (size_t k = 2; k < n; ++k) {
            emit(c[1]);
            emit(c[k]);
            emit(c[(k + 1) % n]);
        }
    end();
    // The last normal stays current after the primitive, as it would have.
    static auto normal3f = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
    normal3f(currentNormal[0], currentNormal[1], currentNormal[2]);
}

}   // extern "C"

int main(int argc, char **argv)
{
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--other-diagonal") == 0) resplit = true, ++arg;
    if (argc - arg < 1) {
        fprintf(stderr, "usage: picture_variants [--other-diagonal] OUT_DIR [KEY[*N] ...]\n");
        return 2;
    }
    const std::string out = argv[arg];
    std::vector<std::string> keys(argv + arg + 1, argv + argc);
    int glutArgc = 1;
    char name[] = "picture_variants";
    char *glutArgv[] = {name, nullptr};
    const bool otherDiagonal = resplit;
    openMainWindow(&glutArgc, glutArgv);   // builds the display lists
    resplit = false;
    for (int i = 0; i < 50; ++i) glutMainLoopEvent();   // map and reshape, as the program sees them

    OverlayView overlay;
    for (const std::string &k : keys) {
        int count = 1;
        if (k.size() > 2 && k[1] == '*') count = atoi(k.c_str() + 2);
        if (k.empty() || (k.size() > 1 && k[1] != '*') || count < 1) {
            fprintf(stderr, "picture_variants: %s is not KEY or KEY*N\n", k.c_str());
            return 2;
        }
        for (int i = 0; i < count; ++i) {
            if (viewerKey(&viewer, (unsigned char)k[0])) return 2;   // Escape ends no picture
            drawOverlay(viewerOverlay(&overlay, &viewer), &viewer.model.toolAngles);
        }
    }

    struct Picture {
        Variant variant;
        const char *file;
    };
    const Picture all[] = {{VIEWER, "viewer"},
                           {LOADED, "loaded"},
                           {COLOUR, "colour"},
                           {FINGER, "finger"},
                           {LINK, "link"}};
    const Picture resplitOnly[] = {{VIEWER, "resplit"}};
    const Vec3 angles = viewer.model.toolAngles;
    const std::vector<Picture> pictures = otherDiagonal
                                              ? std::vector<Picture>(resplitOnly, resplitOnly + 1)
                                              : std::vector<Picture>(all, all + 5);
    for (const Picture &p : pictures) {
        SceneView scene;
        viewer.model.toolAngles = angles;   // every picture's overlay from the same history
        if (p.variant == VIEWER)
            drawScene(viewerScene(&scene, &viewer));
        else
            drawOtherWay(p.variant);
        drawOverlay(viewerOverlay(&overlay, &viewer), &viewer.model.toolAngles);
        if (!writeFrame(out + "/" + p.file + ".ppm")) {
            fprintf(stderr, "picture_variants: cannot write %s/%s.ppm\n", out.c_str(), p.file);
            return 1;
        }
    }
    return 0;
}
