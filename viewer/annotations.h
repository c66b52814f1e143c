// SPDX-License-Identifier: MIT
// viewer/annotations.h -- what may be drawn over the arm beside the viewer's own picture, on
// request only: the tool point's velocity or force ellipsoid, the lines that line up at the three
// singular configurations with the lost motion at the tool, and the frames of the base, the
// joints and the tool. No GL: pose/annotate.h fills the record from a pose, render/annotate.h
// draws it. Everything is in the robot's base frame (the scene frame lowered by linkLength),
// lengths in the robot description's units.
#ifndef VIEWER_ANNOTATIONS_H
#define VIEWER_ANNOTATIONS_H

#include "numeric/geom3.h"

enum AnnotateEllipsoid { ELLIPSOID_NONE, ELLIPSOID_VELOCITY, ELLIPSOID_FORCE };

// What is asked for; all zero draws nothing and leaves the picture as the viewer draws it.
struct AnnotateOptions {
    int ellipsoid;   // AnnotateEllipsoid
    int singular;    // non-zero: the singular configurations' lines and the lost motion
    int axes;        // non-zero: the frames
};

// The ellipsoids come from the Jacobian's linear rows in base axes, the velocity of the flange
// origin (on this arm the wrist centre), drawn centred at the tool point. The velocity ellipsoid
// is the set the unit ball of joint speeds (1 rad/s) maps onto, times ELLIPSOID_SCALE: its
// semi-axes are ELLIPSOID_SCALE * sigma along the left singular vectors, sigma the singular
// values of the linear rows. The force ellipsoid, the forces that joint torques of norm 1
// balance, has the same axes and semi-axes ELLIPSOID_SCALE / sigma, cut at ELLIPSOID_RADIUS_MAX.
constexpr double ELLIPSOID_SCALE = 0.25, ELLIPSOID_RADIUS_MAX = 2.0;

// How near a singular configuration is, by its distance against the threshold under which the
// analysis calls it near: below it, below twice it, or farther.
enum AnnotateNearness { NEARNESS_FAR, NEARNESS_CLOSE, NEARNESS_NEAR };

// A line drawn from a to b.
struct AnnotateLine {
    Vec3 a, b;
    int nearness;   // AnnotateNearness
};

// Lines: the axes of joints 4 and 6 (wrist), the upper arm and the forearm (elbow), the first
// axis and the wrist centre's distance from it (shoulder). Frames: the base, joints 1 to 6 after
// their own turn (joint 6's is the flange), the tool.
enum { ANNOTATE_LINES = 6, ANNOTATE_FRAMES = 8 };

struct Annotations {
    AnnotateOptions options;
    Vec3 tool;   // the tool point: the ellipsoid's centre and the lost motion's foot
    // The ellipsoid's semi-axes: unit directions and their drawn lengths (0 for a flat one).
    Vec3 axis[3];
    double radius[3];
    AnnotateLine line[ANNOTATE_LINES];
    // The motion the tool cannot make, shown when a configuration is near: the left singular
    // vector of the Jacobian's smallest singular value in base axes, its linear part a direction
    // and its angular part an axis (the two parts' squared lengths add up to 1).
    int lostShown;
    Vec3 lostLinear, lostAngular;
    Frame frame[ANNOTATE_FRAMES];
};

// Nothing asked for: the viewer's picture as it is.
inline bool annotateNothing(const AnnotateOptions *o)
{
    return !o || (!o->ellipsoid && !o->singular && !o->axes);
}

#endif
