// SPDX-License-Identifier: MIT
#include "pose/overlaylines.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "numeric/geom3.h"

// Lays out a frame's overlay text and gives the tool pose as numbers, both from viewerOverlay's
// view; toolPose takes its angles from v->model.toolAngles, so overlayOf must run on v first for
// them to match.
int overlayOf(OverlayText *text, Viewer *v)
{
    OverlayView view;
    return overlayLines(text, viewerOverlay(&view, v), &v->model.toolAngles) != nullptr;
}

ToolPose toolPose(const Viewer *v)
{
    OverlayView view;
    Frame tool = {};
    overlayTool(&tool, viewerOverlay(&view, v));
    return ToolPose{tool.p.x,
                    tool.p.y,
                    tool.p.z,
                    v->model.toolAngles.x * RAD_TO_DEG,
                    v->model.toolAngles.y * RAD_TO_DEG,
                    v->model.toolAngles.z * RAD_TO_DEG};
}
