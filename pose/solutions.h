// SPDX-License-Identifier: MIT
// pose/solutions.h -- kvo_pose --solutions: every configuration of the arm that puts the tool on a
// pose given as the overlay gives it, by the closed form, with the overlay each would show and
// the configuration the viewer's Newton solver reaches from a start pose.
#ifndef POSE_SOLUTIONS_H
#define POSE_SOLUTIONS_H

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "numeric/geom3.h"

#include <stdio.h>

struct SolutionsInfo {
    double pose[6];   // X, Y, Z, Cap, Ass, Rol as given: the overlay's units, degrees
    Frame flange;     // the flange frame that puts the tool there, base coordinates
    int derived;      // closedDerive's result; the rest is only filled for CLOSED_ARM_DERIVED
    ClosedSolutions all;
    double axe[CLOSED_BRANCHES][6];   // the solutions in degrees
    OverlayText overlay[CLOSED_BRANCHES];
    double from[6];     // the Newton solver's start, degrees
    int oki;            // kinInverse's result towards flange, with the jog's arguments
    int reason;         // solveReason's
    double newton[6];   // where it ended, degrees
    int reached;        // the branch it reached (the nearest solution), or -1
};

// The tool frame of a pose X, Y, Z, Cap, Ass, Rol as the overlay gives it: R = Rz(Cap) Rx(Ass)
// Ry(Rol), the angles in degrees. Returns tool.
Frame *toolFromPose(Frame *tool, const double pose[6]);

// Fills s for the tool frame tool (base coordinates), as solutionsFind does; s->pose is not set.
int solutionsOfTool(SolutionsInfo *s, const Viewer *v, const Frame *tool, const double *from);

// Fills s for the tool pose (6 values) from v (the viewer's state: its robot, tool frame and start
// pose; its overlay per solution), starting the Newton solver from from (6 values, degrees) or,
// when null, from v's joints. Returns s->derived.
int solutionsFind(SolutionsInfo *s, const Viewer *v, const double pose[6], const double *from);

// The table: the target, the closed form's verdict, per branch the flags and joint values (free
// joints named), the overlay each would show, and what the Newton solver reaches.
void reportSolutions(FILE *out, const SolutionsInfo *s);
// The same as one JSON object, with its line end.
void jsonSolutions(FILE *out, const SolutionsInfo *s);

#endif
