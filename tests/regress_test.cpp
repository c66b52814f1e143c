// SPDX-License-Identifier: MIT
// Regressions found by the fuzz targets (fuzz/), each with the input that showed it.
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

const Frame kTool = {{0, 0.371, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};

const Robot *arm()
{
    static Robot robot;   // built once and kept, as the viewer keeps its robot
    static bool built = false;
    if (!built) buildRobot(&robot), built = true;
    return &robot;
}

// Joints within rounding of the all-zero pose: the Jacobian's zero row comes out as subnormal
// numbers instead of exact zeros, so the first pivot is tiny but not zero and the correction
// overflows. Shrinking an infinite correction to the per-joint cap gave NaN joints (returned with
// -2 after a thousand NaN passes); the system is singular to working precision, so -3 at once.
struct NearSingularCase {
    const char *name;
    double tiny;   // joints 1 to 5, radians; joint 6 at 0
    bool far;      // target: the fuzzer's far frame, else the flange shifted by +0.025 in x
    int maxIter;
    double tol, cap, dqMax;   // both tolerances, both error caps, every joint's limit
};
const NearSingularCase kNearSingular[] = {
    {"fuzzer input: far target, one pass", -3.9e-310, true, 0, 0.5, 1e-3, 0.5},
    {"jog arguments, subnormal joints", 4e-310, false, 1000, 5e-4, 0.2, 0.2},
    {"jog arguments, the other sign", -1e-309, false, 1000, 5e-4, 0.2, 0.2},
};

TEST(Regress, InverseOverflowingCorrectionIsSingular)
{
    for (const NearSingularCase &c : kNearSingular) {
        SCOPED_TRACE(c.name);
        const double q0[6] = {c.tiny, c.tiny, c.tiny, c.tiny, c.tiny, 0};
        Frame target;
        if (c.far) {
            Mat3 t;
            target.p = Vec3{-4, -4, -2};
            matMul(&target.R, matMul(&target.R, matRotZ(&target.R, -4), matRotX(&t, -4)),
                   matRotY(&t, -4));
        } else {
            double J[36];
            kinForward(arm(), q0, &target, J);
            target.p.x += 0.025;
        }
        double q[6], dqMax[6];
        memcpy(q, q0, sizeof q);
        for (double &d : dqMax) d = c.dqMax;
        EXPECT_EQ(KIN_SINGULAR,
                  kinInverse(arm(), &target, q, c.maxIter, c.tol, c.tol, c.cap, c.cap, dqMax));
        EXPECT_EQ(0, memcmp(q, q0, sizeof q));   // the values before the failing pass, bit for bit
    }
}

// The same through the jog: from within rounding of the all-zero pose every key that needs the
// singular direction reports -3, like the pose itself, and axe stays as it was. r and R turn the
// wrist about the tool's y axis, which joints 4 and 6 share at this pose: their sum moves.
TEST(Regress, JogWithinRoundingOfZeroPose)
{
    struct KeyCase {
        char key;
        int oki;
    };
    enum { S = KIN_SINGULAR };
    static const KeyCase kKeys[] = {{'x', S}, {'X', S}, {'y', S}, {'Y', S}, {'z', S}, {'Z', S},
                                    {'l', S}, {'L', S}, {'t', S}, {'T', S}, {'r', 1}, {'R', 1}};
    static const double kTiny[] = {-2.2e-308, 4e-310, 1e-320};   // degrees, every joint 1 to 5
    for (double tiny : kTiny)
        for (const KeyCase &c : kKeys) {
            SCOPED_TRACE(testing::Message() << "joints at " << tiny << ", key " << c.key);
            const double start[7] = {tiny, tiny, tiny, tiny, tiny, 0, 40};
            double axe[7];
            memcpy(axe, start, sizeof axe);
            EXPECT_EQ(c.oki, cartJog((unsigned char)c.key, arm(), &kTool, 0.025, 0.5, 10.0, axe));
            for (int k = 0; k < 7; ++k) EXPECT_TRUE(isfinite(axe[k])) << "joint " << k + 1;
            if (c.oki < 0)
                EXPECT_EQ(0, memcmp(axe, start, sizeof axe));
            else
                EXPECT_NEAR(c.key == 'r' ? 0.5 : -0.5, axe[3] + axe[5], 0.01);
        }
}

}   // namespace
