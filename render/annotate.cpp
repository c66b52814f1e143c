// SPDX-License-Identifier: MIT
#include "render/annotate.h"

#include "render/scene.h"

#include "platform/platform.h"
#include <math.h>

namespace {

enum { STACKS = 16, SLICES = 32, SIDES = 12 };

// The unit sphere's points, stack by stack from the top (z = 1) down, and the unit circle's, both
// filled once.
struct Tables {
    float sphere[STACKS + 1][SLICES + 1][3];
    float circle[SIDES + 1][2];
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables u;
        const double pi = 3.14159265358979323846;
        for (int i = 0; i <= STACKS; ++i)
            for (int j = 0; j <= SLICES; ++j) {
                const double th = pi * i / STACKS, ph = 2 * pi * (j % SLICES) / SLICES;
                u.sphere[i][j][0] = (float)(sin(th) * cos(ph));
                u.sphere[i][j][1] = (float)(sin(th) * sin(ph));
                u.sphere[i][j][2] = (float)cos(th);
            }
        for (int k = 0; k <= SIDES; ++k) {
            const double ph = 2 * pi * (k % SIDES) / SIDES;
            u.circle[k][0] = (float)cos(ph), u.circle[k][1] = (float)sin(ph);
        }
        return u;
    }();
    return t;
}

const float EllipsoidColour[4] = {0.25f, 0.45f, 0.95f, 0.45f};
const float AxisColour[3][3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.7f, 0.1f}, {0.1f, 0.25f, 0.95f}};
const float NearColour[3][3] = {
    {0.45f, 0.45f, 0.45f},   // NEARNESS_FAR
    {1.0f, 0.55f, 0.0f},     // NEARNESS_CLOSE
    {0.85f, 0.0f, 0.3f},     // NEARNESS_NEAR
};
const float LostLinearColour[3] = {0.1f, 0.1f, 0.1f}, LostAngularColour[3] = {0.55f, 0.1f, 0.7f};

const Vec3 kZero = {0, 0, 0};

// A flat ellipsoid is drawn this thin, so that its faces keep an area and a normal.
constexpr double kThinnest = 0.004;

void vertex(const Vec3 &p)
{
    glVertex3f((float)p.x, (float)p.y, (float)p.z);
}

void normal(const Vec3 &n)
{
    glNormal3f((float)n.x, (float)n.y, (float)n.z);
}

Vec3 combine(const Vec3 *base, double a, const Vec3 &x, double b, const Vec3 &y, double c,
             const Vec3 &z)
{
    return Vec3{base->x + a * x.x + b * y.x + c * z.x, base->y + a * x.y + b * y.y + c * z.y,
                base->z + a * x.z + b * y.z + c * z.z};
}

// The ellipsoid: the unit sphere's point u goes to tool + sum r_i u_i a_i, its normal to
// sum (u_i / r_i) a_i, the inverse transpose of that map. The axes are right-handed (annotate
// makes them so), so the sphere's outward, anticlockwise faces stay outward under back-face
// culling.
void ellipsoid(const Annotations *a)
{
    const Tables &t = tables();
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = fmax(a->radius[i], kThinnest);
    for (int i = 0; i < STACKS; ++i) {
        glBegin(GL_QUAD_STRIP);
        glColor4fv(EllipsoidColour);
        for (int j = 0; j <= SLICES; ++j)
            for (int k = i; k <= i + 1; ++k) {
                const float *u = t.sphere[k][j];
                Vec3 n = combine(&kZero, u[0] / r[0], a->axis[0], u[1] / r[1], a->axis[1],
                                 u[2] / r[2], a->axis[2]);
                vecNormalize(&n, &n);
                normal(n);
                vertex(combine(&a->tool, u[0] * r[0], a->axis[0], u[1] * r[1], a->axis[1],
                               u[2] * r[2], a->axis[2]));
            }
        glEnd();
    }
}

// Two unit vectors e1, e2 with e1 x e2 = d (d a unit vector).
void across(Vec3 *e1, Vec3 *e2, const Vec3 *d)
{
    const Vec3 x = {1, 0, 0}, y = {0, 1, 0};
    vecCross(e1, fabs(d->x) < 0.9 ? &x : &y, d);
    vecNormalize(e1, e1);
    vecCross(e2, d, e1);
}

// A tube of radius w from p to q in colour; with head, its last part is a cone 2.5 w wide and
// 8 w long (at most half the length). The colour is given within each glBegin, with the
// vertices: on Mesa, a current colour set before glBegin was at times not the one drawn when
// the context had moved to another thread since its last frame.
void tube(const Vec3 *p, const Vec3 *q, double w, int head, const float *colour)
{
    const Tables &t = tables();
    Vec3 d, e1, e2;
    vecSub(&d, q, p);
    double len = vecNormalize(&d, &d);
    if (len <= 0) return;
    across(&e1, &e2, &d);
    const double h = head ? fmin(8 * w, 0.5 * len) : 0, R = 2.5 * w;
    Vec3 end;
    vecAddScaled(&end, p, len - h, &d);
    glBegin(GL_QUAD_STRIP);
    glColor3fv(colour);
    for (int k = 0; k <= SIDES; ++k) {
        const double c = t.circle[k][0], s = t.circle[k][1];
        const Vec3 n = combine(&kZero, c, e1, s, e2, 0, d);
        normal(n);
        vertex(combine(&end, w * c, e1, w * s, e2, 0, d));
        vertex(combine(p, w * c, e1, w * s, e2, 0, d));
    }
    glEnd();
    if (!head) return;
    glBegin(GL_TRIANGLES);
    glColor3fv(colour);
    for (int k = 0; k < SIDES; ++k) {
        const double c0 = t.circle[k][0], s0 = t.circle[k][1];
        const double c1 = t.circle[k + 1][0], s1 = t.circle[k + 1][1];
        // The cone's side leans back by R over h: its normal is h radially plus R along d.
        Vec3 n0 = combine(&kZero, h * c0, e1, h * s0, e2, R, d),
             n1 = combine(&kZero, h * c1, e1, h * s1, e2, R, d);
        vecNormalize(&n0, &n0);
        vecNormalize(&n1, &n1);
        normal(d);
        vertex(*q);
        normal(n0);
        vertex(combine(&end, R * c0, e1, R * s0, e2, 0, d));
        normal(n1);
        vertex(combine(&end, R * c1, e1, R * s1, e2, 0, d));
        // The cone's base, facing back along the tube.
        const Vec3 back = {-d.x, -d.y, -d.z};
        normal(back);
        vertex(end);
        vertex(combine(&end, R * c1, e1, R * s1, e2, 0, d));
        vertex(combine(&end, R * c0, e1, R * s0, e2, 0, d));
    }
    glEnd();
}

// An arrow from p along v, of length |v| * scale, in colour.
void arrow(const Vec3 *p, const Vec3 *v, double scale, double w, const float *colour)
{
    Vec3 q;
    vecAddScaled(&q, p, scale, v);
    tube(p, &q, w, 1, colour);
}

}   // namespace

double annotateAxisLength(const SceneView *view)
{
    return 0.05 * view->DistCam;
}

void drawAnnotations(const SceneView *view, const Annotations *a)
{
    const AnnotateOptions *o = &a->options;
    if (annotateNothing(o)) return;
    loadBaseFrame(view);
    if (o->ellipsoid) {
        // Behind the arm where the arm is in front; the faces seen through each other blend.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        ellipsoid(a);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (!o->singular && !o->axes) return;
    // Over the arm and the ellipsoid, each drawn over those before it: lines that coincide (a
    // frame's axis along the arm's line) show the same whatever rasteriser draws them. Each tube
    // and cone is convex and back faces are culled, so it needs no depth test of its own.
    glDisable(GL_DEPTH_TEST);
    // In their plain colours, unlit: what they mean is their colour, and so every rasteriser
    // gives the same one.
    glDisable(GL_LIGHTING);
    const double L = annotateAxisLength(view), w = 0.03 * L;   // w: 4 pixels across at the start
    // The frames first: the lines of the singular configurations run along some of their axes.
    if (o->axes) {
        for (int f = 0; f < ANNOTATE_FRAMES; ++f) {
            const Frame &F = a->frame[f];
            for (int k = 0; k < 3; ++k) {
                const Vec3 col = {F.R.m[3 * k], F.R.m[3 * k + 1], F.R.m[3 * k + 2]};
                arrow(&F.p, &col, L, w, AxisColour[k]);
            }
        }
    }
    if (o->singular) {
        // The nearest last: the wrist's axis 4 runs along the forearm's line.
        for (int near = NEARNESS_FAR; near <= NEARNESS_NEAR; ++near)
            for (int i = 0; i < ANNOTATE_LINES; ++i) {
                if (a->line[i].nearness != near) continue;
                tube(&a->line[i].a, &a->line[i].b, 0.8 * w, 0, NearColour[near]);
            }
        if (a->lostShown) {
            arrow(&a->tool, &a->lostLinear, 2 * L, 1.2 * w, LostLinearColour);
            arrow(&a->tool, &a->lostAngular, 2 * L, 1.2 * w, LostAngularColour);
        }
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
