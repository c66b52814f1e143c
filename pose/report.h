// SPDX-License-Identifier: MIT
// pose/report.h -- kvo_pose's text report of a pose: the overlay's first two lines, the flange
// frame, the Jacobian and its singular values, the singular configurations; and the jog table.
#ifndef POSE_REPORT_H
#define POSE_REPORT_H

#include "pose/poseinfo.h"

#include "overlaytext/overlaytext.h"

#include <stdio.h>

void reportPose(FILE *out, const OverlayText *text, const PoseInfo *info);
// The twelve jogs of jog, from a pose with the jog limit dQl (degrees).
void reportJogs(FILE *out, const JogInfo *jog, double dQl);

#endif
