// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "app/callbacks.h"
#include "app/help.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"
#include "kinematics/robotdesc.h"
#include "render/lists.h"

#include "platform/platform.h"
#include <stdio.h>
#include <stdlib.h>

int openMainWindow(int *argc, char **argv, void (*display)(), void (*stepDone)(const char *step))
{
    // Robot, drawing dimensions, tool frame. Without the robot there is nothing to show: say so,
    // then stop, before any window.
    const int robot = viewerSetUp(&viewer);
    if (robot != ROBOT_BUILT) {
        fputs(robotText(robot), stdout);
        exit(1);
    }
    glutInit(argc, argv);   // the command line belongs to GLUT alone
    if (stepDone) stepDone("glutInit");
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(viewer.windows.winW, viewer.windows.winH);
    int win = glutCreateWindow("KVO_Visu ZB47");   // stays the current window below
    setMainWindowClass();
    if (stepDone) stepDone("window");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboardMain);
    glutSpecialFunc(specialMain);
    glutReshapeFunc(reshapeMain);
    glutCreateMenu(menuMain);
    glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    if (stepDone) stepDone("menu");
    // The lists belong to the main window's context, which exists from here on. Start-up has no
    // way round a missing resource: say which, then stop.
    const int lists = buildLists(viewer.model.linkLength, viewer.model.baseHeight,
                                 &viewer.gl.listFirst, &viewer.gl.listCount, viewer.gl.lists);
    if (lists != LISTS_BUILT) {
        fputs(listsText(lists), stdout);
        exit(1);
    }
    if (stepDone) stepDone("lists");
    updateLight();   // lightPos must be valid before the first frame
    return win;
}
