// SPDX-License-Identifier: MIT
// pose/json.h -- kvo_pose's JSON: one object per mode, built from the values of
// pose/jsonvalue.h, which --trace's JSON Lines share.
#ifndef POSE_JSON_H
#define POSE_JSON_H

#include "pose/explain.h"
#include "pose/jsonvalue.h"
#include "pose/poseinfo.h"
#include "pose/replay.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <stdio.h>

// ,"jog":[...] of the POSE_JOG_KEYS jogs; with ways (null: none), each with the smallest singular
// value after it, "sigma".
void jsonJogs(FILE *out, const JogInfo *jog, const PoseWays *ways);
// --explain's members: ,"lost":[6 numbers],"way_out":"KEYS","way_out_sigma":S,"ways":[...] of
// every candidate's keys and smallest singular value after it.
void jsonExplain(FILE *out, const PoseInfo *info, const PoseWays *ways);

// The pose object and the keys object, without their closing brace (a "jog" member may follow).
void jsonPose(FILE *out, const Viewer *v, const OverlayText *text, const PoseInfo *info);
void jsonKeys(FILE *out, const Viewer *v, const OverlayText *text, const Replay *r,
              const char *keys);

#endif
