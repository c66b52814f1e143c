// SPDX-License-Identifier: MIT
// pose/report.h -- kvo_pose's text report of a pose: the overlay's first two lines, the flange
// frame, the Jacobian and its singular values, the singular configurations; and the jog table.
#ifndef POSE_REPORT_H
#define POSE_REPORT_H

#include "pose/explain.h"
#include "pose/poseinfo.h"

#include "overlaytext/overlaytext.h"

#include <stdio.h>

void reportPose(FILE *out, const OverlayText *text, const PoseInfo *info);
// The twelve jogs of jog, from a pose with the jog limit dQl (degrees); with ways (null: none), a
// column of the smallest singular value after each key.
void reportJogs(FILE *out, const JogInfo *jog, double dQl, const PoseWays *ways);
// --explain's part: a blank line, its title and the explainer's lines, indented.
void reportExplain(FILE *out, const ExplainText *text);

#endif
