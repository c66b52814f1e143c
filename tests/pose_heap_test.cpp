// SPDX-License-Identifier: MIT
// kvo_pose's key replay takes no heap memory per key: the check of the names and the replay of
// twenty thousand keys, with no trace and with either trace, allocate nothing, ours or the C
// library's. (The one allocation of the names that --keys - reads happens before, once.) Nor does
// the explainer, which the page's panel "Pourquoi ?" runs after every key: the analysis, the way
// out's replays and its lines.
#include "heap_count.h"

#include "pose/explain.h"
#include "pose/keyseq.h"
#include "pose/options.h"
#include "pose/poseinfo.h"
#include "pose/replay.h"
#include "pose/trace.h"

#include "viewer/keytable.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

TEST(PoseHeap, ReplayAllocatesNothingPerKey)
{
    std::string keys;
    for (int i = 0; i < 20000; ++i) {
        const char *name = viewerKeys[i % viewerKeyCount].name;
        keys += std::string(strcmp(name, "Escape") == 0 ? "x" : name) + (i % 3 ? " " : "\n");
    }
    FILE *sink = fopen("/dev/null", "w");
    ASSERT_TRUE(sink);
    fputs("a first write gives the stream its buffer\n", sink);
    char name[] = "kvo_pose";
    char *argv[] = {name, nullptr};
    const Trace traces[] = {
        {nullptr, 0, nullptr, nullptr}, {sink, 0, nullptr, nullptr}, {sink, 1, nullptr, nullptr}};
    for (const Trace &trace : traces) {
        SCOPED_TRACE(trace.out ? (trace.json ? "JSON Lines" : "CSV") : "no trace");
        Args a = {1, argv, 1, sink, nullptr};
        Viewer v = viewerStartRecord();
        OverlayText text;
        Replay r;
        HeapCount c;
        ASSERT_TRUE(heapCountBegin((void *)&replayKeys)) << "no counting in this build";
        const int checked = keysCheck(&a, keys.c_str(), 1);
        replayKeys(&r, &v, &text, keys.c_str(), &trace);
        heapCountEnd(&c);
        EXPECT_EQ(0, checked);
        EXPECT_EQ(20000, r.applied);
        EXPECT_EQ(0, c.ours) << c.theirs << " of the runtime's too";
        EXPECT_EQ(0, c.theirs);
    }
    fclose(sink);
}

TEST(PoseHeap, ExplainerAllocatesNothing)
{
    Viewer v = viewerStartRecord();
    const double poses[][6] = {{0, 60, -120, 0, 0, 0},
                               {0, 0, 0, 0, 60, 0},
                               {0, 10, -200, 0, 60, 0},
                               {0, 60, -120, 0, 60, 0}};
    for (const auto &axe : poses) {
        memcpy(v.model.axe, axe, sizeof axe);
        PoseInfo info;
        PoseWays ways;
        ExplainText text;
        HeapCount c;
        ASSERT_TRUE(heapCountBegin((void *)&poseWays)) << "no counting in this build";
        poseAnalyse(&info, &v.model.robot, v.model.axe);
        explainText(&text, &info, poseWays(&ways, &v));
        double q[6 * POSE_LANES];
        for (int k = 0; k < 6 * POSE_LANES; ++k) q[k] = axe[k % 6] * DEG_TO_RAD;
        PoseInfo many[POSE_LANES];
        poseAnalyseJointsMany(many, &v.model.robot, q, POSE_LANES);
        heapCountEnd(&c);
        EXPECT_EQ(0, c.ours) << c.theirs << " of the runtime's too";
        EXPECT_EQ(0, c.theirs);
        EXPECT_EQ(0, strncmp("Way out: ", text.line[3], 9));
    }
}

}   // namespace
