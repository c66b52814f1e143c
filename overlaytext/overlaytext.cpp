// SPDX-License-Identifier: MIT
#include "overlaytext/overlaytext.h"

#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// Writes fmt's output at the end of line, keeping within OVERLAY_LINE_SIZE (cut, zero-ended).
static void append(char *line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void append(char *line, const char *fmt, ...)
{
    // The line must already be zero-ended: strlen finds where to write, and with used below
    // OVERLAY_LINE_SIZE the size passed on is at least 1, room for the terminator.
    size_t used = strlen(line);
    va_list args;
    va_start(args, fmt);
    vsnprintf(line + used, OVERLAY_LINE_SIZE - used, fmt, args);
    va_end(args);
}

Frame *overlayTool(Frame *tool, const OverlayView *view)
{
    const Robot *robot = view->robot;
    // Fixed storage for the tool pose, sized like the solver's: a longer arm has no tool pose.
    double q[NQMAX], J[6 * NQMAX];
    Frame flange;

    // Checked before the loop, which would write past the end of q for a longer arm.
    if (robot->nq > NQMAX) return nullptr;
    for (int i = 0; i < robot->nq; ++i) q[i] = view->axe[i] * DEG_TO_RAD;
    // J receives kinForward's other output and is dropped; the tool pose needs flange alone.
    kinForward(robot, q, &flange, J);
    return frameCompose(tool, &flange, view->toolFrame);
}

OverlayText *overlayLines(OverlayText *text, const OverlayView *view, Vec3 *toolAngles)
{
    const double *axe = view->axe;
    Frame tool;

    // Emptied before the early return, and because append looks for the end of the existing text.
    for (int i = 0; i < OVERLAY_LINES; ++i) text->line[i][0] = '\0';
    if (!overlayTool(&tool, view)) return nullptr;
    matToAngles(toolAngles, &tool.R);

    append(text->line[0], "    X=%+4.2lf     Y=%+4.2lf     Z=%+4.2lf", tool.p.x, tool.p.y,
           tool.p.z);
    // Only the printed values are in degrees, pi/2 showing as +90 padded to five characters;
    // toolAngles stays in radians for the next call.
    append(text->line[0], "   Cap=%+5.0lf   Ass=%+5.0lf   Rol=%+5.0lf  dQl=%4.2lf oki=%d",
           toolAngles->x * RAD_TO_DEG, toolAngles->y * RAD_TO_DEG, toolAngles->z * RAD_TO_DEG,
           view->dQl, view->oki);
    // Reads seven values whatever robot->nq is, so axe must hold seven even for a shorter arm.
    append(text->line[1],
           " Axe1=%+5.0lf  Axe2=%+5.0lf  Axe3=%+5.0lf  Axe4=%+5.0lf  Axe5=%+5.0lf  Axe6=%+5.0lf"
           "  Axe7=%+5.0lf",
           axe[0], axe[1], axe[2], axe[3], axe[4], axe[5], axe[6]);
    append(text->line[2], "  AziCam=%+4.0lf  SitCam=%+4.0lf  DistCam=%+4.0lf", view->AziCam,
           view->SitCam, view->DistCam);
    append(text->line[2], "  AziSol=%+4.0lf  SitSol=%+4.0lf  DistSol=%+4.0lf", view->AziSol,
           view->SitSol, view->DistSol);
    append(text->line[3], " Clic droit pour menu contextuel (Aide)");
    return text;
}
