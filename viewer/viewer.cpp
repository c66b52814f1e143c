// SPDX-License-Identifier: MIT
#include "viewer/viewer.h"

#include "numeric/geom3.h"

#include <math.h>

// constexpr: both records are constant-initialised, so that no constructor of another file
// can see them before their start values.
constexpr Viewer viewerStart{};
Viewer viewer = viewerStart;

int viewerSetUp(Viewer *v)
{
    ViewerModel &m = v->model;
    const int built = buildRobot(&m.robot);
    // Leave before the axis origins are read: the lengths below depend on a robot that was built.
    if (built != ROBOT_BUILT) return built;
    m.baseHeight = vecNorm(&m.robot.axisOrigin[0]);
    m.linkLength = vecNorm(&m.robot.axisOrigin[2]);
    m.toolFrame.p = Vec3{0, 0.371, 0};
    // The frame starts zeroed, and a zero matrix is no rotation, so the identity has to be written
    // explicitly.
    matIdentity(&m.toolFrame.R);
    return ROBOT_BUILT;
}

void viewerUpdateLight(Viewer *v)
{
    ViewerLight &l = v->light;
    // r is the distance projected onto the horizontal plane. With the start values 90, 60 and 15
    // it is 15 * cos(60) = 7.5, which places the light at about x 7.5, y 12.99, z 0.
    double a = l.AziSol * DEG_TO_RAD, s = l.SitSol * DEG_TO_RAD, r = l.DistSol * cos(s);
    l.lightPos[0] = (float)(r * sin(a));
    l.lightPos[1] = (float)(l.DistSol * sin(s));
    l.lightPos[2] = (float)(r * cos(a));
}

const Viewer &viewerStartRecord(int *result)
{
    // Static and declared before v, because v's initialiser stores the result in it. That
    // initialiser runs once, so later calls can only learn the result from here.
    static int built = ROBOT_BUILT;
    static const Viewer v = [] {
        Viewer s = viewerStart;
        built = viewerSetUp(&s);
        viewerUpdateLight(&s);
        return s;
    }();
    if (result) *result = built;
    return v;
}

void updateLight()
{
    viewerUpdateLight(&viewer);
}

// Leaves dst->background untouched, so a fresh SceneView keeps its null default and a caller's own
// colour survives a refill.
SceneView *viewerScene(SceneView *dst, const Viewer *v)
{
    dst->winW = v->windows.winW;
    dst->winH = v->windows.winH;
    dst->perspective = v->camera.perspective;
    dst->fovy = v->camera.fovy;
    dst->AziCam = v->camera.AziCam;
    dst->SitCam = v->camera.SitCam;
    dst->DistCam = v->camera.DistCam;
    dst->lightPos = v->light.lightPos;
    dst->axe = v->model.axe;
    dst->linkLength = v->model.linkLength;
    dst->baseHeight = v->model.baseHeight;
    dst->lists = v->gl.lists;
    return dst;
}

OverlayView *viewerOverlay(OverlayView *dst, const Viewer *v)
{
    dst->robot = &v->model.robot;
    dst->axe = v->model.axe;
    dst->toolFrame = &v->model.toolFrame;
    dst->dQl = v->model.dQl;
    dst->oki = v->model.oki;
    dst->AziCam = v->camera.AziCam;
    dst->SitCam = v->camera.SitCam;
    dst->DistCam = v->camera.DistCam;
    dst->AziSol = v->light.AziSol;
    dst->SitSol = v->light.SitSol;
    dst->DistSol = v->light.DistSol;
    dst->winW = v->windows.winW;
    dst->winH = v->windows.winH;
    return dst;
}
