// SPDX-License-Identifier: MIT
#include "app/help.h"

#include "viewer/viewer.h"
#include "render/helpview.h"

#include "platform/platform.h"

// One menu entry toggles the help window, with helpOpen deciding between creating and destroying
// it. reshapeHelp records each new size, so reopening the window starts from the last one.
void menuMain(int value)
{
    if (value == HELP_MENU_ENTRY && !viewer.windows.helpOpen) {
        glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
        glutInitWindowSize(viewer.windows.helpW, viewer.windows.helpH);
        viewer.windows.helpWin = glutCreateWindow("Aide Robot");   // now the current window
        helpSetUp();
        // GLUT registers these on the current window, so they must come after glutCreateWindow;
        // the main window keeps its own.
        glutDisplayFunc(displayHelp);
        glutReshapeFunc(reshapeHelp);
        viewer.windows.helpOpen = 1;
        // Inside a menu callback the current menu is the one chosen from, so no glutSetMenu is
        // needed.
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Fermer Aide", HELP_MENU_ENTRY);
    } else if (value == HELP_MENU_ENTRY) {
        glutDestroyWindow(viewer.windows.helpWin);
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Aide Visu", HELP_MENU_ENTRY);
        viewer.windows.helpOpen = 0;
    }
    glutPostRedisplay();
}

void displayHelp()
{
    drawHelp(viewer.windows.helpW, viewer.windows.helpH);
}

void reshapeHelp(int w, int h)
{
    viewer.windows.helpW = w;
    viewer.windows.helpH = h;
}
