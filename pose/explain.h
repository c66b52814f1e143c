// SPDX-License-Identifier: MIT
// pose/explain.h -- why a jog stops near a singular configuration, and how to get out: the lost
// motion of pose/poseinfo.h in words, and the way out, the one key press that raises the smallest
// singular value most, found by replaying each candidate through the viewer's own key rules
// (pose/replay.h). kvo_pose --explain prints these lines; the page's panel shows the same.
#ifndef POSE_EXPLAIN_H
#define POSE_EXPLAIN_H

#include "pose/poseinfo.h"

#include "viewer/viewer.h"

// The candidates, as kvo_pose --keys and kvo.replay take them: the twelve Cartesian keys in
// poseJogKeys' order, then for each joint 1-6 one press of + and one of -, the joint selected
// first ("5 +").
enum { POSE_WAY_KEYS = POSE_JOG_KEYS + 2 * POSE_JOINTS };
extern const char *const poseWayKeys[POSE_WAY_KEYS];

// Values of after within this part of the pose's largest singular value are equal.
constexpr double POSE_WAY_TIE = 1e-9;

struct PoseWays {
    double sigma;                  // the smallest singular value at the pose itself
    double after[POSE_WAY_KEYS];   // the smallest singular value after each candidate
    int best;    // the candidate with the largest after, the first of equals (POSE_WAY_TIE)
    int limit;   // the kinInverse limit (kinLimit) a candidate ended on, or 0: after then unset
};

// Each candidate replayed from a copy of v (its joints, selected joint, steps and dQl), then the
// pose it leaves analysed. Nothing is allocated.
PoseWays *poseWays(PoseWays *w, const Viewer *v);

// The explainer's lines, each without its line end: the singular values, the nearest singular
// configuration, the lost motion in words, the way out.
enum { EXPLAIN_LINES = 4, EXPLAIN_LINE_SIZE = 160 };
struct ExplainText {
    char line[EXPLAIN_LINES][EXPLAIN_LINE_SIZE];
};
ExplainText *explainText(ExplainText *t, const PoseInfo *info, const PoseWays *w);

// The nearest singular configuration: the least distance over its threshold.
int poseNearest(const PoseInfo *info);

#endif
