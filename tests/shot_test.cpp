// SPDX-License-Identifier: MIT
// kvo_shot's frames where the viewer would end instead of drawing them, with no display (Mesa's
// EGL): an arm longer than NQMAX, whose overlay has no lines, and a robot that could not be built
// for want of memory. Each comes back as SHOT_VIEWER_ENDS with the viewer's message, which
// kvo_shot prints before it ends with status 1; the process goes on. And the grid of a tool
// pose's configurations: each cell the frame of its branch's joint values, its label aside.
#include "shot/shot.h"
#include "shot/capi.h"
#include "shot/windows.h"
#include "pose/options.h"
#include "pose/solutions.h"

#include "viewer/viewer.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "tests/nomemory.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const std::string kNqmax = "NQMAX limit\xE9 \xE0 10. Recompiler pour augmenter sa valeur !\n";

TEST(ShotFrames, TooLongArmEndsTheViewer)
{
    ShotFrames *f = shotFramesNew();
    ASSERT_NE(nullptr, f);
    Viewer v = viewerStartRecord();
    std::vector<unsigned char> rgb((size_t)v.windows.winW * v.windows.winH * 3);
    char msg[512];
    Vec3 angles = v.model.toolAngles;
    ASSERT_EQ(0, shotDrawMain(f, &v, &angles, rgb.data(), msg, sizeof msg)) << msg;
    v.model.robot.nq = NQMAX + 1;   // nothing past the sixth joint may be read
    const Vec3 before = angles;
    EXPECT_EQ(SHOT_VIEWER_ENDS, shotDrawMain(f, &v, &angles, rgb.data(), msg, sizeof msg));
    EXPECT_EQ(kNqmax, msg);
    EXPECT_EQ(0, memcmp(&before, &angles, sizeof angles));
    v.model.robot.nq = 6;   // and the next frame is drawn again
    EXPECT_EQ(0, shotDrawMain(f, &v, &angles, rgb.data(), msg, sizeof msg)) << msg;
    shotFramesFree(f);
}

// A cell of the grid (columns x rows of w x h frames) as its own picture.
std::vector<unsigned char> cellOf(const std::vector<unsigned char> &grid, int b, int w, int h)
{
    std::vector<unsigned char> cell((size_t)w * h * 3);
    const int x0 = (b % SHOT_GRID_COLUMNS) * w, y0 = (b / SHOT_GRID_COLUMNS) * h;
    for (int y = 0; y < h; ++y)
        memcpy(&cell[(size_t)y * w * 3], &grid[((size_t)(y0 + y) * w * SHOT_GRID_COLUMNS + x0) * 3],
               (size_t)w * 3);
    return cell;
}

TEST(ShotSolutions, EachCellIsItsBranchsFrame)
{
    const int w = 240, h = 192;
    // The label's two lines: text rows 30 to 64 from the top (baselines at h - 45 and h - 60).
    const int labelTop = 30, labelBottom = 64;
    struct Case {
        double pose[6];
        int count;
    };
    // The start pose's tool; the arm stretched along y with the wrist straight; out of reach.
    const Case cases[] = {{{0, 1.371, 1.5, 0, 0, 0}, 8},
                          {{0, 2.371, 1.5, 0, 0, 0}, 2},
                          {{0, 3.371, 1.5, 0, 0, 0}, 0}};
    ShotFrames *f = shotFramesNew();
    ASSERT_NE(nullptr, f);
    char msg[512];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pose[1]);
        KvoShotRequest r = {};
        r.size = sizeof r, r.start = optionsDefaults.start, r.w = w, r.h = h, r.solutions = 1;
        toolFromPose(&r.solutionsTool, c.pose);
        int gw, gh;
        shotSize(&r, &gw, &gh);
        ASSERT_EQ(w * SHOT_GRID_COLUMNS, gw);
        ASSERT_EQ(h * SHOT_GRID_ROWS, gh);
        std::vector<unsigned char> grid((size_t)gw * gh * 3);
        ASSERT_EQ(0, shotPicture(f, &r, grid.data(), nullptr, msg, sizeof msg)) << msg;
        SolutionsInfo s;
        solutionsFind(&s, &viewerStartRecord(), c.pose, nullptr);
        EXPECT_EQ(c.count, s.all.count);
        for (int b = 0; b < CLOSED_BRANCHES; ++b) {
            SCOPED_TRACE(b);
            const std::vector<unsigned char> cell = cellOf(grid, b, w, h);
            const size_t row = (size_t)w * 3;
            if (!s.all.valid[b]) {   // white, but for the label
                for (size_t i = (labelBottom + 1) * row; i < cell.size(); ++i)
                    ASSERT_EQ(255, cell[i]) << i;
                continue;
            }
            KvoShotRequest one = {};
            one.size = sizeof one, one.start = optionsDefaults.start, one.w = w, one.h = h;
            memcpy(one.start.from, s.axe[b], sizeof s.axe[b]);
            one.start.fromCount = 6;
            std::vector<unsigned char> frame((size_t)w * h * 3);
            ASSERT_EQ(0, shotPicture(f, &one, frame.data(), nullptr, msg, sizeof msg)) << msg;
            EXPECT_EQ(0, memcmp(cell.data(), frame.data(), labelTop * row)) << "above the label";
            EXPECT_EQ(0, memcmp(&cell[(labelBottom + 1) * row], &frame[(labelBottom + 1) * row],
                                cell.size() - (labelBottom + 1) * row))
                << "below the label";
            EXPECT_NE(0, memcmp(&cell[labelTop * row], &frame[labelTop * row],
                                (labelBottom + 1 - labelTop) * row))
                << "no label";
        }
    }
    shotFramesFree(f);
}

// The robot's allocation really fails (an address-space limit) in a child that is this binary run
// again for this test alone, so that the start record is built there for the first time. The
// child prints what kvo_shot would print and ends with kvo_shot's status for it.
void pictureWithoutMemory()
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);   // what the death test reads
    KvoShotRequest job = {};
    job.size = sizeof job;
    job.start = optionsDefaults.start;
    static unsigned char rgb[720 * 576 * 3];
    static char msg[512];
    ShotFrames *f = shotFramesNew();   // before the limit: the test is the robot's allocation
    if (!f || !exhaustMemory()) _exit(2);
    const int drawn = shotPicture(f, &job, rgb, nullptr, msg, sizeof msg);
    fputs(msg, stdout);
    fflush(stdout);
    _exit(drawn == SHOT_VIEWER_ENDS ? 1 : 3);
}

TEST(ShotFramesDeathTest, NoMemoryForTheRobotEndsTheViewer)
{
#ifdef NOMEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator ends the process instead of returning null";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pictureWithoutMemory(), testing::ExitedWithCode(1),
                testing::Matcher<const std::string &>(
                    std::string("M\xE9moire insuffisante pour la description du robot !\n")));
}

}   // namespace
