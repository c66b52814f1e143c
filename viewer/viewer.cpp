// SPDX-License-Identifier: MIT
#include "viewer/viewer.h"

#include "numeric/geom3.h"

#include <math.h>

// Holds the viewer's start values and the functions that fill and read a Viewer. viewerSetUp
// builds the robot and its lengths, viewerUpdateLight turns the light's angles into a position,
// and viewerScene and viewerOverlay fill the records for the drawing passes. The initialiser goes
// by position, so its entries must keep the order of Viewer's fields.
const Viewer viewerStart = {
    /* robot */ {0, nullptr, nullptr, nullptr},
    /* axe */ {0, 60, -120, 0, 60, 0, 40},
    /* selAxe */ 0,
    /* angStep */ 0.5,
    /* linStep */ 0.025,
    /* dQl */ 10.0,
    /* oki */ 0,
    /* perspective */ 1,
    /* fovy */ 22.5,
    /* AziCam, SitCam, DistCam */ 55.0,
    23.0,
    10.0,
    /* savedAziCam, savedSitCam */ 0.0,
    0.0,
    /* AziSol, SitSol, DistSol */ 90.0,
    60.0,
    15.0,
    /* lightPos */ {0, 0, 0, 1.0f},
    /* winW, winH */ 720,
    576,
    /* helpW, helpH */ 420,
    335,
    /* helpWin, helpOpen */ 0,
    0,
    /* toolFrame */ {},
    /* toolAngles */ {0, 0, 0},
    /* baseHeight, linkLength */ 0,
    0,
    /* listFirst, listCount, lists */ 0,
    0,
    {},
};

Viewer viewer = viewerStart;

void viewerSetUp(Viewer *v)
{
    // Comes first: the two lengths below are read from the robot's arrays, which are null in the
    // start record.
    buildRobot(&v->robot);
    v->baseHeight = vecNorm(&v->robot.axisOrigin[0]);
    v->linkLength = vecNorm(&v->robot.axisOrigin[2]);
    v->toolFrame.p = Vec3{0, 0.371, 0};
    matIdentity(&v->toolFrame.R);
}

// Azimuth 0 lies along +z and 90 along +x. The start values 90, 60 and 15 give r = 7.5 and a light
// near (7.5, 12.99, 0).
void viewerUpdateLight(Viewer *v)
{
    double a = v->AziSol * DEG_TO_RAD, s = v->SitSol * DEG_TO_RAD, r = v->DistSol * cos(s);
    v->lightPos[0] = (float)(r * sin(a));
    v->lightPos[1] = (float)(v->DistSol * sin(s));
    v->lightPos[2] = (float)(r * cos(a));
}

const Viewer &viewerStartRecord()
{
    static const Viewer v = [] {
        Viewer s = viewerStart;
        viewerSetUp(&s);
        viewerUpdateLight(&s);
        return s;
    }();
    return v;
}

void updateLight()
{
    viewerUpdateLight(&viewer);
}

// Numbers are copied, while lightPos, axe and lists point into v, so later changes to v show
// through those three alone.
SceneView *viewerScene(SceneView *dst, const Viewer *v)
{
    dst->winW = v->winW;
    dst->winH = v->winH;
    dst->perspective = v->perspective;
    dst->fovy = v->fovy;
    dst->AziCam = v->AziCam;
    dst->SitCam = v->SitCam;
    dst->DistCam = v->DistCam;
    dst->lightPos = v->lightPos;
    dst->axe = v->axe;
    dst->linkLength = v->linkLength;
    dst->baseHeight = v->baseHeight;
    dst->lists = v->lists;
    return dst;
}

OverlayView *viewerOverlay(OverlayView *dst, const Viewer *v)
{
    dst->robot = &v->robot;
    dst->axe = v->axe;
    dst->toolFrame = &v->toolFrame;
    dst->dQl = v->dQl;
    dst->oki = v->oki;
    dst->AziCam = v->AziCam;
    dst->SitCam = v->SitCam;
    dst->DistCam = v->DistCam;
    dst->AziSol = v->AziSol;
    dst->SitSol = v->SitSol;
    dst->DistSol = v->DistSol;
    dst->winW = v->winW;
    dst->winH = v->winH;
    return dst;
}
