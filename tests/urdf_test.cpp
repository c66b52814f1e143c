// SPDX-License-Identifier: MIT
// The URDF description of the arm, read back by urdfdom and by KDL's own URDF parser: the joints
// carry the robot rows' numbers bit for bit (the axes as the unit vectors they stand for), --scale
// multiplies every length, and the chain KDL builds from the text moves its flange and tool
// exactly as kinForward and the tool frame do, at any scale.
#include "pose/cli.h"
#include "pose/urdf.h"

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
#include <vector>

namespace {

// What kvo_pose --urdf prints, with --scale when scale is given.
std::string urdfText(const char *scale = nullptr)
{
    char name[] = "kvo_pose", option[] = "--urdf", scaleOption[] = "--scale";
    std::string factor = scale ? scale : "";
    char *argv[] = {name, option, scaleOption, &factor[0], nullptr};
    std::string out, err;
    EXPECT_EQ(0, poseCapture(scale ? 4 : 2, argv, &out, &err)) << err;
    return out;
}

// Our own reading of the rule for the axes: within 1e-15 of +-x, +-y or +-z in every component,
// that unit vector exactly; any other axis as the rows give it.
Vec3 expectedAxis(const Vec3 &a)
{
    const Vec3 units[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3 &u : units)
        if (fabs(a.x - u.x) <= 1e-15 && fabs(a.y - u.y) <= 1e-15 && fabs(a.z - u.z) <= 1e-15)
            return u;
    return a;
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
        const Vec3 &p = i < 6 ? v.model.robot.axisOrigin[i] : v.model.toolFrame.p;
        EXPECT_EQ(p.x, o.position.x);   // exact: every digit written, nothing snapped
        EXPECT_EQ(p.y, o.position.y);
        EXPECT_EQ(p.z, o.position.z);
        if (i == 6) {
            EXPECT_EQ(urdf::Joint::FIXED, j->type);
            continue;
        }
        EXPECT_EQ(urdf::Joint::CONTINUOUS, j->type);
        const Vec3 axis = expectedAxis(v.model.robot.axisDir[i]);
        EXPECT_EQ(axis.x, j->axis.x);
        EXPECT_EQ(axis.y, j->axis.y);
        EXPECT_EQ(axis.z, j->axis.z);
        EXPECT_FALSE(signbit(j->axis.x) || signbit(j->axis.y) || signbit(j->axis.z) ||
                     j->axis.x + j->axis.y + j->axis.z != 1)
            << "the built-in axes are +x, +y or +z";
    }
    // The rows carry cos(pi/2) = 6.1e-17 where a unit axis has 0: written as the 0 it stands for.
    EXPECT_NE(0.0, v.model.robot.axisDir[0].x);
    EXPECT_EQ(0.0, model->getJoint("joint1")->axis.x);
    EXPECT_EQ(std::string::npos, urdfText().find("e-17"));
}

// The axis rule's edges: 1e-15 off is a unit vector, 2e-15 off is not; every sign.
TEST(Urdf, AxesNearAUnitVectorAreThatVector)
{
    const struct {
        Vec3 row, written;
    } rows[] = {
        {{6.123233995736766e-17, 0, 1}, {0, 0, 1}},
        {{1e-15, -1e-15, -1 + 1e-15}, {0, 0, -1}},
        {{-1, 1e-15, 0}, {-1, 0, 0}},
        {{2e-15, 1, 0}, {2e-15, 1, 0}},
        {{0.6, 0.8, 0}, {0.6, 0.8, 0}},
    };
    for (const auto &r : rows) {
        Viewer v = viewerStartRecord();
        v.model.robot.axisDir[3] = r.row;   // the rows are the viewer's own: a copy is changed here
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        ASSERT_EQ(0, urdfWrite(out, &v, 1));
        fclose(out);
        urdf::ModelInterfaceSharedPtr model = urdf::parseURDF(std::string(text, size));
        free(text);
        ASSERT_TRUE(model);
        const urdf::Vector3 &a = model->getJoint("joint4")->axis;
        SCOPED_TRACE(std::to_string(r.row.x) + " " + std::to_string(r.row.y));
        EXPECT_EQ(r.written.x, a.x);
        EXPECT_EQ(r.written.y, a.y);
        EXPECT_EQ(r.written.z, a.z);
        EXPECT_FALSE(signbit(a.x) && r.written.x == 0) << "no -0";
    }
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

// Largest |a - b| over the position divided by scale, and over the rotation.
double frameDifference(const Frame &f, const KDL::Frame &k, double scale)
{
    double worst = 0;
    for (int r = 0; r < 3; ++r) {
        worst = fmax(worst, fabs((&f.p.x)[r] - k.p(r) / scale));
        for (int c = 0; c < 3; ++c) worst = fmax(worst, fabs(f.R.m[r + 3 * c] - k.M(r, c)));
    }
    return worst;
}

// At every scale the chain KDL builds from the text moves as kinForward does, its positions
// multiplied by the scale and its rotations unchanged.
TEST(Urdf, KdlParserChainMovesAsKinForward)
{
    const Viewer &v = viewerStartRecord();
    const struct {
        const char *arg;
        double scale;
    } scales[] = {{nullptr, 1}, {"0.3", 0.3}, {"1000", 1000}, {"1e-6", 1e-6}, {"7.25", 7.25}};
    for (const auto &s : scales) {
        SCOPED_TRACE(s.scale);
        KDL::Tree tree;
        ASSERT_TRUE(kdl_parser::treeFromString(urdfText(s.arg), tree));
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
            kinForward(&v.model.robot, q, &flange, J);
            frameCompose(&tool, &flange, &v.model.toolFrame);
            KDL::Frame F, T;
            ASSERT_GE(fkFlange.JntToCart(qk, F), 0);
            ASSERT_GE(fkTool.JntToCart(qk, T), 0);
            const double df = frameDifference(flange, F, s.scale);
            const double dt = frameDifference(tool, T, s.scale);
            if (!(df <= worstFlange)) worstFlange = df;   // a NaN is kept as the worst
            if (!(dt <= worstTool)) worstTool = dt;
        }
        EXPECT_LE(worstFlange, 1e-12);
        EXPECT_LE(worstTool, 1e-12);
        if (s.scale == 1) {
            RecordProperty("worst_flange", std::to_string(worstFlange));
            RecordProperty("worst_tool", std::to_string(worstTool));
        }
        printf("scale %g, worst difference over 1000 random poses: flange %.3g, tool %.3g\n",
               s.scale, worstFlange, worstTool);
    }
}

// --scale multiplies every length of the description and nothing else: each joint origin, each
// visual's offset and size is the unscaled one times S, to the last bit; turns, axes, materials
// stay.
TEST(Urdf, ScaleMultipliesEveryLength)
{
    urdf::ModelInterfaceSharedPtr one = urdf::parseURDF(urdfText());
    ASSERT_TRUE(one);
    for (const char *arg : {"0.3", "2.5", "1e-3"}) {
        SCOPED_TRACE(arg);
        const double S = atof(arg);
        urdf::ModelInterfaceSharedPtr big = urdf::parseURDF(urdfText(arg));
        ASSERT_TRUE(big);
        auto samePose = [S](const urdf::Pose &a, const urdf::Pose &b) {
            EXPECT_EQ(a.position.x * S, b.position.x);
            EXPECT_EQ(a.position.y * S, b.position.y);
            EXPECT_EQ(a.position.z * S, b.position.z);
            double r0, p0, y0, r1, p1, y1;
            a.rotation.getRPY(r0, p0, y0);
            b.rotation.getRPY(r1, p1, y1);
            EXPECT_EQ(r0, r1);
            EXPECT_EQ(p0, p1);
            EXPECT_EQ(y0, y1);
        };
        ASSERT_EQ(one->joints_.size(), big->joints_.size());
        for (const auto &j : one->joints_) {
            SCOPED_TRACE(j.first);
            urdf::JointConstSharedPtr k = big->getJoint(j.first);
            ASSERT_TRUE(k);
            samePose(j.second->parent_to_joint_origin_transform,
                     k->parent_to_joint_origin_transform);
            EXPECT_EQ(j.second->axis.x, k->axis.x);
            EXPECT_EQ(j.second->axis.y, k->axis.y);
            EXPECT_EQ(j.second->axis.z, k->axis.z);
        }
        int visuals = 0;
        ASSERT_EQ(one->links_.size(), big->links_.size());
        for (const auto &l : one->links_) {
            SCOPED_TRACE(l.first);
            const auto &a = l.second->visual_array, &b = big->getLink(l.first)->visual_array;
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i, ++visuals) {
                samePose(a[i]->origin, b[i]->origin);
                EXPECT_EQ(a[i]->material_name, b[i]->material_name);
                ASSERT_EQ(a[i]->geometry->type, b[i]->geometry->type);
                if (a[i]->geometry->type == urdf::Geometry::BOX) {
                    const auto &x = (const urdf::Box &)*a[i]->geometry;
                    const auto &y = (const urdf::Box &)*b[i]->geometry;
                    EXPECT_EQ(x.dim.x * S, y.dim.x);
                    EXPECT_EQ(x.dim.y * S, y.dim.y);
                    EXPECT_EQ(x.dim.z * S, y.dim.z);
                } else {
                    ASSERT_EQ(urdf::Geometry::CYLINDER, a[i]->geometry->type);
                    const auto &x = (const urdf::Cylinder &)*a[i]->geometry;
                    const auto &y = (const urdf::Cylinder &)*b[i]->geometry;
                    EXPECT_EQ(x.radius * S, y.radius);
                    EXPECT_EQ(x.length * S, y.length);
                }
            }
        }
        EXPECT_GT(visuals, 20);
    }
}

// A scale that is no finite number above 0, or that would take a length out of the doubles'
// range, is refused with status 2 and nothing written; the extremes that still fit are taken.
TEST(Urdf, BadScalesAreRefused)
{
    const struct {
        std::vector<std::string> args;
        const char *message;   // the first line, whole; null: accepted
    } rows[] = {
        {{"--urdf", "--scale", "0"}, "--scale: \"0\" is not above 0: it multiplies every length"},
        {{"--urdf", "--scale", "-0"}, "--scale: \"-0\" is not above 0: it multiplies every length"},
        {{"--urdf", "--scale", "-2"}, "--scale: \"-2\" is not above 0: it multiplies every length"},
        {{"--urdf", "--scale", "nan"}, "--scale: \"nan\" is not finite"},
        {{"--urdf", "--scale", "inf"}, "--scale: \"inf\" is not finite"},
        {{"--urdf", "--scale", "1e999"}, "--scale: \"1e999\" is not finite"},
        {{"--urdf", "--scale", "0,3"},
         "--scale: \"0,3\" is not a number (write decimals with a point: 1.5)"},
        {{"--urdf", "--scale", "x2"}, "--scale: \"x2\" is not a number"},
        {{"--urdf", "--scale"}, "--scale needs a factor for the lengths, such as 0.25"},
        {{"--urdf", "--scale", "1", "--scale", "2"}, "--scale is given twice"},
        {{"--scale", "2", "--urdf", "--json"},
         "--urdf describes the built-in arm: give it alone, or with --scale"},
        {{"--scale", "2"}, "--scale sizes the arm of --urdf: give --urdf too"},
        {{"--scale", "2", "--keys", "x"}, "--scale sizes the arm of --urdf: give --urdf too"},
        {{"--urdf", "--scale", "1.5e308"},
         "--scale: \"1.5e308\" is too large: some lengths would overflow"},
        {{"--urdf", "--scale", "1e-323"},
         "--scale: \"1e-323\" is too small: some lengths would become 0"},
        {{"--urdf", "--scale", "1e308"}, nullptr},
        {{"--urdf", "--scale", "1e-320"}, nullptr},
        {{"--scale", "0.5", "--urdf"}, nullptr},
    };
    for (const auto &r : rows) {
        std::vector<std::string> copy = r.args;
        std::vector<char *> argv{(char *)"kvo_pose"};
        for (std::string &a : copy) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        SCOPED_TRACE(r.args.back());
        std::string out, err;
        const int status = poseCapture((int)argv.size() - 1, argv.data(), &out, &err);
        if (!r.message) {
            EXPECT_EQ(0, status) << err;
            EXPECT_TRUE(urdf::parseURDF(out));
            continue;
        }
        EXPECT_EQ(2, status);
        EXPECT_EQ("", out);
        EXPECT_EQ(std::string("kvo_pose: ") + r.message +
                      "\nTry 'kvo_pose --help' for the usage.\n",
                  err);
    }
}

}   // namespace
