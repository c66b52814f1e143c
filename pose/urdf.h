// SPDX-License-Identifier: MIT
// pose/urdf.h -- the arm as a URDF robot description, for URDF-based tools: the kinematic chain
// exactly as the viewer reads its rows, and the drawing's own solids as visuals.
#ifndef POSE_URDF_H
#define POSE_URDF_H

#include "viewer/viewer.h"

#include <stdio.h>

// Writes robot "kvo_visu_arm" to out: links base, link1 ... link6, tool; continuous joints
// joint1 ... joint6 whose origin is axisOrigin[i] (no turn) and whose axis is axisDir[i], every
// number as the shortest decimal that reads back to the same double (17 digits at most, nothing
// snapped); the fixed joint tool_joint at toolFrame. Visuals are sized by armDims from linkLength
// and baseHeight, in the viewer's colours, with the fingers at the opening axe[6]. v must hold a
// robot from viewerSetUp: six revolute joints laid out as the built-in rows lay them out.
// Returns 0, or -1 when writing to out failed.
int urdfWrite(FILE *out, const Viewer *v);

#endif
