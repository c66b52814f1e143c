// SPDX-License-Identifier: MIT
#include "render/lists.h"

#include "render/solids.h"

#include "platform/platform.h"

const char *listsText(int result)
{
    switch (result) {
    case LISTS_BUILT:
        return "listes d'affichage compil\xE9"
               "es";
    case LISTS_NO_QUADRIC:
        return "M\xE9moire insuffisante : quadrique GLU impossible \xE0 cr\xE9"
               "er !\n";
    case LISTS_NO_SOLIDS:
        return "M\xE9moire insuffisante : solides du robot impossibles \xE0 cr\xE9"
               "er !\n";
    case LISTS_NO_IDS:
        return "Listes d'affichage OpenGL indisponibles : dessin du robot impossible !\n";
    }
    return "r\xE9sultat inconnu";
}

static void cylinder(GLUquadric *q, double r, double h, int slices, int stacks)
{
    gluCylinder(q, r, r, h, slices, stacks);
}

static void disk(GLUquadric *q, double r, int slices)
{
    gluDisk(q, 0, r, slices, 1);
}

// What every member's list is drawn with: the two quadrics, the dimensions and the link length.
struct Tools {
    GLUquadric *q;
    SolidQuadric *sq;
    ArmDims a;
    double L;
};

// Each member is drawn in the frame of the joint that moves it.
static void pedestal(const Tools *t)   // origin at the bottom of the plate
{
    const ArmDims &a = t->a;
    glPushMatrix();
    {
        glColor3fv(Grey40);
        solidBox(t->sq, 1.5, 1.5, a.columnRadius, -5);   // the floor plate, the one fixed size
        glTranslated(0, 0, a.columnRadius);
        glColor3fv(Grey70);
        cylinder(t->q, a.columnRadius, a.columnHeight, 24, 2);
    }
    glPopMatrix();
}

static void turret(const Tools *t)   // origin on the shoulder axis
{
    const ArmDims &a = t->a;
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glTranslated(0, 0, -(a.shoulderDrop + a.collarLength));
        cylinder(t->q, a.turretRadius, a.collarLength, 24, 2);
        glTranslated(0, 0, a.collarLength);
        disk(t->q, a.turretRadius, 24);   // the drum's top, at z = -shoulderDrop
        glTranslated(a.pivotRadius - a.cheekThickness / 2, 0, a.shoulderDrop);
        solidHalfRound(t->sq, a.cheekThickness, a.pivotRadius, a.shoulderDrop, 12, 0);
        glTranslated(-(2 * a.pivotRadius - a.cheekThickness), 0, 0);
        solidHalfRound(t->sq, a.cheekThickness, a.pivotRadius, a.shoulderDrop, 12, 0);
    }
    glPopMatrix();
}

static void upperArm(const Tools *t)   // origin on the shoulder axis
{
    const ArmDims &a = t->a;
    const double L = t->L, f = a.forkThickness;
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);   // the half-round's z along -y
        solidHalfRound(t->sq, a.upperArmWidth, a.pivotRadius, 0.5 * L, 12, 1);
        glRotated(180, 1, 0, 0);   // now along +y
        // The elbow fork, flush with the body.
        glTranslated(a.upperArmWidth / 2 - f / 2, 0, L);
        solidHalfRound(t->sq, f, a.pivotRadius, 0.5 * L, 12, 0);
        glTranslated(-(a.upperArmWidth - f), 0, 0);
        solidHalfRound(t->sq, f, a.pivotRadius, 0.5 * L, 12, 0);
    }
    glPopMatrix();
}

static void forearm(const Tools *t)   // origin on the elbow axis
{
    const ArmDims &a = t->a;
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);
        solidHalfRound(t->sq, a.forearmWidth, a.pivotRadius, 0.7 * t->L, 12, 0);
        // Along the forearm from 0.7 L, turned so that the octagon's flats face x and z.
        glRotated(180, 1, 0, 0);
        glTranslated(0, 0, 0.7 * t->L);
        glRotated(22.5, 0, 0, 1);
        glColor3fv(Orange);
        gluQuadricOrientation(t->q, GLU_INSIDE);   // the collar's near cap faces the elbow
        disk(t->q, a.collarRadius, 8);
        gluQuadricOrientation(t->q, GLU_OUTSIDE);
        cylinder(t->q, a.collarRadius, a.collarLength, 8, 2);
        glTranslated(0, 0, a.collarLength);
        disk(t->q, a.collarRadius, 8);
        cylinder(t->q, a.sleeveRadius, a.collarLength, 24, 2);
        glTranslated(0, 0, a.collarLength);
        disk(t->q, a.sleeveRadius, 24);
    }
    glPopMatrix();
}

static void wristLug(const Tools *t)   // origin at the wrist centre
{
    const double w = t->a.wristRadius, f = t->a.forkThickness;
    glColor3fv(Grey40);
    glPushMatrix();
    {
        glRotated(-90, 1, 0, 0);   // local z along +y
        solidHalfRound(t->sq, t->a.wristLugWidth, w, f, 12, 1);
        glTranslated(0, 0, -f);
        disk(t->q, w, 4);   // square cap facing the lug
        glTranslated(0, 0, -f);
        cylinder(t->q, w, f, 4, 2);   // square seat, corners at wristRadius
    }
    glPopMatrix();
}

static void hand(const Tools *t)   // origin at the wrist centre
{
    const ArmDims &a = t->a;
    const double w = a.wristRadius, f = a.forkThickness;
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);   // the half-round's z along -y
        glTranslated(a.halfHand - f / 2, 0, 0);
        solidHalfRound(t->sq, f, w, f, 12, 0);   // wrist fork, outer faces at +-halfHand
        glTranslated(-(a.handWidth - f), 0, 0);
        solidHalfRound(t->sq, f, w, f, 12, 0);
        glTranslated(a.halfHand - f / 2, 0, -(f + 2 * w));
        solidBox(t->sq, a.handWidth, 2 * w, 2 * w, 5);   // closed at its far end
    }
    glPopMatrix();
}

static void flangeAndPalm(const Tools *t)   // origin at the wrist centre
{
    const double w = t->a.wristRadius, f = t->a.forkThickness;
    glPushMatrix();
    {
        glColor3fv(Grey40);
        glRotated(-90, 1, 0, 0);   // local z along +y
        glTranslated(0, 0, 2 * w + f);
        cylinder(t->q, w, 2 * w, 24, 2);
        glTranslated(0, 0, 2 * w);
        disk(t->q, w, 24);
        glColor3fv(Grey70);
        solidBox(t->sq, t->a.halfHand, w, w, 6);
    }
    glPopMatrix();
}

static void finger(const Tools *t)   // origin at the wrist centre, shifted along x
{
    const double w = t->a.wristRadius, f = t->a.forkThickness;
    glColor3fv(Grey70);
    glPushMatrix();
    {
        glRotated(-90, 1, 0, 0);
        glTranslated(0, 0, 5 * w + f);
        solidBox(t->sq, w, w, t->a.fingerLength, -5);   // closed at its tip
    }
    glPopMatrix();
}

// In list order: lists[i] is members[i]'s.
static void (*const members[ROBOT_LIST_COUNT])(const Tools *) = {
    pedestal, turret, upperArm, forearm, wristLug, hand, flangeAndPalm, finger};

int buildLists(double linkLength, double baseHeight, unsigned *listFirst, int *listCount,
               unsigned lists[ROBOT_LIST_COUNT])
{
    // 1. Only the outer side of every face is drawn from here on.
    glEnable(GL_CULL_FACE);

    // 2. GLU's defaults: fill, smooth normals, outside, no texture; the solids' likewise. Every
    // size follows from L and H.
    Tools t;
    *listFirst = 0;
    *listCount = 0;
    t.q = gluNewQuadric();
    if (!t.q) return LISTS_NO_QUADRIC;
    t.sq = solidNew();
    if (!t.sq) {
        gluDeleteQuadric(t.q);
        return LISTS_NO_SOLIDS;
    }
    armDims(&t.a, linkLength, baseHeight);
    t.L = linkLength;

    // 3. One contiguous block.
    *listFirst = glGenLists(ROBOT_LIST_COUNT);
    if (*listFirst == 0) {
        gluDeleteQuadric(t.q);
        solidDelete(t.sq);
        return LISTS_NO_IDS;
    }
    *listCount = ROBOT_LIST_COUNT;

    // 4. One list per member.
    for (int i = 0; i < ROBOT_LIST_COUNT; ++i) {
        lists[i] = *listFirst + i;
        glNewList(lists[i], GL_COMPILE);
        members[i](&t);
        glEndList();
    }

    // 5. The lists keep their geometry; the quadrics are no longer needed.
    gluDeleteQuadric(t.q);
    solidDelete(t.sq);
    return LISTS_BUILT;
}
