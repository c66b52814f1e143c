// SPDX-License-Identifier: MIT
#include "render/lists.h"

#include "render/solids.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <stdio.h>
#include <stdlib.h>

// Start-up has no way round a missing resource: say which, then stop.
static void fatal(const char *message)
{
    fputs(message, stdout);
    exit(1);
}

static void cylinder(GLUquadric *q, double r, double h, int slices, int stacks)
{
    gluCylinder(q, r, r, h, slices, stacks);
}

static void disk(GLUquadric *q, double r, int slices)
{
    gluDisk(q, 0, r, slices, 1);
}

void buildLists(double linkLength, double baseHeight, unsigned *listFirst, int *listCount,
                unsigned lists[ROBOT_LIST_COUNT])
{
    const double L = linkLength;

    // 1. Only the outer side of every face is drawn from here on.
    glEnable(GL_CULL_FACE);

    // 2. GLU's defaults: fill, smooth normals, outside, no texture; the solids' likewise.
    GLUquadric *q = gluNewQuadric();
    if (!q)
        fatal("M\xE9moire insuffisante : quadrique GLU impossible \xE0 cr\xE9"
              "er !\n");
    SolidQuadric *sq = solidNew();
    if (!sq)
        fatal("M\xE9moire insuffisante : solides du robot impossibles \xE0 cr\xE9"
              "er !\n");

    // 3. Every size follows from L and H; only the floor plate is fixed.
    ArmDims a;
    armDims(&a, linkLength, baseHeight);
    const double w = a.wristRadius, f = a.forkThickness;

    // 4. One contiguous block.
    *listCount = ROBOT_LIST_COUNT;
    *listFirst = glGenLists(ROBOT_LIST_COUNT);
    if (*listFirst == 0)
        fatal("Listes d'affichage OpenGL indisponibles : dessin du robot impossible !\n");
    for (int i = 0; i < ROBOT_LIST_COUNT; ++i) lists[i] = *listFirst + i;

    // 5. Each list draws its member in the frame of the joint that moves it.
    glNewList(lists[0], GL_COMPILE);   // pedestal; origin at the bottom of the plate
    glPushMatrix();
    {
        glColor3fv(Grey40);
        solidBox(sq, 1.5, 1.5, a.columnRadius, -5);
        glTranslated(0, 0, a.columnRadius);
        glColor3fv(Grey70);
        cylinder(q, a.columnRadius, a.columnHeight, 24, 2);
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[1], GL_COMPILE);   // turret; origin on the shoulder axis
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glTranslated(0, 0, -(a.shoulderDrop + a.collarLength));
        cylinder(q, a.turretRadius, a.collarLength, 24, 2);
        glTranslated(0, 0, a.collarLength);
        disk(q, a.turretRadius, 24);   // the drum's top, at z = -shoulderDrop
        glTranslated(a.pivotRadius - a.cheekThickness / 2, 0, a.shoulderDrop);
        solidHalfRound(sq, a.cheekThickness, a.pivotRadius, a.shoulderDrop, 12, 0);
        glTranslated(-(2 * a.pivotRadius - a.cheekThickness), 0, 0);
        solidHalfRound(sq, a.cheekThickness, a.pivotRadius, a.shoulderDrop, 12, 0);
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[2], GL_COMPILE);   // upper arm; origin on the shoulder axis
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);   // the half-round's z along -y
        solidHalfRound(sq, a.upperArmWidth, a.pivotRadius, 0.5 * L, 12, 1);
        glRotated(180, 1, 0, 0);   // now along +y
        glTranslated(a.upperArmWidth / 2 - f / 2, 0, L);
        solidHalfRound(sq, f, a.pivotRadius, 0.5 * L, 12, 0);   // elbow fork, flush with the body
        glTranslated(-(a.upperArmWidth - f), 0, 0);
        solidHalfRound(sq, f, a.pivotRadius, 0.5 * L, 12, 0);
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[3], GL_COMPILE);   // forearm; origin on the elbow axis
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);
        solidHalfRound(sq, a.forearmWidth, a.pivotRadius, 0.7 * L, 12, 0);
        // Along the forearm from 0.7 L, turned so that the octagon's flats face x and z.
        glRotated(180, 1, 0, 0);
        glTranslated(0, 0, 0.7 * L);
        glRotated(22.5, 0, 0, 1);
        glColor3fv(Orange);
        gluQuadricOrientation(q, GLU_INSIDE);   // the collar's near cap faces the elbow
        disk(q, a.collarRadius, 8);
        gluQuadricOrientation(q, GLU_OUTSIDE);
        cylinder(q, a.collarRadius, a.collarLength, 8, 2);
        glTranslated(0, 0, a.collarLength);
        disk(q, a.collarRadius, 8);
        cylinder(q, a.sleeveRadius, a.collarLength, 24, 2);
        glTranslated(0, 0, a.collarLength);
        disk(q, a.sleeveRadius, 24);
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[4], GL_COMPILE);   // wrist lug; origin at the wrist centre
    glColor3fv(Grey40);
    glPushMatrix();
    {
        glRotated(-90, 1, 0, 0);   // local z along +y
        solidHalfRound(sq, a.wristLugWidth, w, f, 12, 1);
        glTranslated(0, 0, -f);
        disk(q, w, 4);   // square cap facing the lug
        glTranslated(0, 0, -f);
        cylinder(q, w, f, 4, 2);   // square seat, corners at wristRadius
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[5], GL_COMPILE);   // hand; origin at the wrist centre
    glColor3fv(Yellow);
    glPushMatrix();
    {
        glRotated(90, 1, 0, 0);   // the half-round's z along -y
        glTranslated(a.halfHand - f / 2, 0, 0);
        solidHalfRound(sq, f, w, f, 12, 0);   // wrist fork, outer faces at +-halfHand
        glTranslated(-(a.handWidth - f), 0, 0);
        solidHalfRound(sq, f, w, f, 12, 0);
        glTranslated(a.halfHand - f / 2, 0, -(f + 2 * w));
        solidBox(sq, a.handWidth, 2 * w, 2 * w, 5);   // closed at its far end
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[6], GL_COMPILE);   // flange and palm; origin at the wrist centre
    glPushMatrix();
    {
        glColor3fv(Grey40);
        glRotated(-90, 1, 0, 0);   // local z along +y
        glTranslated(0, 0, 2 * w + f);
        cylinder(q, w, 2 * w, 24, 2);
        glTranslated(0, 0, 2 * w);
        disk(q, w, 24);
        glColor3fv(Grey70);
        solidBox(sq, a.halfHand, w, w, 6);
    }
    glPopMatrix();
    glEndList();

    glNewList(lists[7], GL_COMPILE);   // finger; origin at the wrist centre, shifted along x
    glColor3fv(Grey70);
    glPushMatrix();
    {
        glRotated(-90, 1, 0, 0);
        glTranslated(0, 0, 5 * w + f);
        solidBox(sq, w, w, a.fingerLength, -5);   // closed at its tip
    }
    glPopMatrix();
    glEndList();

    // 6. The lists keep their geometry; the quadrics are no longer needed.
    gluDeleteQuadric(q);
    solidDelete(sq);
}
