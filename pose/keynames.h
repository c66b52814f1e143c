// SPDX-License-Identifier: MIT
// pose/keynames.h -- the viewer's keys by name, as kvo_pose --keys, the Python module and the
// page's links and key pad take them: the names of the viewer's key table (viewer/keytable.h),
// and a key applied through the viewer's own rules. Needs neither GL nor Eigen.
#ifndef POSE_KEYNAMES_H
#define POSE_KEYNAMES_H

#include "viewer/keytable.h"
#include "viewer/viewer.h"

// A key as the viewer's handlers take it: a character code, or a GLUT special-key code.
typedef ViewerKeyCode PoseKey;

// When name is in the key table (case counts), fills key and returns the table's own copy of the
// name (it lives as long as the program); else null.
const char *poseKeyNamed(PoseKey *key, const char *name);

// Applies key to v through the viewer's own rules. Returns 1 for Escape: the viewer would end
// there, v is unchanged; else 0.
int poseKeyApply(Viewer *v, const PoseKey *key);

#endif
