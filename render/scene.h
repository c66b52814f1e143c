// SPDX-License-Identifier: MIT
// render/scene.h -- the lit, depth-tested arm seen from the camera. The header includes no GL:
// the GL-free viewer state holds a SceneView's fields and the list ids.
#ifndef RENDER_SCENE_H
#define RENDER_SCENE_H

enum { ROBOT_LIST_COUNT = 8 };   // the arm's display lists, one per member (render/lists.h)

// What the scene pass reads; angles in degrees, lengths in the robot description's units.
struct SceneView {
    int winW, winH;    // pixels
    int perspective;   // 1 perspective, 0 orthographic
    double fovy;       // degrees
    double AziCam, SitCam, DistCam;
    const float *lightPos;   // 4 floats, in the frame right after the camera transform (y up)
    const double *axe;       // 7 joint values, degrees; axe[6] the gripper opening
    double linkLength, baseHeight;
    const unsigned *lists;   // the ROBOT_LIST_COUNT ids from buildLists
};

// Viewport, clear, projection, camera, light and the nine-step chain of the arm. Leaves depth
// test, lighting, light 0 and colour material on and GL_MODELVIEW current. Does not swap.
void drawScene(const SceneView *view);

#endif
