// SPDX-License-Identifier: MIT
#include "render/scene.h"

#include "viewer/armdims.h"

#include "platform/platform.h"
#include <math.h>

static const float Grey50[4] = {0.5f, 0.5f, 0.5f, 1.0f};
static const float Black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The camera: back by DistCam, up by SitCam, round by AziCam; y is up in the frame it leaves.
static void lookFromCamera(const SceneView *view)
{
    glTranslated(0, 0, -view->DistCam);
    glRotated(-view->SitCam, -1, 0, 0);
    glRotated(-view->AziCam, 0, 1, 0);
}

// From the camera's frame (y up) to the scene frame: z up, x towards the viewer when
// AziCam = SitCam = 0.
static void turnToScene()
{
    glRotated(-90, 1, 0, 0);
    glRotated(-90, 0, 0, 1);
}

// Projection, then the camera: back by DistCam, up by SitCam, round by AziCam; y is up in the
// frame it leaves on the modelview stack.
static void placeCamera(const SceneView *view)
{
    const double D = view->DistCam;
    // The orthographic box ignores the window's aspect: a wide window stretches the picture.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view->perspective)
        gluPerspective(view->fovy, (double)view->winW / view->winH, 0.01, 2 * D);
    else
        glOrtho(-0.2 * D, 0.2 * D, -0.2 * D, 0.2 * D, 0, 2 * D);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookFromCamera(view);
}

// Handed over before the turn to z up: the light stays fixed in the scene, not on the camera.
static void placeLight(const float lightPos[4])
{
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Grey50);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 120);
    glLightfv(GL_LIGHT0, GL_AMBIENT, Black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, Grey50);
    glLightfv(GL_LIGHT0, GL_SPECULAR, Black);
}

// A joint angle for glRotated, in degrees. GL turns it in single precision, which from about 1e8
// degrees is whole degrees off (and from 3.4e38 infinite: no arm at all), so beyond one turn it is
// reduced in double first (fmod is exact); within one turn it goes as it is.
static double oneTurn(double deg)
{
    return fabs(deg) <= 360 ? deg : fmod(deg, 360);
}

// The arm, joint after joint; every list gives back the matrix it was called with, so the
// transforms accumulate down the chain. The base frame lies linkLength below the scene's.
static void drawArm(const SceneView *view)
{
    const double L = view->linkLength;
    const double *axe = view->axe;
    const unsigned *lists = view->lists;

    glTranslated(0, 0, -L);
    glCallList(lists[0]);
    glTranslated(0, 0, view->baseHeight);
    glRotated(oneTurn(axe[0]), 0, 0, 1);
    glCallList(lists[1]);
    glRotated(oneTurn(axe[1]), 1, 0, 0);
    glCallList(lists[2]);
    glTranslated(0, L, 0);
    glRotated(oneTurn(axe[2]), 1, 0, 0);
    glCallList(lists[3]);
    glTranslated(0, L, 0);
    glRotated(oneTurn(axe[3]), 0, 1, 0);
    glCallList(lists[4]);
    glRotated(oneTurn(axe[4]), 1, 0, 0);
    glCallList(lists[5]);
    glRotated(oneTurn(axe[5]), 0, 1, 0);
    glCallList(lists[6]);
    // The fingers sit at -+fingerOffset along the last joint's x.
    glTranslated(-fingerOffset(axe[6]), 0, 0);
    glCallList(lists[7]);
    glTranslated(2 * fingerOffset(axe[6]), 0, 0);
    glCallList(lists[7]);
}

void drawScene(const SceneView *view)
{
    glViewport(0, 0, view->winW, view->winH);
    if (view->background)
        glClearColor(view->background[0], view->background[1], view->background[2],
                     view->background[3]);
    else
        glClearColor(0.85f, 0.95f, 0.95f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    placeCamera(view);
    placeLight(view->lightPos);

    turnToScene();
    drawArm(view);
}

void loadBaseFrame(const SceneView *view)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookFromCamera(view);
    turnToScene();
    glTranslated(0, 0, -view->linkLength);
}
