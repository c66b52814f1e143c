// render/overlay.h -- the four status lines over the scene, and one line of bitmap text.
#ifndef RENDER_OVERLAY_H
#define RENDER_OVERLAY_H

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

// Formats the four lines (no GL). toolAngles (Cap, Ass, Rol, radians) is read and written: near
// the singular pose matToAngles carries part of it over from the previous frame.
OverlayText *overlayLines(OverlayText *text, const OverlayView *view, Vec3 *toolAngles);
// 2D pass over the scene: depth test and lighting off, one unit per pixel, black 8x13 text.
void drawOverlay(const OverlayView *view, Vec3 *toolAngles);
// Raster position (x, y), then every byte of s as an unsigned code 0-255 (so 0xE9, 0xEA reach the
// font as 233, 234).
void drawText(int x, int y, const char *s);

#endif
