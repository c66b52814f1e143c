// SPDX-License-Identifier: MIT
// testsupport/kdlchain.h -- the same arm as an Orocos KDL chain, and frames between the two
// libraries. Shared by the KDL comparison tests and the benchmarks, so both measure the mapping
// that the tests check. The programs never link KDL.
#ifndef TESTSUPPORT_KDLCHAIN_H
#define TESTSUPPORT_KDLCHAIN_H

#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <kdl/chain.hpp>
#include <kdl/frames.hpp>
#include <kdl/jntarray.hpp>

// One segment per joint, read from the description. A KDL joint built with an origin and an axis
// has the pose Frame(Rot(axis, q), origin) (revolute) or Frame(origin + q*axis) (sliding): exactly
// the joint's frame in the previous joint's frame. A segment's pose is joint.pose(q)*tip, but the
// tip frame its constructor takes is the tip at q = 0 in the segment's root frame, from which it
// keeps joint.pose(0)^-1*tip. Passing joint.pose(0) = Frame(origin) leaves an exact identity there,
// so the segment is the joint's frame alone and the joint's twist is referred to its tip.
static inline KDL::Chain kdlChain(const Robot *robot)
{
    KDL::Chain chain;
    for (int i = 0; i < robot->nq; ++i) {
        const Vec3 &o = robot->axisOrigin[i], &u = robot->axisDir[i];
        KDL::Joint::JointType type =
            robot->jointType[i] ? KDL::Joint::RotAxis : KDL::Joint::TransAxis;
        KDL::Joint joint(KDL::Vector(o.x, o.y, o.z), KDL::Vector(u.x, u.y, u.z), type);
        chain.addSegment(KDL::Segment(joint, KDL::Frame(KDL::Vector(o.x, o.y, o.z))));
    }
    return chain;
}

// KDL stores rotations row by row, Mat3 column by column.
static inline KDL::Frame kdlFrame(const Frame *f)
{
    KDL::Frame k;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) k.M.data[3 * r + c] = f->R.m[r + 3 * c];
    k.p = KDL::Vector(f->p.x, f->p.y, f->p.z);
    return k;
}

static inline KDL::JntArray kdlJoints(const double *q, int nq)
{
    KDL::JntArray a(nq);
    for (int i = 0; i < nq; ++i) a(i) = q[i];
    return a;
}

#endif
