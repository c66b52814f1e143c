// SPDX-License-Identifier: MIT
// render/extras.h -- what a picture may show beyond the viewer's frame, each asked for by an
// option: the arm in other poses, paler, behind it (ghosts), and the tool point's path (a trace).
// Drawn in the display-free build alone (kvo_shot and the Python module's pictures).
#ifndef RENDER_EXTRAS_H
#define RENDER_EXTRAS_H

#include "viewer/sceneview.h"

// drawScene, with the arm first drawn in each of the count poses of ghosts (rows of AXE_COUNT
// values as SceneView::axe holds them, degrees), those pixels then mixed half and half with the
// background colour (the background itself left as it is), and view's own arm drawn whole over
// them.
void drawSceneGhosts(const SceneView *view, const double *ghosts, long count);

// A line through count points (x, y, z in the robot's base frame) over the scene, in
// TRACE_COLOUR, width pixels wide (TRACE_WIDTH at the window's own size) and never hidden by the
// arm. After drawScene, before the overlay; nothing for fewer than two points.
enum { TRACE_WIDTH = 2 };
extern const float TRACE_COLOUR[3];
void drawTrace(const SceneView *view, const double *points, long count, float width);

#endif
