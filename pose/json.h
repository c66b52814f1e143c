// SPDX-License-Identifier: MIT
// pose/json.h -- kvo_pose's JSON: one object per mode, and the pieces --trace's JSON Lines share.
// Numbers with 17 significant digits (they read back exactly), non-finite ones as null; strings
// escaped so that the output holds printable ASCII only.
#ifndef POSE_JSON_H
#define POSE_JSON_H

#include "pose/poseinfo.h"
#include "pose/replay.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <stdio.h>

void jsonNumber(FILE *out, double x);
void jsonString(FILE *out, const char *s);
void jsonNumbers(FILE *out, const double *x, int n);         // an array of n
void jsonLines(FILE *out, const OverlayText *text, int n);   // the first n lines, an array
void jsonTool(FILE *out, const Viewer *v);                   // ,"tool":{...} from toolPose
void jsonJogs(FILE *out, const JogInfo *jog);   // ,"jog":[...] of the POSE_JOG_KEYS jogs

// The pose object and the keys object, without their closing brace (a "jog" member may follow).
void jsonPose(FILE *out, const Viewer *v, const OverlayText *text, const PoseInfo *info);
void jsonKeys(FILE *out, const Viewer *v, const OverlayText *text, const Replay *r,
              const char *keys);

#endif
