// SPDX-License-Identifier: MIT
// kvo_shot's frames where the viewer would end instead of drawing them, with no display (Mesa's
// EGL): an arm longer than NQMAX, whose overlay has no lines, and a robot that could not be built
// for want of memory. Each comes back as SHOT_VIEWER_ENDS with the viewer's message, which
// kvo_shot prints before it ends with status 1; the process goes on.
#include "shot/shot.h"
#include "shot/capi.h"
#include "shot/windows.h"
#include "pose/options.h"

#include "viewer/viewer.h"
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
