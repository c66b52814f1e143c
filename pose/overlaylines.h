// SPDX-License-Identifier: MIT
// pose/overlaylines.h -- what the viewer shows in one frame, without GL: the overlay's lines and
// the tool pose as numbers.
#ifndef POSE_OVERLAYLINES_H
#define POSE_OVERLAYLINES_H

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

// The overlay's lines of the frame the viewer draws for v; the frame carries toolAngles over.
// Returns 1, or 0 for a frame the viewer cannot draw, for it ends there (an arm longer than NQMAX:
// NQMAX_MESSAGE and a line end); the lines are then empty and toolAngles is left alone.
int overlayOf(OverlayText *text, Viewer *v);

// The tool pose the overlay's first line shows, as numbers: the position, and Cap, Ass, Rol in
// degrees from the angles the last overlay left in v (they carry over from frame to frame). For
// an arm overlayOf cannot draw, the position is the base origin.
struct ToolPose {
    double x, y, z, cap, ass, rol;
};
ToolPose toolPose(const Viewer *v);

#endif
