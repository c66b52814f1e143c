// SPDX-License-Identifier: MIT
#include "pose/explain.h"

#include "pose/poseinfo.h"
#include "pose/replay.h"
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"

#include <math.h>
#include <stdio.h>

// Finds the one key press that leads best away from a singular pose and puts the pose's diagnosis
// into words. poseWays replays each entry of this table on its own copy of the viewer, analyses
// the pose that results and keeps the entry with the largest smallest singular value. explainText
// then formats that result with a PoseInfo and names the entry by its index here, so the order of
// the table also settles ties. It needs a PoseWays whose limit is 0.
const char *const poseWayKeys[POSE_WAY_KEYS] = {
    "x",   "X",   "y",   "Y",   "z",   "Z",   "l",   "L",   "t",   "T",   "r",   "R",
    "1 +", "1 -", "2 +", "2 -", "3 +", "3 -", "4 +", "4 -", "5 +", "5 -", "6 +", "6 -",
};

PoseWays *poseWays(PoseWays *w, const Viewer *v)
{
    PoseInfo info;
    const Trace none = {nullptr, 0, nullptr, nullptr};
    // info is overwritten for each candidate in the loop, so both sigma and the tie width are
    // taken from the starting pose first.
    w->sigma = poseAnalyse(&info, &v->model.robot, v->model.axe)->sigma[5];
    // Presses that gain the same to rounding (3 + and 3 - at the stretched arm) are a tie, which
    // the first in the order wins whatever the rounding: the way out is the same on every build.
    const double tie = POSE_WAY_TIE * info.sigma[0];
    w->best = 0;
    w->limit = 0;
    for (int n = 0; n < POSE_WAY_KEYS; ++n) {
        Viewer after = *v;   // shares the robot's arrays, read only
        OverlayText text;
        Replay r;
        replayKeys(&r, &after, &text, poseWayKeys[n], &none);
        // From this candidate on, after is not filled, so a caller must test limit before it reads
        // best or after.
        if (r.limit) {
            w->limit = r.limit;
            return w;
        }
        w->after[n] = poseAnalyse(&info, &after.model.robot, after.model.axe)->sigma[5];
        if (w->after[n] > w->after[w->best] + tie) w->best = n;
    }
    return w;
}

// Dividing by the threshold makes angles and lengths comparable: 10 degrees with threshold 5 gives
// 2 and beats 0.3 with threshold 0.1, which gives 3. Equal ratios keep the first.
int poseNearest(const PoseInfo *info)
{
    int best = 0;
    for (int s = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].distance / info->sing[s].threshold <
            info->sing[best].distance / info->sing[best].threshold)
            best = s;
    return best;
}

// A direction's number as the words show it: two decimals, and no "-0.00" for rounding.
static double shown2(double x)
{
    return fabs(x) < 0.005 ? 0.0 : x;
}

ExplainText *explainText(ExplainText *t, const PoseInfo *info, const PoseWays *w)
{
    // With its space a number takes at most 14 characters, so six after the 17 of the heading end
    // at 101, and at stays below EXPLAIN_LINE_SIZE.
    int at = snprintf(t->line[0], EXPLAIN_LINE_SIZE, "Singular values: ");
    for (int i = 0; i < POSE_JOINTS; ++i)
        at += snprintf(t->line[0] + at, EXPLAIN_LINE_SIZE - at, " %.6g", info->sigma[i]);

    // A smallest singular value of exactly 0 counts as near even when no named configuration has
    // its flag set.
    int near = info->sigma[5] == 0;
    for (int s = 0; s < POSE_SINGULARITIES; ++s) near |= info->sing[s].near;
    const Singularity *g = &info->sing[poseNearest(info)];
    const char *unit = g->unit[0] == 'd' ? " deg" : "";
    snprintf(t->line[1], EXPLAIN_LINE_SIZE,
             "Nearest singular configuration: %s, %.4f%s from it (threshold %g%s)%s", g->name,
             g->distance, unit, g->threshold, unit, g->near ? ", NEAR" : "");

    const double *u = info->lost;
    snprintf(t->line[2], EXPLAIN_LINE_SIZE,
             "%s along %+.2f %+.2f %+.2f while turning about %+.2f %+.2f %+.2f",
             near ? "Lost motion: the tool cannot move"
                  : "Lost motion: none, nothing is near; the tool moves least",
             shown2(u[0]), shown2(u[1]), shown2(u[2]), shown2(u[3]), shown2(u[4]), shown2(u[5]));

    // The else branch also covers a pose where every press lowers the value; best is then the
    // smallest loss.
    if (w->after[w->best] > w->sigma)
        snprintf(t->line[3], EXPLAIN_LINE_SIZE,
                 "Way out: %s, the smallest singular value from %.6g to %.6g after one press",
                 poseWayKeys[w->best], w->sigma, w->after[w->best]);
    else
        snprintf(t->line[3], EXPLAIN_LINE_SIZE,
                 "Way out: no one press raises the smallest singular value %.6g (%s keeps %.6g)",
                 w->sigma, poseWayKeys[w->best], w->after[w->best]);
    return t;
}
