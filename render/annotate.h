// SPDX-License-Identifier: MIT
// render/annotate.h -- the drawings over the arm that viewer/annotations.h describes, for the
// pictures of kvo_shot and the page. Drawn after drawScene and before the status lines, in GL 1.1
// immediate mode from fixed tables: no display list, no quadric, nothing from the heap.
#ifndef RENDER_ANNOTATE_H
#define RENDER_ANNOTATE_H

#include "viewer/annotations.h"
#include "viewer/sceneview.h"

// The length of the frames' axes at the camera's distance: about an eighth of the picture's height
// at either projection (both see about 0.4 DistCam across).
double annotateAxisLength(const SceneView *view);

// What a->options asks for, seen as drawScene's camera sees the scene: the ellipsoid first, lit
// and semi-transparent, hidden where the arm is in front of it; then over everything the lines,
// arrows and frames, one over the other in the order drawn. With nothing asked for no GL call is
// made. Leaves blending off, the depth mask, the depth test and lighting on, GL_MODELVIEW current.
void drawAnnotations(const SceneView *view, const Annotations *a);

#endif
