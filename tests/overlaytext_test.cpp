// SPDX-License-Identifier: MIT
// The viewer's four status lines as text, with no display: the exact bytes for a table of
// states, a line cut inside its buffer, and no lines for a too long arm.
#include "overlaytext/overlaytext.h"

#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

const Robot *arm()
{
    static Robot robot;   // built once; its arrays live as long as the process, as in the viewer
    static bool built = false;
    if (!built) buildRobot(&robot), built = true;
    return &robot;
}

const char *const kLine4 = " Clic droit pour menu contextuel (Aide)";

struct OverlayCase {
    const char *name;
    double axe[7], dQl;
    int oki;
    double cam[3], sol[3];
    Vec3 anglesBefore, anglesAfter;   // radians
    const char *line[3];
};
// Where the tool is not turned about z, Cap = atan2(-R(0,1), R(1,1)) = atan2(-0, 1) is a negative
// zero, and so is Rol; at the start pose the kinematics also leave R(2,1) at -1.1e-16. The
// formats print those as -0: that is what the screen shows.
// clang-format off
const OverlayCase kOverlay[] = {
    {"start",                                    {0, 60, -120, 0, 60, 0, 40}, 10,  0,  {55, 23, 10},      {90, 60, 15},        {0, 0, 0},   {0, 0, 0},
     {"    X=+0.00     Y=+1.37     Z=+1.50   Cap=   -0   Ass=   -0   Rol=   -0  dQl=10.00 oki=0",
      " Axe1=   +0  Axe2=  +60  Axe3= -120  Axe4=   +0  Axe5=  +60  Axe6=   +0  Axe7=  +40",
      "  AziCam= +55  SitCam= +23  DistCam= +10  AziSol= +90  SitSol= +60  DistSol= +15"}},
    {"tool raised to 0.371 beside the column",   {0, 90, 0, 0, -90, 0, 0},    10,  3,  {55, 23, 10},      {90, 60, 15},        {0, 0, 0},   {0, 0, 0},
     {"    X=+0.00     Y=+0.37     Z=+3.50   Cap=   -0   Ass=   +0   Rol=   -0  dQl=10.00 oki=3",
      " Axe1=   +0  Axe2=  +90  Axe3=   +0  Axe4=   +0  Axe5=  -90  Axe6=   +0  Axe7=   +0",
      "  AziCam= +55  SitCam= +23  DistCam= +10  AziSol= +90  SitSol= +60  DistSol= +15"}},
    {"negative values, failed jog",              {45, 0, 0, 0, -30, 20, -40}, 0.5, -2, {-135, -90, 7.25}, {-179.4, -5, 100.4}, {0, 0, 0},   {45 * DEG_TO_RAD, -30 * DEG_TO_RAD, 20 * DEG_TO_RAD},
     {"    X=-1.64     Y=+1.64     Z=+1.31   Cap=  +45   Ass=  -30   Rol=  +20  dQl=0.50 oki=-2",
      " Axe1=  +45  Axe2=   +0  Axe3=   +0  Axe4=   +0  Axe5=  -30  Axe6=  +20  Axe7=  -40",
      "  AziCam=-135  SitCam= -90  DistCam=  +7  AziSol=-179  SitSol=  -5  DistSol=+100"}},
    // Ass = 90: only Cap + Rol is in the pose; Cap - Rol = 0.4 comes from the previous frame.
    {"singular wrist keeps the previous angles", {0, 0, 0, 0, 90, 0, 0},      100, 12, {0, 0, 10},        {0, 0, 0},           {0.4, 0, 0}, {0.2, M_PI / 2, -0.2},
     {"    X=+0.00     Y=+2.00     Z=+1.87   Cap=  +11   Ass=  +90   Rol=  -11  dQl=100.00 oki=12",
      " Axe1=   +0  Axe2=   +0  Axe3=   +0  Axe4=   +0  Axe5=  +90  Axe6=   +0  Axe7=   +0",
      "  AziCam=  +0  SitCam=  +0  DistCam= +10  AziSol=  +0  SitSol=  +0  DistSol=  +0"}},
};
// clang-format on

OverlayView overlayView(const OverlayCase &c, const Frame *toolFrame)
{
    OverlayView o;
    o.robot = arm(), o.axe = c.axe, o.toolFrame = toolFrame;
    o.dQl = c.dQl, o.oki = c.oki;
    o.AziCam = c.cam[0], o.SitCam = c.cam[1], o.DistCam = c.cam[2];
    o.AziSol = c.sol[0], o.SitSol = c.sol[1], o.DistSol = c.sol[2];
    o.winW = 720, o.winH = 576;
    return o;
}

Frame builtInTool()
{
    Frame t;
    t.p = Vec3{0, 0.371, 0};
    matIdentity(&t.R);
    return t;
}

TEST(OverlayLines, FormatsTheFourLines)
{
    const Frame tool = builtInTool();
    for (const OverlayCase &c : kOverlay) {
        SCOPED_TRACE(c.name);
        const OverlayView o = overlayView(c, &tool);
        Vec3 angles = c.anglesBefore;
        OverlayText text;
        memset(&text, 'x', sizeof text);
        EXPECT_EQ(&text, overlayLines(&text, &o, &angles));
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(c.line[i], text.line[i]) << "line " << i + 1;
        EXPECT_STREQ(kLine4, text.line[3]);
        EXPECT_NEAR(c.anglesAfter.x, angles.x, 1e-9);
        EXPECT_NEAR(c.anglesAfter.y, angles.y, 1e-7);
        EXPECT_NEAR(c.anglesAfter.z, angles.z, 1e-9);
    }
}

TEST(OverlayLines, CutsAnOverlongLineInsideItsBuffer)
{
    const Frame tool = builtInTool();
    OverlayCase c = kOverlay[0];
    c.cam[2] = 1e300;   // some 300 digits
    c.axe[6] = -1e200;
    const OverlayView o = overlayView(c, &tool);
    Vec3 angles = {0, 0, 0};
    struct {
        OverlayText text;
        unsigned char guard[64];
    } buf;
    memset(&buf, 0x5A, sizeof buf);
    overlayLines(&buf.text, &o, &angles);
    for (unsigned char g : buf.guard) ASSERT_EQ(0x5A, g);
    EXPECT_EQ((size_t)OVERLAY_LINE_SIZE - 1, strlen(buf.text.line[1]));
    EXPECT_EQ(0, strncmp(buf.text.line[1], kOverlay[0].line[1], 74));   // up to "Axe7="
    EXPECT_EQ((size_t)OVERLAY_LINE_SIZE - 1, strlen(buf.text.line[2]));
    EXPECT_EQ(0, strncmp(buf.text.line[2], "  AziCam= +55  SitCam= +23  DistCam=+1000000", 44));
    EXPECT_STREQ(kLine4, buf.text.line[3]);
    EXPECT_STREQ(kOverlay[0].line[0], buf.text.line[0]);
}

// The tool pose is computed in fixed storage for NQMAX joints: a longer arm has none, and no
// lines. The caller learns it from the result, and the process goes on.
TEST(OverlayLines, MoreJointsThanNqmaxGiveNone)
{
    const Frame tool = builtInTool();
    Robot robot = *arm();
    robot.nq = NQMAX + 1;   // nothing past the sixth joint may be read
    OverlayView o = overlayView(kOverlay[0], &tool);
    o.robot = &robot;
    const Vec3 before = {0.25, -0.5, 0.75};
    Vec3 angles = before;
    OverlayText text;
    memset(&text, 'x', sizeof text);
    Frame pose;
    memset(&pose, 0x5A, sizeof pose);
    const Frame untouched = pose;

    EXPECT_EQ(nullptr, overlayTool(&pose, &o));
    EXPECT_EQ(0, memcmp(&untouched, &pose, sizeof pose));
    EXPECT_EQ(nullptr, overlayLines(&text, &o, &angles));
    for (int i = 0; i < OVERLAY_LINES; ++i) EXPECT_STREQ("", text.line[i]) << "line " << i + 1;
    EXPECT_EQ(0, memcmp(&before, &angles, sizeof angles));

    robot.nq = 6;   // the same view with the arm's own joint count has its lines again
    angles = kOverlay[0].anglesBefore;
    EXPECT_EQ(&pose, overlayTool(&pose, &o));
    EXPECT_EQ(&text, overlayLines(&text, &o, &angles));
    EXPECT_STREQ(kOverlay[0].line[0], text.line[0]);
}

}   // namespace
