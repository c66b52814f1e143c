// SPDX-License-Identifier: MIT
// The closed-form inverse: rows it takes and refuses; for random joint vectors, the singular and
// boundary poses, joints at +-180 degrees and targets at the edge of reach, the solutions hold the
// vector (modulo turns), each one's flange frame is the target, no two are one configuration and
// the count is what the branches say; unreachable targets give no solution and their miss.
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>

#include <math.h>

#include <random>

namespace {

// Solves flange frames in closed form and feeds the joint vectors found back through the forward
// kinematics to see that they land on the same frame. The built-in arm and the closed form derived
// from it are each set up on first use and then shared by the tests. checkVector carries most of
// the work: it turns a joint vector into a target, solves it and examines every branch, and both
// the random and the singular tests call it before checking counts of their own. The remaining
// tests cover refused arms, targets at or past full reach, non-finite targets and angle reduction.
const double PI = 3.141592653589793;

const Robot &arm()
{
    static Robot robot;
    static bool built = false;
    if (!built) buildRobot(&robot), built = true;
    return robot;
}

// The derivation is checked only on the call that performs it. EXPECT is used here, as in
// checkVector, because a gtest ASSERT can only stand in a function returning void.
const ClosedArm &closed()
{
    static ClosedArm c;
    static bool derived = false;
    if (!derived) {
        EXPECT_EQ(closedDerive(&arm(), &c), CLOSED_ARM_DERIVED);
        derived = true;
    }
    return c;
}

Frame flangeOf(const double q[6])
{
    Frame F;
    double J[36];
    kinForward(&arm(), q, &F, J);
    return F;
}

double frameGap(const Frame &a, const Frame &b)
{
    double gap = fmax(fabs(a.p.x - b.p.x), fmax(fabs(a.p.y - b.p.y), fabs(a.p.z - b.p.z)));
    for (int i = 0; i < 9; ++i) gap = fmax(gap, fabs(a.R.m[i] - b.R.m[i]));
    return gap;
}

// Largest joint difference modulo a turn.
double configGap(const double *a, const double *b)
{
    // Reducing the difference, not the angles, keeps neighbours across the half turn close: 179
    // and -179 degrees differ by 358, which reduces to -2, so the gap is 2 degrees.
    double gap = 0;
    for (int k = 0; k < 6; ++k) gap = fmax(gap, fabs(closedReduce(a[k] - b[k])));
    return gap;
}

// Every property of the solutions of q's flange frame, with q's values kept for free joints.
// Returns the branch that holds q.
int checkVector(const double q[6], const char *what)
{
    SCOPED_TRACE(what);
    const Frame target = flangeOf(q);
    ClosedSolutions s;
    const int verdict = closedInverse(&closed(), &target, q, &s);
    EXPECT_EQ(verdict, s.verdict);
    EXPECT_NE(verdict, CLOSED_UNREACHABLE);
    EXPECT_EQ(s.miss, 0);
    int count = 0, holder = -1, family = 0;
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        if (!s.valid[b]) {
            // An invalid branch must hold NaN in all six joints, so using it by mistake cannot
            // pass for a pose.
            for (int k = 0; k < 6; ++k) EXPECT_TRUE(isnan(s.q[b][k])) << b;
            EXPECT_EQ(s.freeJoints[b], 0);
            continue;
        }
        ++count;
        family |= s.freeJoints[b];
        for (int k = 0; k < 6; ++k) {
            // The range is open at -PI and closed at PI, which leaves a half turn only one
            // spelling.
            EXPECT_GT(s.q[b][k], -PI) << b;
            EXPECT_LE(s.q[b][k], PI) << b;
        }
        EXPECT_LE(frameGap(flangeOf(s.q[b]), target), 1e-10) << "branch " << b;
        // The flags say what the joints show.
        const bool back = b & CLOSED_BACK, down = b & CLOSED_DOWN, flip = b & CLOSED_FLIP;
        // Bit 8 marks joint 4 as free, which happens with joint 5 at 0 or 180 degrees. The sign of
        // joint 5 then tells no flip apart, so the flag is compared only when the bit is clear.
        if (!(s.freeJoints[b] & 8)) {
            EXPECT_EQ(s.q[b][4] < 0, flip) << b;
        }
        // With joint 3 at 0 or 180 degrees the two elbow postures coincide and the sign of its
        // sine is rounding noise, so such poses are left out.
        if (fabs(sin(s.q[b][2])) > 1e-9) {
            // Turning the shoulder to the back reverses which sign of joint 3 counts as down: a
            // positive sine means down in front and not down at the back.
            EXPECT_EQ((sin(s.q[b][2]) > 0) != back, down) << b;
        }
        if (configGap(s.q[b], q) <= 1e-9) holder = b;
        for (int c = 0; c < b; ++c) {
            if (!s.valid[c]) continue;
            // This distance is far above the 1e-9 used to recognise q, so two branches cannot both
            // hold q and the returned branch is unambiguous.
            EXPECT_GT(configGap(s.q[b], s.q[c]), 1e-6) << b << " " << c;
        }
    }
    EXPECT_EQ(count, s.count);
    // Merged branches alone do not make a pose singular: a stretched elbow lowers the count to 4
    // but frees no joint, and the verdict stays reached.
    EXPECT_EQ(s.verdict, family ? CLOSED_SINGULAR : CLOSED_REACHED);
    EXPECT_GE(holder, 0) << "the vector is among the solutions";
    return holder;
}

TEST(ClosedForm, DerivedFromTheBuiltInRows)
{
    const ClosedArm &c = closed();
    EXPECT_EQ(c.shoulder.x, 0);
    EXPECT_EQ(c.shoulder.y, 0);
    EXPECT_EQ(c.shoulder.z, 1.5);
    EXPECT_EQ(c.upper, 1);
    EXPECT_EQ(c.fore, 1);
    // The literal is split because a hex escape takes every hex digit that follows; joined, the d
    // of the next word would become part of it.
    EXPECT_STREQ(closedArmText(CLOSED_ARM_DERIVED), "forme close d\xE9"
                                                    "duite des lignes du robot");
}

TEST(ClosedForm, RefusesRowsOfAnotherShape)
{
    struct Row {
        const char *what;
        int nq, joint;   // the row changed, 0-based
        int type;
        Vec3 origin, dir;
        int result;
    };
    // clang-format off
    const Row rows[] = {
        {"five joints",            5, 0, 1, {0, 0, 1.5},     {0, 0, 1},   CLOSED_ARM_NOT_SIX},
        {"a sliding joint",        6, 2, 0, {0, 1, 0},       {1, 0, 0},   CLOSED_ARM_SLIDING},
        {"axis 1 tilted",          6, 0, 1, {0, 0, 1.5},     {0, 0.6, 0.8}, CLOSED_ARM_SHOULDER},
        {"shoulder off axis 1",    6, 1, 1, {0.1, 0, 0},     {1, 0, 0},   CLOSED_ARM_SHOULDER},
        {"axis 3 not parallel",    6, 2, 1, {0, 1, 0},       {0, 0, 1},   CLOSED_ARM_LINKS},
        {"upper link offset",      6, 2, 1, {0.2, 1, 0},     {1, 0, 0},   CLOSED_ARM_LINKS},
        {"wrist offset",           6, 4, 1, {0, 0.1, 0},     {1, 0, 0},   CLOSED_ARM_WRIST},
        {"axis 6 along z",         6, 5, 1, {0, 0, 0},       {0, 0, 1},   CLOSED_ARM_WRIST},
        {"raised shoulder, taken", 6, 1, 1, {0, 0, 0.25},    {1, 0, 0},   CLOSED_ARM_DERIVED},
    };
    // clang-format on
    for (const Row &row : rows) {
        int type[6];
        Vec3 origin[6], dir[6];
        for (int i = 0; i < 6; ++i)
            type[i] = arm().jointType[i], origin[i] = arm().axisOrigin[i],
            dir[i] = arm().axisDir[i];
        // Exactly one row departs from the built-in arm, so the result can be put down to that
        // row. The five-joint case rewrites row 0 with its usual values and changes nq alone.
        type[row.joint] = row.type, origin[row.joint] = row.origin, dir[row.joint] = row.dir;
        const Robot robot = {row.nq, type, dir, origin};
        // The -9 values are markers: a refusal must leave upper as it was, which is checked below.
        ClosedArm c = {{-9, -9, -9}, -9, -9};
        EXPECT_EQ(closedDerive(&robot, &c), row.result) << row.what;
        if (row.result != CLOSED_ARM_DERIVED) {
            EXPECT_EQ(c.upper, -9) << row.what;
            EXPECT_EQ(strncmp(closedArmText(row.result), "Forme close impossible : ", 25), 0);
        } else {
            // The heights of the first two origins add up: 1.5 + 0.25 = 1.75.
            EXPECT_EQ(c.shoulder.z, 1.75);
        }
    }
}

TEST(ClosedForm, RandomVectorsAllEightBranches)
{
    std::mt19937_64 rng(30);
    std::uniform_real_distribution<double> angle(-PI, PI);
    for (int n = 0; n < 20000; ++n) {
        double q[6];
        for (double &v : q) v = angle(rng);
        const int b = checkVector(q, "random vector");
        ClosedSolutions s;
        const Frame target = flangeOf(q);
        // No reference vector is given here: a regular target has no free joint that would need a
        // value from one.
        closedInverse(&closed(), &target, nullptr, &s);
        ASSERT_EQ(s.count, 8) << n;
        ASSERT_EQ(s.verdict, CLOSED_REACHED);
        // The vector's own branch is the one nearest it.
        double near[6];
        ASSERT_EQ(closedNearest(&s, q, near), b);
        for (int k = 0; k < 6; ++k) ASSERT_NEAR(near[k], q[k], 1e-9);
    }
}

TEST(ClosedForm, SingularAndBoundaryPoses)
{
    // Counts follow from merging. With joint 5 at 0, two of the four arm postures have a singular
    // wrist and give one solution each, the other two give two: 2 + 4 = 6. A mask of 11 is 1 + 2 +
    // 8, joints 1, 2 and 4 free.
    struct Row {
        const char *what;
        double deg[6];
        int count;      // distinct configurations
        int freeMask;   // free joints over every branch, bit k for joint k+1
    };
    // clang-format off
    const Row rows[] = {
        {"start pose",                 {0, 60, -120, 0, 60, 0},         8, 0},
        // Shoulder front and back with the elbow mirrored share a forearm: both wrists singular.
        {"wrist: joint 5 at 0",        {10, 50, -100, 30, 0, -40},      6, 8},
        {"wrist: joint 5 at 180",      {10, 50, -100, 30, 180, -40},    6, 8},
        {"elbow stretched",            {20, 30, 0, 10, 40, 50},         4, 0},
        {"elbow stretched, wrist 0",   {20, 30, 0, 10, 0, 50},          2, 8},
        {"all joints zero",            {0, 0, 0, 0, 0, 0},              2, 8},
        {"shoulder: centre on axis 1", {25, 90, 0, 10, 40, 50},         2, 1},
        {"centre on axis 1, bent",     {25, 120, -60, 10, 40, 50},      4, 1},
        {"folded onto the shoulder",   {25, 40, 180, 10, 40, 50},       2, 3},
        {"every joint at 180",         {180, 180, 180, 180, 180, 180},  1, 11},
        {"every joint at -180",        {-180, -180, -180, -180, -180, -180}, 1, 11},
        {"joints at +-180, regular",   {180, -150, 80, -180, 50, 180},  8, 0},
    };
    // clang-format on
    for (const Row &row : rows) {
        double q[6];
        for (int k = 0; k < 6; ++k) q[k] = row.deg[k] * DEG_TO_RAD;
        checkVector(q, row.what);
        ClosedSolutions s;
        const Frame target = flangeOf(q);
        // Solved again because checkVector returns only the branch, while the count and the free
        // joints are needed here.
        closedInverse(&closed(), &target, q, &s);
        int mask = 0;
        for (int b = 0; b < CLOSED_BRANCHES; ++b) mask |= s.freeJoints[b];
        EXPECT_EQ(s.count, row.count) << row.what;
        EXPECT_EQ(mask, row.freeMask) << row.what;
    }
}

TEST(ClosedForm, EdgeOfReach)
{
    // The wrist centre at distance D from the shoulder, in the y-z plane, identity rotation.
    struct Row {
        double D;
        int verdict;
        double miss;
    };
    // Both links measure 1, so full reach is 2. An excess of 1e-13 must be absorbed as rounding,
    // while 1e-9 must already be refused and reported as the miss.
    const Row rows[] = {
        {2.0, CLOSED_REACHED, 0},
        {2 - 1e-13, CLOSED_REACHED, 0},
        {2 - 1e-6, CLOSED_REACHED, 0},
        {2 + 1e-13, CLOSED_REACHED, 0},
        {2 + 1e-9, CLOSED_UNREACHABLE, 1e-9},
        {3.0, CLOSED_UNREACHABLE, 1.0},
        {1e6, CLOSED_UNREACHABLE, 1e6 - 2},
    };
    for (const Row &row : rows)
        for (double elevation : {0.0, 0.7, -2.1, PI / 2}) {
            Frame target = {{0, row.D * cos(elevation), 1.5 + row.D * sin(elevation)},
                            {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
            ClosedSolutions s;
            // Only reachable or not is compared, since a target in reach may also be singular:
            // elevation PI / 2 puts the centre on axis 1.
            EXPECT_EQ(closedInverse(&closed(), &target, nullptr, &s) == CLOSED_UNREACHABLE,
                      row.verdict == CLOSED_UNREACHABLE)
                << row.D;
            if (row.verdict == CLOSED_UNREACHABLE) {
                EXPECT_EQ(s.count, 0);
                // The tolerance grows with D because the rounding of the distance does: 1e-6 at D
                // = 1e6, but about 2e-12 near the edge, well below the 1e-9 miss.
                EXPECT_NEAR(s.miss, row.miss, 1e-12 * row.D);
                for (int b = 0; b < CLOSED_BRANCHES; ++b) EXPECT_FALSE(s.valid[b]);
                // With no valid branch the result is -1 whatever the reference holds; the rotation
                // entries merely supply enough doubles.
                EXPECT_EQ(closedNearest(&s, target.R.m, nullptr), -1);
                continue;
            }
            EXPECT_GT(s.count, 0);
            for (int b = 0; b < CLOSED_BRANCHES; ++b)
                if (s.valid[b]) {
                    const double gap = frameGap(flangeOf(s.q[b]), target);
                    // Exactly at the edge only the reach's own slack is left.
                    EXPECT_LE(gap, 1e-10 + fabs(row.D - 2)) << row.D << " " << b;
                }
        }
}

TEST(ClosedForm, NonFiniteTargetsAreNeverSolved)
{
    for (int at = 0; at < 12; ++at)
        for (double bad : {(double)NAN, (double)INFINITY}) {
            // The centre starts at distance 1 from the shoulder, well within reach, so a refusal
            // can come only from the bad value. Slots 0 to 2 are the position, 3 to 11 the
            // rotation entries.
            Frame target = {{0, 1, 1.5}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
            double *slot = at == 0   ? &target.p.x
                           : at == 1 ? &target.p.y
                           : at == 2 ? &target.p.z
                                     : &target.R.m[at - 3];
            *slot = bad;
            ClosedSolutions s;
            EXPECT_EQ(CLOSED_UNREACHABLE, closedInverse(&closed(), &target, nullptr, &s)) << at;
            EXPECT_EQ(0, s.count);
            EXPECT_TRUE(isnan(s.miss));
        }
}

TEST(ClosedForm, VerdictTexts)
{
    EXPECT_STREQ(closedVerdictText(CLOSED_REACHED), "cible atteinte");
    EXPECT_STREQ(closedVerdictText(CLOSED_UNREACHABLE), "cible hors d'atteinte");
    EXPECT_EQ(closedReduce(-PI), PI);
    EXPECT_EQ(closedReduce(PI), PI);
    EXPECT_EQ(closedReduce(3 * PI), PI);
    // 1e6 is about 0.057 of a turn short of 159155 turns, so both sides are near -0.36, far from
    // the half turn where the two conventions could differ in sign.
    EXPECT_NEAR(closedReduce(1e6), remainder(1e6, 2 * PI), 1e-9);
}

}   // namespace
