// SPDX-License-Identifier: MIT
// kinematics/cartjog.h -- one Cartesian step of the tool, solved back to the joints.
#ifndef KINEMATICS_CARTJOG_H
#define KINEMATICS_CARTJOG_H

#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

// One step for key x X y Y z Z (tool position +-linStep along the base axes) or l L t T r R
// (tool turned +-angStep degrees about its own z, x, y axis); lowercase is the positive sense, any
// other key asks for no change. toolFrame is the tool in flange axes. axe holds the joint values
// in degrees (axe[6], the gripper opening, is never touched). The robot must have 6 joints.
// Returns the kinInverse result for oki; axe moves only when it is >= 0, every joint by at most
// dQl degrees (the change is shrunk as a whole when one would move further). A limit result
// (kinLimit: the robot's joint count) is the caller's to end on.
// The jog's steps before the solver: q's first six entries (radians) from axe's six joints, and
// the flange frame target that puts the tool where key moves it; kinForward reads the robot's nq
// entries of q, those beyond six as the caller left them. Returns 0, target unwritten, for a key
// that asks for no change. The robot must have at most NQMAX joints.
int cartTarget(Frame *target, double q[NQMAX], unsigned char key, const Robot *robot,
               const Frame *toolFrame, double linStep, double angStep, const double axe[7]);

int cartJog(unsigned char key, const Robot *robot, const Frame *toolFrame, double linStep,
            double angStep, double dQl, double axe[7]);

#endif
