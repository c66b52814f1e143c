// SPDX-License-Identifier: MIT
#include "pose/urdf.h"

#include "pose/options.h"
#include "viewer/armdims.h"
#include "viewer/viewer.h"
#include "numeric/geom3.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static const double kQuarterTurn = 1.5707963267948966;   // pi/2, radians
static const double kEighthTurn = 0.78539816339744828;   // pi/4

// The shortest %g form that reads back to x: 0.1 stays "0.1", 0.6924174785275223 keeps all of
// its digits.
static void number(FILE *out, double x)
{
    char s[NUMBER_TEXT_SIZE];
    fputs(numberText(s, x, 1, 1), out);
}

// The same for a colour channel, which GL receives as a float.
static void channel(FILE *out, float x)
{
    char s[32];
    for (int digits = 1; digits <= 9; ++digits) {
        snprintf(s, sizeof s, "%.*g", digits, (double)x);
        if (strtof(s, nullptr) == x) break;
    }
    fputs(s, out);
}

static void triple(FILE *out, const char *name, double a, double b, double c)
{
    fprintf(out, " %s=\"", name);
    number(out, a);
    fputc(' ', out);
    number(out, b);
    fputc(' ', out);
    number(out, c);
    fputc('"', out);
}

// URDF's roll, pitch, yaw of R = Rz(yaw)*Ry(pitch)*Rx(roll); an identity gives exact zeros
// (+ 0.0 turns atan2's -0 into 0).
static void rpyOf(double rpy[3], const Mat3 *R)
{
    const double *m = R->m;   // (r, c) at m[r + 3c]
    rpy[0] = atan2(m[5], m[8]) + 0.0;
    rpy[1] = atan2(-m[2], hypot(m[0], m[1])) + 0.0;
    rpy[2] = atan2(m[1], m[0]) + 0.0;
}

enum Shape { BOX, CYLINDER };
// Turns of a visual in its link: URDF's cylinders run along z, the arm's members along y or x.
enum Turn { NO_TURN, Z_TO_X, Z_TO_Y, SQUARE_SEAT };

struct Visual {
    const char *material;
    Shape shape;
    Turn turn;
    Vec3 at;          // centre, link frame
    double size[3];   // box: x, y, z; cylinder: radius, length
};

enum { LINKS = 8, VISUALS_PER_LINK = 6 };   // base, link1 ... link6, tool

struct Link {
    int count;
    Visual v[VISUALS_PER_LINK];
};

static void add(Link *link, const char *material, Shape shape, Turn turn, Vec3 at, double a,
                double b, double c)
{
    if (link->count == VISUALS_PER_LINK) abort();   // the table below is fixed
    link->v[link->count++] = Visual{material, shape, turn, at, {a, b, c}};
}

// A bar of the given thickness along x with a rounded end around the pin line through `pin`
// (parallel to x), its straight part running `depth` from the pin along (0, dy, dz): a box for the
// straight part and a whole cylinder around the pin.
static void halfRound(Link *link, const char *material, Vec3 pin, double thickness, double radius,
                      double depth, double dy, double dz)
{
    const Vec3 mid{pin.x, pin.y + dy * depth / 2, pin.z + dz * depth / 2};
    if (depth > 0)
        add(link, material, BOX, NO_TURN, mid, thickness, fabs(dy) * depth + fabs(dz) * 2 * radius,
            fabs(dz) * depth + fabs(dy) * 2 * radius);
    add(link, material, CYLINDER, Z_TO_X, pin, radius, thickness, 0);
}

// The eight members as the display lists draw them, each in the frame of the joint that moves it
// (the pedestal in the base frame, whose origin is the plate's bottom centre).
static void armVisuals(Link links[LINKS], const ArmDims *a, double L, double fingerX)
{
    const double w = a->wristRadius, f = a->forkThickness, pR = a->pivotRadius;
    Link *base = &links[0], *turret = &links[1], *upper = &links[2], *fore = &links[3],
         *lug = &links[4], *hand = &links[5], *flange = &links[6];
    const char *grey40 = "Grey40", *grey70 = "Grey70", *yellow = "Yellow", *orange = "Orange";
    for (int i = 0; i < LINKS; ++i) links[i].count = 0;

    add(base, grey40, BOX, NO_TURN, Vec3{0, 0, a->columnRadius / 2}, 1.5, 1.5, a->columnRadius);
    add(base, grey70, CYLINDER, NO_TURN, Vec3{0, 0, a->columnRadius + a->columnHeight / 2},
        a->columnRadius, a->columnHeight, 0);

    add(turret, yellow, CYLINDER, NO_TURN, Vec3{0, 0, -(a->shoulderDrop + a->collarLength / 2)},
        a->turretRadius, a->collarLength, 0);
    for (int side = -1; side <= 1; side += 2)   // the cheeks, outer faces at x = +-pivotRadius
        halfRound(turret, yellow, Vec3{side * (pR - a->cheekThickness / 2), 0, 0},
                  a->cheekThickness, pR, a->shoulderDrop, 0, -1);

    halfRound(upper, yellow, Vec3{0, 0, 0}, a->upperArmWidth, pR, 0.5 * L, 1, 0);
    for (int side = -1; side <= 1; side += 2)   // the elbow fork, flush with the body
        halfRound(upper, yellow, Vec3{side * (a->upperArmWidth / 2 - f / 2), L, 0}, f, pR, 0.5 * L,
                  -1, 0);

    halfRound(fore, yellow, Vec3{0, 0, 0}, a->forearmWidth, pR, 0.7 * L, 1, 0);
    add(fore, orange, CYLINDER, Z_TO_Y, Vec3{0, 0.7 * L + a->collarLength / 2, 0}, a->collarRadius,
        a->collarLength, 0);   // the octagon, through its corners
    add(fore, orange, CYLINDER, Z_TO_Y, Vec3{0, 0.7 * L + 1.5 * a->collarLength, 0},
        a->sleeveRadius, a->collarLength, 0);

    halfRound(lug, grey40, Vec3{0, 0, 0}, a->wristLugWidth, w, f, -1, 0);
    // The seat: a four-slice tube with its corners at wristRadius on x and z, a turned square.
    add(lug, grey40, BOX, SQUARE_SEAT, Vec3{0, -1.5 * f, 0}, w * sqrt(2.0), f, w * sqrt(2.0));

    for (int side = -1; side <= 1; side += 2)   // the wrist fork, outer faces at x = +-halfHand
        halfRound(hand, yellow, Vec3{side * (a->halfHand - f / 2), 0, 0}, f, w, f, 1, 0);
    add(hand, yellow, BOX, NO_TURN, Vec3{0, f + w, 0}, a->handWidth, 2 * w, 2 * w);

    add(flange, grey40, CYLINDER, Z_TO_Y, Vec3{0, 3 * w + f, 0}, w, 2 * w, 0);
    add(flange, grey70, BOX, NO_TURN, Vec3{0, 4.5 * w + f, 0}, a->halfHand, w, w);   // palm
    for (int side = -1; side <= 1; side += 2)
        add(flange, grey70, BOX, NO_TURN, Vec3{side * fingerX, 5 * w + f + a->fingerLength / 2, 0},
            w, a->fingerLength, w);
}

static void writeMaterial(FILE *out, const char *name, const float rgba[4])
{
    fprintf(out, "  <material name=\"%s\">\n    <color rgba=\"", name);
    for (int i = 0; i < 4; ++i) {
        if (i) fputc(' ', out);
        channel(out, rgba[i]);
    }
    fputs("\"/>\n  </material>\n", out);
}

static void writeLink(FILE *out, const char *name, const Link *link)
{
    static const double turns[][3] = {
        {0, 0, 0}, {0, kQuarterTurn, 0}, {-kQuarterTurn, 0, 0}, {0, kEighthTurn, 0}};
    fprintf(out, "  <link name=\"%s\">\n", name);
    for (int i = 0; i < link->count; ++i) {
        const Visual *v = &link->v[i];
        const double *t = turns[v->turn];
        fputs("    <visual>\n      <origin", out);
        triple(out, "xyz", v->at.x, v->at.y, v->at.z);
        triple(out, "rpy", t[0], t[1], t[2]);
        fputs("/>\n      <geometry>\n        ", out);
        if (v->shape == BOX) {
            fputs("<box", out);
            triple(out, "size", v->size[0], v->size[1], v->size[2]);
        } else {
            fputs("<cylinder radius=\"", out);
            number(out, v->size[0]);
            fputs("\" length=\"", out);
            number(out, v->size[1]);
            fputc('"', out);
        }
        fprintf(out, "/>\n      </geometry>\n      <material name=\"%s\"/>\n    </visual>\n",
                v->material);
    }
    fputs("  </link>\n", out);
}

static void writeJoint(FILE *out, const char *name, const char *type, const char *parent,
                       const char *child, const Frame *origin, const Vec3 *axis)
{
    double rpy[3];
    rpyOf(rpy, &origin->R);
    fprintf(out, "  <joint name=\"%s\" type=\"%s\">\n    <parent link=\"%s\"/>\n", name, type,
            parent);
    fprintf(out, "    <child link=\"%s\"/>\n    <origin", child);
    triple(out, "xyz", origin->p.x, origin->p.y, origin->p.z);
    triple(out, "rpy", rpy[0], rpy[1], rpy[2]);
    fputs("/>\n", out);
    if (axis) {
        fputs("    <axis", out);
        triple(out, "xyz", axis->x, axis->y, axis->z);
        fputs("/>\n", out);
    }
    fputs("  </joint>\n", out);
}

// An axis of the rows within 1e-15 of a unit vector (+-x, +-y, +-z) is that vector exactly: the
// rows' cos(pi/2) = 6.1e-17 would otherwise reach URDF tools as a tilt; any other axis is kept.
static Vec3 unitAxis(const Vec3 *a)
{
    const double c[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; ++k) {
        const double sign = c[k] < 0 ? -1 : 1;
        int near = fabs(c[k] - sign) <= 1e-15;
        for (int j = 0; j < 3; ++j)
            if (j != k) near = near && fabs(c[j]) <= 1e-15;
        if (near) return Vec3{k == 0 ? sign : 0.0, k == 1 ? sign : 0.0, k == 2 ? sign : 0.0};
    }
    return *a;
}

// x times scale into *x. Returns 0; 1 when x is not 0 and the product is not finite (overflow),
// -1 when it is 0 (underflow).
static int scaled(double *x, double scale)
{
    const double y = *x * scale;
    const int fault = *x == 0 ? 0 : !isfinite(y) ? 1 : y == 0 ? -1 : 0;
    *x = y;
    return fault;
}

// The description at a scale: the joints' frames (joint1 ... joint6, then tool_joint, each in
// its parent link's frame), their axes, and the visuals of every link; every length multiplied
// by scale, the turns and the axes left as they are.
struct Model {
    Link links[LINKS];
    Frame joint[LINKS - 1];
    Vec3 axis[LINKS - 2];
};

// Returns 0, or scaled's 1 or -1 for the first length that scale takes out of range.
static int modelOf(Model *m, const Viewer *v, double scale)
{
    ArmDims dims;
    armDims(&dims, v->model.linkLength, v->model.baseHeight);
    armVisuals(m->links, &dims, v->model.linkLength, fingerOffset(v->model.axe[6]));
    // Joint i+1's frame in joint i's: shifted by axisOrigin[i], then turned about axisDir[i].
    for (int i = 0; i < LINKS - 2; ++i) {
        m->joint[i].p = v->model.robot.axisOrigin[i];
        matIdentity(&m->joint[i].R);
        m->axis[i] = unitAxis(&v->model.robot.axisDir[i]);
    }
    m->joint[LINKS - 2] = v->model.toolFrame;
    int fault = 0;
    for (int i = 0; i < LINKS - 1; ++i)
        for (double *x = &m->joint[i].p.x; x <= &m->joint[i].p.z; ++x)
            if (!fault) fault = scaled(x, scale);
    for (int i = 0; i < LINKS; ++i)
        for (int k = 0; k < m->links[i].count; ++k) {
            Visual *vis = &m->links[i].v[k];
            double *lengths[6] = {&vis->at.x,    &vis->at.y,    &vis->at.z,
                                  &vis->size[0], &vis->size[1], &vis->size[2]};
            for (double *x : lengths)
                if (!fault) fault = scaled(x, scale);
        }
    return fault;
}

int urdfScaleFits(const Viewer *v, double scale)
{
    Model m;
    return modelOf(&m, v, scale);
}

int urdfWrite(FILE *out, const Viewer *v, double scale)
{
    static const char *const names[LINKS] = {"base",  "link1", "link2", "link3",
                                             "link4", "link5", "link6", "tool"};
    Model m;
    if (modelOf(&m, v, scale)) return -2;

    fputs("<?xml version=\"1.0\"?>\n<robot name=\"kvo_visu_arm\">\n", out);
    writeMaterial(out, "Grey40", Grey40);
    writeMaterial(out, "Grey70", Grey70);
    writeMaterial(out, "Yellow", Yellow);
    writeMaterial(out, "Orange", Orange);
    for (int i = 0; i < LINKS; ++i) writeLink(out, names[i], &m.links[i]);
    for (int i = 0; i < LINKS - 2; ++i) {
        char name[16];
        snprintf(name, sizeof name, "joint%d", i + 1);
        writeJoint(out, name, "continuous", names[i], names[i + 1], &m.joint[i], &m.axis[i]);
    }
    writeJoint(out, "tool_joint", "fixed", names[LINKS - 2], names[LINKS - 1], &m.joint[LINKS - 2],
               nullptr);
    fputs("</robot>\n", out);
    return ferror(out) ? -1 : 0;
}
