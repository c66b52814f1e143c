// SPDX-License-Identifier: MIT
// overlaytext/overlaytext.h -- the four status lines of the viewer as text, with no GL: the tool
// pose from forward kinematics, dQl, oki, the joint values, the camera and light coordinates.
// The viewer draws them (render/overlay.h); other programs print them.
#ifndef OVERLAYTEXT_OVERLAYTEXT_H
#define OVERLAYTEXT_OVERLAYTEXT_H

#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

enum { OVERLAY_LINES = 4, OVERLAY_LINE_SIZE = 256 };

// What the overlay reads; angles in degrees, lengths in the robot description's units.
struct OverlayView {
    const Robot *robot;
    const double *axe;        // 7 values; the first robot->nq are joint angles
    const Frame *toolFrame;   // the tool in flange axes
    double dQl;
    int oki;
    double AziCam, SitCam, DistCam, AziSol, SitSol, DistSol;
    int winW, winH;
};

struct OverlayText {
    char line[OVERLAY_LINES][OVERLAY_LINE_SIZE];   // top line first, each cut safely at its size
};

// The tool frame in base coordinates that the first line shows: kinForward on the joint values,
// then the tool frame composed on the flange. Returns tool, or null with tool untouched for an arm
// longer than NQMAX (its storage is sized like the solver's): the viewer cannot draw that frame
// and ends, NQMAX_MESSAGE and a line end on standard output, status 1. The caller decides.
Frame *overlayTool(Frame *tool, const OverlayView *view);

// Formats the four lines (no GL). toolAngles (Cap, Ass, Rol, radians) is read and written: near
// the singular pose matToAngles carries part of it over from the previous frame. Returns text, or
// null where overlayTool does, with the four lines empty and toolAngles untouched.
OverlayText *overlayLines(OverlayText *text, const OverlayView *view, Vec3 *toolAngles);
#endif
