// SPDX-License-Identifier: MIT
#include "pose/json.h"

#include "pose/overlaylines.h"
#include "pose/explain.h"
#include "pose/jsonvalue.h"
#include "pose/poseinfo.h"
#include "pose/replay.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "numeric/geom3.h"

#include <math.h>
#include <stdio.h>

// Streams the JSON objects member by member, with no tree built in memory. jsonPose or jsonKeys
// comes first and opens the object; jsonJogs and jsonExplain then add members that start with
// their own comma, so they cannot be called on their own. The caller writes the closing brace
// after the last of them.
void jsonExplain(FILE *out, const PoseInfo *info, const PoseWays *ways)
{
    fputs(",\"lost\":", out);
    jsonNumbers(out, info->lost, 6);
    fputs(",\"way_out\":", out);
    // best is written even when no press improves the pose; a reader sees that by comparing
    // way_out_sigma with the last of singular_values.
    jsonString(out, poseWayKeys[ways->best]);
    fputs(",\"way_out_sigma\":", out);
    jsonNumber(out, ways->after[ways->best]);
    fputs(",\"ways\":[", out);
    for (int n = 0; n < POSE_WAY_KEYS; ++n) {
        fprintf(out, "%s{\"keys\":", n ? "," : "");
        jsonString(out, poseWayKeys[n]);
        fputs(",\"sigma\":", out);
        jsonNumber(out, ways->after[n]);
        fputc('}', out);
    }
    fputc(']', out);
}

void jsonJogs(FILE *out, const JogInfo *jog, const PoseWays *ways)
{
    fputs(",\"jog\":[", out);
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        // The key and the reason's name go out without jsonString, so neither may hold a quote, a
        // backslash or a control character.
        fprintf(out, "%s{\"key\":\"%c\",\"oki\":%d,\"reason\":\"%s\",\"d\":", n ? "," : "", j->key,
                j->oki, solveReasonName(j->reason));
        jsonNumbers(out, j->d, POSE_JOINTS);
        fputs(",\"full\":", out);
        jsonNumbers(out, j->full, POSE_JOINTS);
        fputs(",\"scale\":", out);
        jsonNumber(out, j->scale);
        if (ways) {
            fputs(",\"sigma\":", out);
            // The same n serves both arrays because the first POSE_JOG_KEYS candidates of
            // poseWayKeys stand in the order of the jogs.
            jsonNumber(out, ways->after[n]);
        }
        fputc('}', out);
    }
    fputc(']', out);
}

void jsonPose(FILE *out, const Viewer *v, const OverlayText *text, const PoseInfo *info)
{
    const Frame *F = &info->flange;
    fputs("{\"mode\":\"pose\",\"axe\":", out);
    jsonNumbers(out, v->model.axe, AXE_COUNT);
    fputs(",\"dQl\":", out);
    jsonNumber(out, v->model.dQl);
    fputs(",\"overlay\":", out);
    jsonLines(out, text, 2);
    jsonTool(out, v);
    fputs(",\"flange\":{\"p\":", out);
    // Reads p as three doubles in a row, so x, y and z must stay adjacent and in this order in the
    // frame's vector.
    jsonNumbers(out, &F->p.x, 3);
    fputs(",\"R\":[", out);   // rows
    for (int r = 0; r < 3; ++r) {
        // R is stored by columns, so a row takes every third element: row 1 is m[1], m[4], m[7].
        double row[3] = {F->R.m[r], F->R.m[r + 3], F->R.m[r + 6]};
        if (r) fputc(',', out);
        jsonNumbers(out, row, 3);
    }
    fputs("]},\"jacobian\":[", out);   // rows vx vy vz wx wy wz, a column per joint
    for (int r = 0; r < 6; ++r) {
        double row[POSE_JOINTS];
        // J is stored by columns of six: vz (row 2) of the fourth joint (c = 3) is J[2 + 18] =
        // J[20].
        for (int c = 0; c < POSE_JOINTS; ++c) row[c] = info->J[r + 6 * c];
        if (r) fputc(',', out);
        jsonNumbers(out, row, POSE_JOINTS);
    }
    fputs("],\"singular_values\":", out);
    jsonNumbers(out, info->sigma, POSE_JOINTS);
    fputs(",\"condition\":", out);
    jsonNumber(out, info->condition);
    fputs(",\"manipulability\":", out);
    jsonNumber(out, info->manipulability);
    fputs(",\"singularities\":[", out);
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        fprintf(out, "%s{\"name\":\"%s\",\"distance\":", s ? "," : "", g->name);
        jsonNumber(out, g->distance);
        fprintf(out, ",\"unit\":\"%s\",\"threshold\":", g->unit);
        jsonNumber(out, g->threshold);
        fprintf(out, ",\"near\":%s}", g->near ? "true" : "false");
    }
    fputs("],\"near\":[", out);
    // The comma depends on first and not on s, because entries that are not near are skipped: if
    // only entry 2 is near, s is already 2 at the first name printed.
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            fprintf(out, "%s\"%s\"", first ? "" : ",", info->sing[s].name);
            first = 0;
        }
    fputc(']', out);
}

void jsonKeys(FILE *out, const Viewer *v, const OverlayText *text, const Replay *r,
              const char *keys)
{
    fputs("{\"mode\":\"keys\",\"keys\":", out);
    // The key text comes from the caller and may hold quotes or line breaks, so it has to be
    // escaped.
    jsonString(out, keys);
    fprintf(out, ",\"count\":%d,\"applied\":%d,\"escape\":%d,\"overlay\":", r->keys, r->applied,
            r->escape);
    jsonLines(out, text, OVERLAY_LINES);
    jsonTool(out, v);
    fputs(",\"axe\":", out);
    jsonNumbers(out, v->model.axe, AXE_COUNT);
    fprintf(out, ",\"selAxe\":%d,\"oki\":%d,\"perspective\":%d,\"dQl\":", v->model.selAxe,
            v->model.oki, v->camera.perspective);
    jsonNumber(out, v->model.dQl);
    // Copied into arrays because jsonNumbers needs consecutive doubles; their order here is the
    // order a reader of the JSON relies on.
    const double camera[3] = {v->camera.AziCam, v->camera.SitCam, v->camera.DistCam};
    const double light[3] = {v->light.AziSol, v->light.SitSol, v->light.DistSol};
    fputs(",\"camera\":", out);
    jsonNumbers(out, camera, 3);
    fputs(",\"light\":", out);
    jsonNumbers(out, light, 3);
}
