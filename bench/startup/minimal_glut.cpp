// bench/startup/minimal_glut.cpp -- the least a freeglut program does to show one frame in the
// viewer's window: the same display mode, size and title, one cleared frame, one swap.
#include "firstframe.h"

static void display()
{
    glClearColor(0.85f, 0.95f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    benchAfterSwap();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(720, 576);
    glutCreateWindow("KVO_Visu ZB47");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
