// app/main.cpp -- start-up: the viewer state, the main window, its callbacks and menu, the
// display lists and the light, then the GLUT main loop. Closing a window through the window
// system ends the process with status 0 (freeglut's default action, left as it is).
#include "app/callbacks.h"
#include "app/help.h"
#include "app/keys.h"
#include "app/viewer.h"
#include "render/lists.h"

#include <GL/glut.h>

#ifdef KVO_BENCH_FRAMES
// Start-up benchmark builds only: report the first swap (and a frame rate), then end.
#include "bench/startup/firstframe.h"
static void displayBench()
{
    displayMain();
    benchAfterSwap();
}
#define displayMain displayBench
#endif

int main(int argc, char **argv)
{
    viewerSetUp(&viewer);    // robot, drawing dimensions, tool frame
    glutInit(&argc, argv);   // the command line belongs to GLUT alone
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(viewer.winW, viewer.winH);
    glutCreateWindow("KVO_Visu ZB47");   // stays the current window below
    glutDisplayFunc(displayMain);
    glutKeyboardFunc(keyboardMain);
    glutSpecialFunc(specialMain);
    glutReshapeFunc(reshapeMain);
    glutCreateMenu(menuMain);
    glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    // The lists belong to the main window's context, which exists from here on.
    buildLists(viewer.linkLength, viewer.baseHeight, &viewer.listFirst, &viewer.listCount,
               viewer.lists);
    updateLight();   // lightPos must be valid before the first frame
    glutMainLoop();
    glDeleteLists(viewer.listFirst, viewer.listCount);
    return 0;
}
