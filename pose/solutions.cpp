// SPDX-License-Identifier: MIT
#include "pose/solutions.h"

#include "pose/jsonvalue.h"
#include "pose/overlaylines.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const char *shoulderName(int b)
{
    // A branch number is a set of flags, one each for shoulder, elbow and wrist. The three name
    // functions each test their own flag, so together they describe any branch.
    return b & CLOSED_BACK ? "back" : "front";
}
const char *elbowName(int b)
{
    return b & CLOSED_DOWN ? "down" : "up";
}
const char *wristName(int b)
{
    return b & CLOSED_FLIP ? "flip" : "no flip";
}

const char *verdictName(int verdict)
{
    // Any verdict other than the two tested here reads as "reached".
    return verdict == CLOSED_UNREACHABLE ? "unreachable"
           : verdict == CLOSED_SINGULAR  ? "singular"
                                         : "reached";
}

// Joint values within 1e-12 degree of zero are rounding: printed as 0, without their sign.
double shown(double x)
{
    return fabs(x) <= 1e-12 ? 0.0 : x;
}

}   // namespace

// Overwrites both the position and the rotation of tool, so the caller need not initialise it.
Frame *toolFromPose(Frame *tool, const double pose[6])
{
    Mat3 Rz, Rx, Ry;
    tool->p = Vec3{pose[0], pose[1], pose[2]};
    // The inner product Rz Rx is written to tool->R and then read from there as the left factor of
    // the outer product, so matMul must accept its output as an operand. The order matters:
    // rotations do not commute, and Ry applies first to a vector in tool axes.
    matMul(&tool->R,
           matMul(&tool->R, matRotZ(&Rz, pose[3] * DEG_TO_RAD), matRotX(&Rx, pose[4] * DEG_TO_RAD)),
           matRotY(&Ry, pose[5] * DEG_TO_RAD));
    return tool;
}

// Keeps the pose for the reports, turns it into a tool frame and leaves the rest to
// solutionsOfTool.
int solutionsFind(SolutionsInfo *s, const Viewer *v, const double pose[6], const double *from)
{
    Frame tool;
    memcpy(s->pose, pose, sizeof s->pose);
    return solutionsOfTool(s, v, toolFromPose(&tool, pose), from);
}

// Answers the same flange target twice: by the closed form for every branch, then by the viewer's
// iterative solver from one start. The last step matches the second answer to a branch of the
// first. v is only read.
int solutionsOfTool(SolutionsInfo *s, const Viewer *v, const Frame *tool, const double *from)
{
    // Takes the viewer's tool frame off the target, since both solvers place the flange and not
    // the tool.
    frameRelative(&s->flange, tool, &v->model.toolFrame);
    ClosedArm arm;
    s->derived = closedDerive(&v->model.robot, &arm);
    // From here on nothing else in s is filled, so callers must check the result before they
    // report s.
    if (s->derived != CLOSED_ARM_DERIVED) return s->derived;
    closedInverse(&arm, &s->flange, nullptr, &s->all);
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        // A fresh copy for each branch leaves v untouched and keeps one branch's joints out of the
        // next one's overlay.
        Viewer w = *v;
        // Converted for invalid branches too, so valid[b] must be checked before axe[b] is used.
        // The overlay of an invalid branch stays zeroed.
        for (int k = 0; k < 6; ++k) s->axe[b][k] = s->all.q[b][k] * RAD_TO_DEG;
        memset(&s->overlay[b], 0, sizeof s->overlay[b]);
        if (!s->all.valid[b]) continue;
        memcpy(w.model.axe, s->axe[b], sizeof s->axe[b]);   // the gripper stays
        overlayOf(&s->overlay[b], &w);
    }
    // The viewer's solver, as a jog runs it, towards the same flange frame.
    double q[NQMAX] = {0}, dqMax[NQMAX];
    // The size is that of s->from, six doubles, so the gripper value in v->model.axe is left out.
    memcpy(s->from, from ? from : v->model.axe, sizeof s->from);
    vecNScale(q, DEG_TO_RAD, s->from, 6);
    vecNFill(dqMax, 0.2, 6);
    // q goes in as the start in radians and comes back as the joints where the solver ended.
    s->oki = kinInverse(&v->model.robot, &s->flange, q, 1000, 0.0005, 0.0005, 0.2, 0.2, dqMax);
    // Needs the closed form's verdict as well as oki, so closedInverse has to run before this.
    s->reason = solveReason(s->oki, s->all.verdict);
    vecNScale(s->newton, RAD_TO_DEG, q, 6);
    // The search compares q with all.q, both in radians. It is skipped when the solver failed,
    // because the joints it stopped at are then no solution.
    s->reached = s->oki >= 0 ? closedNearest(&s->all, q, nullptr) : -1;
    return s->derived;
}

// Expects s->derived to be CLOSED_ARM_DERIVED and s->pose to be set, which solutionsOfTool alone
// does not do.
void reportSolutions(FILE *out, const SolutionsInfo *s)
{
    const double *p = s->pose;
    fprintf(out,
            "Tool pose X=%+.4f Y=%+.4f Z=%+.4f Cap=%+.4f Ass=%+.4f Rol=%+.4f (the overlay's "
            "units, degrees)\n",
            p[0], p[1], p[2], p[3], p[4], p[5]);
    const Vec3 &f = s->flange.p;
    fprintf(out, "Flange target in base coordinates: origin %+.6f %+.6f %+.6f\n\n", shown(f.x),
            shown(f.y), shown(f.z));
    const ClosedSolutions &a = s->all;
    if (a.verdict == CLOSED_UNREACHABLE)
        fprintf(out, "Closed form: unreachable, the wrist centre lies %.6g beyond the reach\n",
                a.miss);
    else
        fprintf(out, "Closed form: %s, %d configuration%s\n", verdictName(a.verdict), a.count,
                a.count == 1 ? "" : "s");
    fprintf(out, "  branch  shoulder  elbow  wrist   ");
    for (int k = 0; k < 6; ++k) fprintf(out, "      Axe%d", k + 1);
    fprintf(out, "  free\n");
    // Every branch gets a row, with "none" for an invalid one, so the row position always matches
    // the branch number.
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        fprintf(out, "  %-6d  %-8s  %-5s  %-7s ", b, shoulderName(b), elbowName(b), wristName(b));
        if (!a.valid[b]) {
            fprintf(out, " none\n");
            continue;
        }
        for (int k = 0; k < 6; ++k) fprintf(out, " %+9.4f", shown(s->axe[b][k]));
        if (!a.freeJoints[b]) fprintf(out, "  -");
        // Bit k of the mask stands for joint k + 1: a mask of 40 (bits 3 and 5) prints
        // "Axe4,Axe6".
        for (int k = 0, first = 1; k < 6; ++k)
            if (a.freeJoints[b] & 1 << k)
                fprintf(out, "%sAxe%d", first ? "  " : ",", k + 1), first = 0;
        fputc('\n', out);
    }
    fprintf(out, "\nOverlay each would show, first two lines:\n");
    for (int b = 0; b < CLOSED_BRANCHES; ++b)
        if (a.valid[b])
            fprintf(out, "  branch %d:\n%s\n%s\n", b, s->overlay[b].line[0], s->overlay[b].line[1]);
    const double *q = s->from;
    fprintf(out, "\nThe viewer's solver from %g %g %g %g %g %g: oki=%d, %s", q[0], q[1], q[2], q[3],
            q[4], q[5], s->oki, solveReasonName(s->reason));
    if (s->reached >= 0)
        fprintf(out, ", branch %d (%s, elbow %s, %s)\n", s->reached, shoulderName(s->reached),
                elbowName(s->reached), wristName(s->reached));
    else
        fprintf(out, ", no configuration\n");
}

// Has the same preconditions as reportSolutions, but passes the numbers on as they are, without
// rounding tiny values to 0.
void jsonSolutions(FILE *out, const SolutionsInfo *s)
{
    const ClosedSolutions &a = s->all;
    fputs("{\"mode\":\"solutions\",\"pose\":", out);
    jsonNumbers(out, s->pose, 6);
    fputs(",\"flange\":{\"p\":", out);
    // Reads p.x, p.y and p.z as an array of three, which relies on Vec3 holding them next to each
    // other.
    jsonNumbers(out, &s->flange.p.x, 3);
    fputs(",\"R\":[", out);   // rows
    for (int r = 0; r < 3; ++r) {
        // Gathers a row from column storage: row 1 is m[1], m[4], m[7].
        double row[3] = {s->flange.R.m[r], s->flange.R.m[r + 3], s->flange.R.m[r + 6]};
        if (r) fputc(',', out);
        jsonNumbers(out, row, 3);
    }
    fprintf(out, "]},\"verdict\":\"%s\",\"count\":%d,\"miss\":", verdictName(a.verdict), a.count);
    jsonNumber(out, a.miss);
    fputs(",\"branches\":[", out);
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        fprintf(out, "%s{\"branch\":%d,\"shoulder\":\"%s\",\"elbow\":\"%s\",\"wrist\":\"%s\",",
                b ? "," : "", b, shoulderName(b), elbowName(b), wristName(b));
        // An invalid branch keeps all its keys, with null or empty values, so a reader can index
        // the array by branch number.
        if (!a.valid[b]) {
            fputs("\"axe\":null,\"free\":[],\"overlay\":null}", out);
            continue;
        }
        fputs("\"axe\":", out);
        jsonNumbers(out, s->axe[b], 6);
        fputs(",\"free\":[", out);
        // The same mask as in the table, written as joint numbers: 40 gives [4,6].
        for (int k = 0, first = 1; k < 6; ++k)
            if (a.freeJoints[b] & 1 << k) fprintf(out, "%s%d", first ? "" : ",", k + 1), first = 0;
        fputs("],\"overlay\":", out);
        jsonLines(out, &s->overlay[b], 2);
        fputc('}', out);
    }
    fputs("],\"newton\":{\"from\":", out);
    jsonNumbers(out, s->from, 6);
    fprintf(out, ",\"oki\":%d,\"reason\":\"%s\",\"axe\":", s->oki, solveReasonName(s->reason));
    jsonNumbers(out, s->newton, 6);
    fputs(",\"branch\":", out);
    // The internal -1 for no branch becomes null, so it cannot be taken for an index into
    // branches.
    if (s->reached >= 0)
        fprintf(out, "%d", s->reached);
    else
        fputs("null", out);
    fputs("}}\n", out);
}
