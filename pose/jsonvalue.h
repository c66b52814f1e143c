// SPDX-License-Identifier: MIT
// pose/jsonvalue.h -- the JSON values kvo_pose writes, for its objects (pose/json.h) and --trace's
// JSON Lines alike. Numbers with 17 significant digits (they read back exactly), non-finite ones
// as null; strings escaped so that the output holds printable ASCII only.
#ifndef POSE_JSONVALUE_H
#define POSE_JSONVALUE_H

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <stdio.h>

void jsonNumber(FILE *out, double x);
void jsonString(FILE *out, const char *s);
void jsonNumbers(FILE *out, const double *x, int n);         // an array of n
void jsonLines(FILE *out, const OverlayText *text, int n);   // the first n lines, an array
void jsonTool(FILE *out, const Viewer *v);                   // ,"tool":{...} from toolPose

#endif
