// SPDX-License-Identifier: MIT
// viewer/sceneview.h -- what the scene pass reads (render/scene.h draws it). No GL: the viewer
// state holds a SceneView's fields and the list ids, and builds and tests without a display.
#ifndef VIEWER_SCENEVIEW_H
#define VIEWER_SCENEVIEW_H

enum { ROBOT_LIST_COUNT = 8 };   // the arm's display lists, one per member (render/lists.h)

// Angles in degrees, lengths in the robot description's units.
struct SceneView {
    int winW, winH;    // pixels
    int perspective;   // 1 perspective, 0 orthographic
    double fovy;       // degrees
    double AziCam, SitCam, DistCam;
    const float *lightPos;   // 4 floats, in the frame right after the camera transform (y up)
    const double *axe;       // 7 joint values, degrees; axe[6] the gripper opening
    double linkLength, baseHeight;
    const unsigned *lists;   // the ROBOT_LIST_COUNT ids from buildLists
    // RGBA the window is cleared to; null: the viewer's pale cyan. Only pictures made outside the
    // viewer (kvo_shot's --background) set it.
    const float *background = nullptr;
};

#endif
