// SPDX-License-Identifier: MIT
// The URDF description of the arm, read back by urdfdom and by KDL's own URDF parser: the joints
// carry the robot rows' numbers bit for bit, and the chain KDL builds from the text moves its
// flange and tool exactly as kinForward and the tool frame do.
#include "pose/cli.h"

#include "viewer/armdims.h"
#include "viewer/viewer.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/tree.hpp>
#include <kdl_parser/kdl_parser.hpp>
#include <urdf_parser/urdf_parser.h>

#include <math.h>
#include <random>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

// What kvo_pose --urdf prints.
std::string urdfText()
{
    char name[] = "kvo_pose", option[] = "--urdf";
    char *argv[] = {name, option, nullptr};
    std::string out, err;
    EXPECT_EQ(0, poseCapture(2, argv, &out, &err)) << err;
    return out;
}

TEST(Urdf, JointsCarryTheRobotRowsExactly)
{
    const Viewer &v = viewerStartRecord();
    urdf::ModelInterfaceSharedPtr model = urdf::parseURDF(urdfText());
    ASSERT_TRUE(model);
    EXPECT_EQ("kvo_visu_arm", model->getName());
    EXPECT_EQ("base", model->getRoot()->name);
    const char *links[] = {"base", "link1", "link2", "link3", "link4", "link5", "link6", "tool"};
    EXPECT_EQ(8u, model->links_.size());
    EXPECT_EQ(7u, model->joints_.size());
    for (int i = 0; i < 7; ++i) {
        const std::string name = i < 6 ? "joint" + std::to_string(i + 1) : "tool_joint";
        SCOPED_TRACE(name);
        urdf::JointConstSharedPtr j = model->getJoint(name);
        ASSERT_TRUE(j);
        EXPECT_EQ(links[i], j->parent_link_name);
        EXPECT_EQ(links[i + 1], j->child_link_name);
        const urdf::Pose &o = j->parent_to_joint_origin_transform;
        double qx, qy, qz, qw;
        o.rotation.getQuaternion(qx, qy, qz, qw);
        EXPECT_EQ(1.0, qw);   // no joint frame is turned: the rows turn nothing at zero
        const Vec3 &p = i < 6 ? v.robot.axisOrigin[i] : v.toolFrame.p;
        EXPECT_EQ(p.x, o.position.x);   // exact: every digit written, nothing snapped
        EXPECT_EQ(p.y, o.position.y);
        EXPECT_EQ(p.z, o.position.z);
        if (i == 6) {
            EXPECT_EQ(urdf::Joint::FIXED, j->type);
            continue;
        }
        EXPECT_EQ(urdf::Joint::CONTINUOUS, j->type);
        EXPECT_EQ(v.robot.axisDir[i].x, j->axis.x);
        EXPECT_EQ(v.robot.axisDir[i].y, j->axis.y);
        EXPECT_EQ(v.robot.axisDir[i].z, j->axis.z);
    }
    EXPECT_NE(0.0, model->getJoint("joint1")->axis.x) << "the 6e-17 of cos(pi/2) is kept";
}

TEST(Urdf, MaterialsAreTheViewersColours)
{
    urdf::ModelInterfaceSharedPtr model = urdf::parseURDF(urdfText());
    ASSERT_TRUE(model);
    struct Case {
        const char *name;
        const float *rgba;
    } cases[] = {{"Grey40", Grey40}, {"Grey70", Grey70}, {"Yellow", Yellow}, {"Orange", Orange}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        urdf::MaterialSharedPtr m = model->getMaterial(c.name);
        ASSERT_TRUE(m);
        EXPECT_EQ(c.rgba[0], m->color.r);
        EXPECT_EQ(c.rgba[1], m->color.g);
        EXPECT_EQ(c.rgba[2], m->color.b);
        EXPECT_EQ(c.rgba[3], m->color.a);
    }
    // Every link the viewer draws has visuals; the tool frame is a point, not a member.
    for (const char *name : {"base", "link1", "link2", "link3", "link4", "link5", "link6"})
        EXPECT_FALSE(model->getLink(name)->visual_array.empty()) << name;
    EXPECT_TRUE(model->getLink("tool")->visual_array.empty());
}

// Largest |a - b| over the position and the rotation.
double frameDifference(const Frame &f, const KDL::Frame &k)
{
    double worst = 0;
    for (int r = 0; r < 3; ++r) {
        worst = fmax(worst, fabs((&f.p.x)[r] - k.p(r)));
        for (int c = 0; c < 3; ++c) worst = fmax(worst, fabs(f.R.m[r + 3 * c] - k.M(r, c)));
    }
    return worst;
}

TEST(Urdf, KdlParserChainMovesAsKinForward)
{
    const Viewer &v = viewerStartRecord();
    KDL::Tree tree;
    ASSERT_TRUE(kdl_parser::treeFromString(urdfText(), tree));
    KDL::Chain toFlange, toTool;
    ASSERT_TRUE(tree.getChain("base", "link6", toFlange));
    ASSERT_TRUE(tree.getChain("base", "tool", toTool));
    ASSERT_EQ(6u, toFlange.getNrOfJoints());
    ASSERT_EQ(6u, toTool.getNrOfJoints());
    KDL::ChainFkSolverPos_recursive fkFlange(toFlange), fkTool(toTool);
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    double worstFlange = 0, worstTool = 0;
    for (int n = 0; n < 1000; ++n) {
        double q[6], J[36];
        KDL::JntArray qk(6);
        for (int i = 0; i < 6; ++i) qk(i) = q[i] = angle(rng);
        Frame flange, tool;
        kinForward(&v.robot, q, &flange, J);
        frameCompose(&tool, &flange, &v.toolFrame);
        KDL::Frame F, T;
        ASSERT_GE(fkFlange.JntToCart(qk, F), 0);
        ASSERT_GE(fkTool.JntToCart(qk, T), 0);
        const double df = frameDifference(flange, F), dt = frameDifference(tool, T);
        if (!(df <= worstFlange)) worstFlange = df;   // a NaN is kept as the worst
        if (!(dt <= worstTool)) worstTool = dt;
    }
    EXPECT_LE(worstFlange, 1e-12);
    EXPECT_LE(worstTool, 1e-12);
    RecordProperty("worst_flange", std::to_string(worstFlange));
    RecordProperty("worst_tool", std::to_string(worstTool));
    printf("worst difference over 1000 random poses: flange %.3g, tool %.3g\n", worstFlange,
           worstTool);
}

}   // namespace
