// SPDX-License-Identifier: MIT
// kinematics/robotdesc.h -- the serial arm's kinematic description and its six built-in rows.
// Joint i's frame, in joint i-1's frame (the base frame for i = 0), is shifted by axisOrigin[i],
// then turned by the joint value (radians) about axisDir[i] when jointType[i] is non-zero, or
// shifted by the joint value (length units) along axisDir[i] when it is zero.
#ifndef KINEMATICS_ROBOTDESC_H
#define KINEMATICS_ROBOTDESC_H

#include "numeric/geom3.h"

struct Robot {
    int nq;             // joint count: 6 for the built-in rows
    int *jointType;     // non-zero revolute, zero sliding
    Vec3 *axisDir;      // unit axis in the previous joint's frame
    Vec3 *axisOrigin;   // joint origin in the previous joint's frame
};

enum { ROBOT_ROWS = 6 };

// "type x y z azimuth elevation" (degrees), read with "%d %lf %lf %lf %lf %lf".
extern const char *const robotRows[ROBOT_ROWS];

// What buildRobot returns: the robot is filled, or its arrays could not be allocated.
enum { ROBOT_BUILT = 0, ROBOT_NO_MEMORY = 1 };

// The one-line text of a buildRobot result. For ROBOT_NO_MEMORY it is the French line a program
// writes on standard output, '\n' included, before it ends with status 1 (start-up cannot go on).
const char *robotText(int result);

// Fills robot from robotRows with heap arrays that live until the process ends. Directions are
// (cos el cos az, cos el sin az, sin el): not normalised again, nominal zeros not snapped.
// Returns ROBOT_BUILT, or ROBOT_NO_MEMORY with nothing kept: nq 0 and the three arrays null.
int buildRobot(Robot *robot);

#endif
