// SPDX-License-Identifier: MIT
#include "shot/fit.h"

#include "viewer/armdims.h"
#include "numeric/geom3.h"

#include <math.h>

namespace {

const double DEG = 0.017453292519943295;

// A box in a member's own frame: lo and hi corners.
struct Box {
    Vec3 lo, hi;
};

// The boxes that hold each member's solids, in the frame its display list is called in (the
// shapes of render/lists.cpp: the half-rounds, cylinders and boxes along the member's y).
// Returns the count written to out (at most 9).
int memberBoxes(const ArmDims &a, double L, Box out[9])
{
    const double w = a.wristRadius, f = a.forkThickness, R = a.pivotRadius;
    const double lug = fmax(a.wristLugWidth / 2, w), palm = fmax(w, a.halfHand / 2);
    const double fingerFrom = 5 * w + f;
    int n = 0;
    out[n++] = {{-0.75, -0.75, 0}, {0.75, 0.75, a.columnRadius}};   // the floor plate
    out[n++] = {{-a.columnRadius, -a.columnRadius, a.columnRadius},
                {a.columnRadius, a.columnRadius, a.columnRadius + a.columnHeight}};
    out[n++] = {{-a.turretRadius, -a.turretRadius, -(a.shoulderDrop + a.collarLength)},
                {a.turretRadius, a.turretRadius, R}};
    out[n++] = {{-a.upperArmWidth / 2, -R, -R}, {a.upperArmWidth / 2, L + R, R}};
    out[n++] = {{-a.collarRadius, -R, -a.collarRadius},
                {a.collarRadius, 0.7 * L + 2 * a.collarLength, a.collarRadius}};
    out[n++] = {{-lug, -2 * f, -w}, {lug, w, w}};                     // wrist lug
    out[n++] = {{-a.halfHand, -w, -w}, {a.halfHand, f + 2 * w, w}};   // hand
    out[n++] = {{-palm, 2 * w + f, -w}, {palm, fingerFrom, w}};       // flange and palm
    out[n++] = {{-w / 2, fingerFrom, -w / 2},                         // a finger, unshifted
                {w / 2, fingerFrom + a.fingerLength, w / 2}};
    return n;
}

// A frame moved as glTranslated and glRotated move the modelview matrix: in its own axes.
void moveBy(Frame *F, double x, double y, double z)
{
    const Vec3 t = {x, y, z};
    Vec3 d;
    vecAdd(&F->p, &F->p, matVec(&d, &F->R, &t));
}

void turnBy(Frame *F, Mat3 *(*rot)(Mat3 *, double), double degrees)
{
    Mat3 r;
    matMul(&F->R, &F->R, rot(&r, degrees * DEG));
}

// What the window lets the arm reach, in normalised device coordinates.
struct Limits {
    double left, right, bottom, top;
};

// The tightest distance for one point e of the camera's axes (eye at the origin, looking down
// -z, before the step back by DistCam).
double pointNeeds(const Vec3 &e, const Viewer *v, const Limits &k)
{
    const ViewerCamera &c = v->camera;
    double need;
    if (c.perspective) {
        const double f = 1 / tan(c.fovy * DEG / 2);
        const double aspect = (double)v->windows.winW / v->windows.winH;
        // x' = f / aspect * x / (D - z) within [left, right], y' likewise: D above a bound each.
        const double sx = f / aspect * e.x, sy = f * e.y;
        need = e.z + (sx > 0 ? sx / k.right : -sx / -k.left);
        need = fmax(need, e.z + (sy > 0 ? sy / k.top : -sy / -k.bottom));
        need = fmax(need, e.z + 0.02);   // in front of the near plane, 0.01
    } else {
        // The box is 0.2 DistCam each way, depth 0 to 2 DistCam from the eye.
        need = e.x > 0 ? e.x / (0.2 * k.right) : -e.x / (0.2 * -k.left);
        need = fmax(need, e.y > 0 ? e.y / (0.2 * k.top) : -e.y / (0.2 * -k.bottom));
        need = fmax(need, e.z + 0.01);
    }
    return fmax(need, -e.z * 1.001 + 0.01);   // before the far plane, 2 DistCam from the eye
}

}   // namespace

double fitDistance(const Viewer *v, unsigned lines)
{
    const int W = v->windows.winW, H = v->windows.winH;
    // The rows each line's glyphs cover (13 high, 3 below the baseline), counted from the top
    // for the first two lines and from the bottom for the last two.
    int top = 0, bottom = 0;
    if (lines & 1) top = 18;
    if (lines & 2) top = 33;
    if (lines & 8) bottom = 14;
    if (lines & 4) bottom = 29;
    const Limits k = {-1 + 2.0 * FIT_MARGIN / W, 1 - 2.0 * FIT_MARGIN / W,
                      -1 + 2.0 * (bottom + FIT_MARGIN) / H, 1 - 2.0 * (top + FIT_MARGIN) / H};
    if (k.right <= 0 || k.top <= 0 || k.bottom >= 0) return 0;

    const ViewerModel &m = v->model;
    ArmDims a;
    armDims(&a, m.linkLength, m.baseHeight);
    Box boxes[9];
    memberBoxes(a, m.linkLength, boxes);
    // The camera's turn (render/scene.cpp): up by SitCam, round by AziCam, then z up.
    Frame F = {{0, 0, 0}, {}};
    matIdentity(&F.R);
    turnBy(&F, matRotX, v->camera.SitCam);
    turnBy(&F, matRotY, -v->camera.AziCam);
    turnBy(&F, matRotX, -90);
    turnBy(&F, matRotZ, -90);
    // The chain of the arm, and at each step the boxes of the member drawn there.
    const double L = m.linkLength, *axe = m.axe, off = fingerOffset(axe[6]);
    struct Step {
        double move[3];
        Mat3 *(*rot)(Mat3 *, double);
        double angle;
        int first, count;   // the member's boxes
    };
    const Step steps[] = {
        {{0, 0, -L}, nullptr, 0, 0, 2},      {{0, 0, m.baseHeight}, matRotZ, axe[0], 2, 1},
        {{0, 0, 0}, matRotX, axe[1], 3, 1},  {{0, L, 0}, matRotX, axe[2], 4, 1},
        {{0, L, 0}, matRotY, axe[3], 5, 1},  {{0, 0, 0}, matRotX, axe[4], 6, 1},
        {{0, 0, 0}, matRotY, axe[5], 7, 1},  {{-off, 0, 0}, nullptr, 0, 8, 1},
        {{2 * off, 0, 0}, nullptr, 0, 8, 1},
    };
    double need = 0;
    for (const Step &s : steps) {
        moveBy(&F, s.move[0], s.move[1], s.move[2]);
        if (s.rot) turnBy(&F, s.rot, s.angle);
        for (int b = s.first; b < s.first + s.count; ++b)
            for (int corner = 0; corner < 8; ++corner) {
                const Box &x = boxes[b];
                const Vec3 c = {corner & 1 ? x.hi.x : x.lo.x, corner & 2 ? x.hi.y : x.lo.y,
                                corner & 4 ? x.hi.z : x.lo.z};
                Vec3 e;
                vecAdd(&e, &F.p, matVec(&e, &F.R, &c));
                need = fmax(need, pointNeeds(e, v, k));
            }
    }
    const double step = m.linStep;
    return ceil(need / step) * step;
}
