// SPDX-License-Identifier: MIT
// bench/startup/lit_glut.cpp -- what any freeglut program pays to show a frame of the viewer's
// kind, written with nothing but GL, GLU and GLUT: the same window and a one-entry context menu on
// the right button; an arm-like chain of eight display lists of GLU cylinders and disks (about as
// many triangles as the viewer's arm, colour set inside the lists, one list per member, one list
// called twice) in colour-material lighting with one positional light, depth test and back-face
// culling, in the viewer's perspective view; then four lines of black 8x13 bitmap text in a
// pixel-unit 2D pass, and the swap. None of the viewer's own code (solids, lists, kinematics,
// overlay text) is in it.
#include "firstframe.h"

#include <GL/glu.h>

static GLuint first;
static const float grey40[3] = {0.4f, 0.4f, 0.4f}, grey70[3] = {0.7f, 0.7f, 0.7f};
static const float yellow[3] = {1, 1, 0}, orange[3] = {0.7f, 0.24f, 0};

// Eight lists, each drawn in the frame of its joint, local z up; about 1100 triangles in all.
static void buildArm()
{
    GLUquadric *q = gluNewQuadric();
    first = glGenLists(8);

    glNewList(first, GL_COMPILE);   // a square plate and a column
    glPushMatrix();
    glColor3fv(grey40);
    glRotated(45, 0, 0, 1);
    gluCylinder(q, 1.06, 1.06, 0.25, 4, 1);
    glTranslated(0, 0, 0.25);
    gluDisk(q, 0, 1.06, 4, 1);
    glColor3fv(grey70);
    gluCylinder(q, 0.25, 0.25, 0.885, 24, 2);
    glPopMatrix();
    glEndList();

    glNewList(first + 1, GL_COMPILE);   // a drum and two cheeks across the shoulder axis
    glColor3fv(yellow);
    glPushMatrix();
    glTranslated(0, 0, -0.365);
    gluCylinder(q, 0.263, 0.263, 0.1, 24, 2);
    glTranslated(0, 0, 0.1);
    gluDisk(q, 0, 0.263, 24, 1);
    glTranslated(0, 0, 0.265);
    glRotated(90, 0, 1, 0);
    for (int side = -1; side <= 1; side += 2) {
        glPushMatrix();
        glTranslated(0, 0, side * 0.15 - 0.025);
        gluCylinder(q, 0.177, 0.177, 0.05, 24, 1);
        gluQuadricOrientation(q, GLU_INSIDE);
        gluDisk(q, 0, 0.177, 24, 1);
        gluQuadricOrientation(q, GLU_OUTSIDE);
        glTranslated(0, 0, 0.05);
        gluDisk(q, 0, 0.177, 24, 1);
        glPopMatrix();
    }
    glPopMatrix();
    glEndList();

    glNewList(first + 2, GL_COMPILE);   // upper arm along y
    glColor3fv(yellow);
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    gluCylinder(q, 0.12, 0.12, 1, 24, 2);
    glTranslated(0, 0, 1);
    gluDisk(q, 0, 0.12, 24, 1);
    glPopMatrix();
    glEndList();

    glNewList(first + 3, GL_COMPILE);   // forearm, octagonal collar and sleeve
    glColor3fv(yellow);
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    gluCylinder(q, 0.09, 0.09, 0.7, 24, 2);
    glTranslated(0, 0, 0.7);
    glColor3fv(orange);
    gluQuadricOrientation(q, GLU_INSIDE);
    gluDisk(q, 0, 0.191, 8, 1);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluCylinder(q, 0.191, 0.191, 0.1, 8, 2);
    glTranslated(0, 0, 0.1);
    gluDisk(q, 0, 0.191, 8, 1);
    gluCylinder(q, 0.153, 0.153, 0.1, 24, 2);
    glTranslated(0, 0, 0.1);
    gluDisk(q, 0, 0.153, 24, 1);
    glPopMatrix();
    glEndList();

    glNewList(first + 4, GL_COMPILE);   // wrist
    glColor3fv(grey40);
    glPushMatrix();
    glRotated(90, 0, 1, 0);
    glTranslated(0, 0, -0.04);
    gluCylinder(q, 0.06, 0.06, 0.08, 12, 1);
    glTranslated(0, 0, 0.08);
    gluDisk(q, 0, 0.06, 12, 1);
    glPopMatrix();
    glEndList();

    glNewList(first + 5, GL_COMPILE);   // hand
    glColor3fv(yellow);
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    glTranslated(0, 0, 0.04);
    gluCylinder(q, 0.141, 0.141, 0.12, 24, 2);
    glTranslated(0, 0, 0.12);
    gluDisk(q, 0, 0.141, 24, 1);
    glPopMatrix();
    glEndList();

    glNewList(first + 6, GL_COMPILE);   // flange and palm
    glPushMatrix();
    glColor3fv(grey40);
    glRotated(-90, 1, 0, 0);
    glTranslated(0, 0, 0.16);
    gluCylinder(q, 0.06, 0.06, 0.12, 24, 2);
    glTranslated(0, 0, 0.12);
    gluDisk(q, 0, 0.06, 24, 1);
    glColor3fv(grey70);
    glRotated(45, 0, 0, 1);
    gluCylinder(q, 0.1, 0.1, 0.06, 4, 1);
    glTranslated(0, 0, 0.06);
    gluDisk(q, 0, 0.1, 4, 1);
    glPopMatrix();
    glEndList();

    glNewList(first + 7, GL_COMPILE);   // finger
    glColor3fv(grey70);
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    glTranslated(0, 0, 0.34);
    glRotated(45, 0, 0, 1);
    gluCylinder(q, 0.042, 0.042, 0.106, 4, 1);
    glTranslated(0, 0, 0.106);
    gluDisk(q, 0, 0.042, 4, 1);
    glPopMatrix();
    glEndList();

    gluDeleteQuadric(q);
}

static void menu(int) {}

static void text(int x, int y, const char *s)
{
    glRasterPos2i(x, y);
    while (*s) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, (unsigned char)*s++);
}

static void display()
{
    static const float grey50[4] = {0.5f, 0.5f, 0.5f, 1}, black[4] = {0, 0, 0, 1};
    static const float light[4] = {7.5f, 12.99f, 0, 1};
    benchMark("first_display");
    glViewport(0, 0, 720, 576);
    glClearColor(0.85f, 0.95f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(22.5, 720.0 / 576, 0.01, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -10);
    glRotated(-23, -1, 0, 0);
    glRotated(-55, 0, 1, 0);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey50);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey50);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glRotated(-90, 1, 0, 0);
    glRotated(-90, 0, 0, 1);
    glTranslated(0, 0, -1);
    glCallList(first);
    glTranslated(0, 0, 1.5);
    glCallList(first + 1);
    glRotated(60, 1, 0, 0);
    glCallList(first + 2);
    glTranslated(0, 1, 0);
    glRotated(-120, 1, 0, 0);
    glCallList(first + 3);
    glTranslated(0, 1, 0);
    glCallList(first + 4);
    glRotated(60, 1, 0, 0);
    glCallList(first + 5);
    glCallList(first + 6);
    glTranslated(-0.04, 0, 0);
    glCallList(first + 7);
    glTranslated(0.08, 0, 0);
    glCallList(first + 7);
    benchMark("scene");

    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 720, 0, 576, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3d(0, 0, 0);
    const char *line = "x = 0.000  y = 0.000  z = 0.000   a = 0.0  b = 0.0  c = 0.0  dq = 10.0";
    text(0, 561, line);
    text(0, 546, line);
    text(0, 18, line);
    text(0, 3, line);
    benchMark("overlay");
    glutSwapBuffers();
    benchAfterSwap();
}

int main(int argc, char **argv)
{
    benchMark("main");
    glutInit(&argc, argv);
    benchMark("glutInit");
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(720, 576);
    glutCreateWindow("KVO_Visu ZB47");
    benchMark("window");
    glutDisplayFunc(display);
    glutCreateMenu(menu);
    glutAddMenuEntry("menu", 1);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    benchMark("menu");

    glEnable(GL_CULL_FACE);
    buildArm();
    benchMark("lists");
    glutMainLoop();
    return 0;
}
