// SPDX-License-Identifier: MIT
// bench/startup/stages.cpp -- the viewer's start-up, step for step as app/main.cpp takes it, with a
// stage mark (glFinish, then the time) after each step and after each pass of the first frame.
// The marks cost a few glFinish calls, so this build is for the breakdown, not for the total.
#include "app/callbacks.h"
#include "app/help.h"
#include "app/keys.h"
#include "app/viewer.h"
#include "render/lists.h"
#include "render/overlay.h"
#include "render/scene.h"

#include "firstframe.h"

static void displayStages()
{
    benchMark("first_display");
    SceneView scene;
    OverlayView overlay;
    drawScene(viewerScene(&scene, &viewer));
    benchMark("scene");
    drawOverlay(viewerOverlay(&overlay, &viewer), &viewer.toolAngles);
    benchMark("overlay");
    glutSwapBuffers();
    benchAfterSwap();
}

int main(int argc, char **argv)
{
    benchMark("main");
    viewerSetUp(&viewer);
    glutInit(&argc, argv);
    benchMark("glutInit");
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(viewer.winW, viewer.winH);
    glutCreateWindow("KVO_Visu ZB47");
    benchMark("window");
    glutDisplayFunc(displayStages);
    glutKeyboardFunc(keyboardMain);
    glutSpecialFunc(specialMain);
    glutReshapeFunc(reshapeMain);
    glutCreateMenu(menuMain);
    glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    benchMark("menu");
    buildLists(viewer.linkLength, viewer.baseHeight, &viewer.listFirst, &viewer.listCount,
               viewer.lists);
    benchMark("lists");
    updateLight();
    glutMainLoop();
    return 0;
}
