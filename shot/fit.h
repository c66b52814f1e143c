// SPDX-License-Identifier: MIT
// shot/fit.h -- the camera distance at which the whole arm and gripper are in the main window,
// clear of its border and of the status lines: kvo_shot's --fit. Worked out from boxes that hold
// each member's solids (the sizes the display lists are built from, viewer/armdims.h) carried
// down the scene's chain of joint transforms and projected as the scene projects them. No GL.
#ifndef SHOT_FIT_H
#define SHOT_FIT_H

#include "viewer/viewer.h"

// Pixels kept clear between the arm and the window's border or a drawn line of text.
enum { FIT_MARGIN = 2 };

// The smallest DistCam, a multiple of linStep, at which v's arm (its joint values, its camera's
// angles and projection, its window's size) lies inside the window, FIT_MARGIN pixels clear of
// the border and of the rows of the status lines drawn (lines: drawOverlayLines' bits; each
// drawn line keeps the window's full width clear). The orthographic box of the preset views
// grows with DistCam, so the same distance fits them. 0 when the window is too low for the lines.
double fitDistance(const Viewer *v, unsigned lines);

#endif
