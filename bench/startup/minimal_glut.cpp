// SPDX-License-Identifier: MIT
// bench/startup/minimal_glut.cpp -- the least a freeglut program does to show one frame in the
// viewer's window: the same display mode, size and title, one cleared frame, one swap. Built with
// KVO_BENCH_MENU it also makes the viewer's one-entry context menu, to show what that costs alone.
#include "firstframe.h"

#ifdef KVO_BENCH_MENU
static void menu(int) {}
#endif

static void display()
{
    benchMark("first_display");
    glClearColor(0.85f, 0.95f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
#ifdef KVO_BENCH_MENU
    glutCreateMenu(menu);
    glutAddMenuEntry("menu", 1);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    benchMark("menu");
#endif
    glutMainLoop();
    return 0;
}
