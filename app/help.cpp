// SPDX-License-Identifier: MIT
#include "app/help.h"

#include "viewer/viewer.h"
#include "render/helpview.h"

#include <GL/glut.h>

void menuMain(int value)
{
    if (value == HELP_MENU_ENTRY && !viewer.helpOpen) {
        glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
        glutInitWindowSize(viewer.helpW, viewer.helpH);
        viewer.helpWin = glutCreateWindow("Aide Robot");   // now the current window
        helpSetUp();
        glutDisplayFunc(displayHelp);
        glutReshapeFunc(reshapeHelp);
        viewer.helpOpen = 1;
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Fermer Aide", HELP_MENU_ENTRY);
    } else if (value == HELP_MENU_ENTRY) {
        glutDestroyWindow(viewer.helpWin);
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Aide Visu", HELP_MENU_ENTRY);
        viewer.helpOpen = 0;
    }
    glutPostRedisplay();
}

void displayHelp()
{
    drawHelp(viewer.helpW, viewer.helpH);
}

void reshapeHelp(int w, int h)
{
    viewer.helpW = w;
    viewer.helpH = h;
}
