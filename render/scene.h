// SPDX-License-Identifier: MIT
// render/scene.h -- the lit, depth-tested arm seen from the camera.
#ifndef RENDER_SCENE_H
#define RENDER_SCENE_H

#include "viewer/sceneview.h"

// Viewport, clear, projection, camera, light and the nine-step chain of the arm. Leaves depth
// test, lighting, light 0 and colour material on and GL_MODELVIEW current. Does not swap.
void drawScene(const SceneView *view);

// The modelview matrix of the robot's base frame (the scene frame lowered by linkLength) as
// drawScene sees it, loaded; GL_MODELVIEW current. The projection is drawScene's, left as it is.
void loadBaseFrame(const SceneView *view);

#endif
