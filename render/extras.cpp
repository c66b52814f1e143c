// SPDX-License-Identifier: MIT
#include "render/extras.h"

#include "render/scene.h"
#include "viewer/viewer.h"

#include "platform/platform.h"

const float TRACE_COLOUR[3] = {1.0f, 0.0f, 0.0f};   // a red none of the arm's colours comes near

// Every pixel an arm was drawn on (its depth below the cleared 1) halfway to the clear colour.
// The screen-wide quad lies at depth 1 exactly and passes only where something nearer was drawn,
// so the background keeps its own colour.
static void paleDrawnPixels()
{
    float background[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    glDepthRange(1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(background[0], background[1], background[2], 0.5f);
    glBegin(GL_QUADS);   // counter-clockwise: the face culling keeps it
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDepthRange(0, 1);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}

void drawSceneGhosts(const SceneView *view, const double *ghosts, long count)
{
    SceneView ghost = *view;
    ghost.axe = ghosts;
    drawScene(&ghost);   // the clear, and the first ghost
    for (long i = 1; i < count; ++i) {
        ghost.axe = ghosts + AXE_COUNT * i;
        sceneFrame(&ghost);
        drawArm(&ghost);
    }
    paleDrawnPixels();
    // The arm itself whole, in front of every ghost.
    glClear(GL_DEPTH_BUFFER_BIT);
    sceneFrame(view);
    drawArm(view);
}

void drawTrace(const SceneView *view, const double *points, long count, float width)
{
    if (count < 2) return;
    sceneFrame(view);
    glTranslated(0, 0, -view->linkLength);   // the base frame
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(width);
    glColor3fv(TRACE_COLOUR);
    glBegin(GL_LINE_STRIP);
    for (long i = 0; i < count; ++i) glVertex3dv(points + 3 * i);
    glEnd();
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
