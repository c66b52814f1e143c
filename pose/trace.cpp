// SPDX-License-Identifier: MIT
#include "pose/trace.h"

#include "pose/overlaylines.h"
#include "pose/jsonvalue.h"
#include "pose/poseinfo.h"

#include "viewer/viewer.h"

#include <math.h>
#include <stdio.h>

// Writes one record per call, as a CSV line or a JSON object on its own line. traceRecord takes
// joints and oki from the Viewer, the tool pose from toolPose and the singular values from a fresh
// poseAnalyse, so the frame's overlay must have been computed on v first. The CSV branch writes
// its fields in this header's order; change both together.
const char traceHeader[] = "n,key,axe1,axe2,axe3,axe4,axe5,axe6,axe7,oki,x,y,z,cap,ass,rol,"
                           "sigma1,sigma2,sigma3,sigma4,sigma5,sigma6,manipulability\n";

// Each number after a comma in %.17g, which reads back as the same double (not always in the
// fewest digits: 0.1 is 0.10000000000000001); a non-finite one is empty.
static void csvNumbers(FILE *out, const double *x, int n)
{
    for (int i = 0; i < n; ++i) {
        fputc(',', out);
        if (isfinite(x[i])) fprintf(out, "%.17g", x[i]);
    }
}

void traceRecord(const Trace *t, int n, const char *name, const Viewer *v)
{
    FILE *out = t->out;
    const ToolPose tool = toolPose(v);
    PoseInfo info;
    poseAnalyse(&info, &v->model.robot, v->model.axe);
    if (!t->json) {
        fprintf(out, "%d,%s", n, name);   // no key name holds a comma or a quote
        csvNumbers(out, v->model.axe, AXE_COUNT);
        fprintf(out, ",%d", v->model.oki);
        csvNumbers(out, &tool.x, 6);
        csvNumbers(out, info.sigma, POSE_JOINTS);
        csvNumbers(out, &info.manipulability, 1);
        fputc('\n', out);
        return;
    }
    fprintf(out, "{\"n\":%d,\"key\":", n);
    jsonString(out, name);
    fputs(",\"axe\":", out);
    jsonNumbers(out, v->model.axe, AXE_COUNT);
    fprintf(out, ",\"oki\":%d", v->model.oki);
    jsonTool(out, v);
    fputs(",\"singular_values\":", out);
    jsonNumbers(out, info.sigma, POSE_JOINTS);
    fputs(",\"manipulability\":", out);
    jsonNumber(out, info.manipulability);
    fputs("}\n", out);
}
