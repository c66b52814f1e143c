// SPDX-License-Identifier: MIT
#include "app/callbacks.h"

#include "viewer/keys.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "render/overlay.h"
#include "render/scene.h"

#include "platform/platform.h"
#include <stdio.h>
#include <stdlib.h>

// GLUT events for the main window act on the shared viewer: a key changes its state and requests a
// redraw, and the next display pass builds the scene and overlay views from that state. An overlay
// with no lines for the arm, or a solver limit after a key, ends the process with status 1. The
// assertion matters because specialMain hands GLUT's codes on untranslated.
static_assert(SPECIAL_LEFT == GLUT_KEY_LEFT && SPECIAL_UP == GLUT_KEY_UP &&
                  SPECIAL_RIGHT == GLUT_KEY_RIGHT && SPECIAL_DOWN == GLUT_KEY_DOWN &&
                  SPECIAL_PAGE_UP == GLUT_KEY_PAGE_UP && SPECIAL_PAGE_DOWN == GLUT_KEY_PAGE_DOWN &&
                  SPECIAL_HOME == GLUT_KEY_HOME && SPECIAL_END == GLUT_KEY_END &&
                  SPECIAL_INSERT == GLUT_KEY_INSERT,
              "the key rules use GLUT's special-key codes");

void reshapeMain(int w, int h)
{
    viewer.windows.winW = w;
    viewer.windows.winH = h;
}

int drawFrame(void (*passDone)(const char *pass))
{
    // Minimised: no frame until the window has a height again.
    if (viewer.windows.winH == 0) return 1;
    SceneView scene;
    OverlayView overlay;
    drawScene(viewerScene(&scene, &viewer));
    if (passDone) passDone("scene");
    // Returning before the swap keeps the half-drawn frame in the back buffer, off the screen.
    if (!drawOverlay(viewerOverlay(&overlay, &viewer), &viewer.model.toolAngles)) return 0;
    if (passDone) passDone("overlay");
    glutSwapBuffers();
    return 1;
}

void endWithoutFrame()
{
    printf("%s\n", NQMAX_MESSAGE);
    exit(1);
}

void endAtLimit(int oki)
{
    if (!kinLimit(oki)) return;
    fputs(kinResultText(oki), stdout);
    exit(1);
}

void displayMain()
{
    if (!drawFrame(nullptr)) endWithoutFrame();
}

void keyboardMain(unsigned char key, int x, int y)
{
    (void)x, (void)y;
    if (viewerKey(&viewer, key)) exit(0);
    // Must follow viewerKey, which stores a Cartesian key's result in oki; at a limit the process
    // ends before a redisplay is requested.
    endAtLimit(viewer.model.oki);
    glutPostRedisplay();
}

void specialMain(int key, int x, int y)
{
    (void)x, (void)y;
    viewerSpecial(&viewer, key);
    glutPostRedisplay();
}
