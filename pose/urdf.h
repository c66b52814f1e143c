// SPDX-License-Identifier: MIT
// pose/urdf.h -- the arm as a URDF robot description, for URDF-based tools: the kinematic chain
// exactly as the viewer reads its rows, and the drawing's own solids as visuals.
#ifndef POSE_URDF_H
#define POSE_URDF_H

#include "viewer/viewer.h"

#include <stdio.h>

// Writes robot "kvo_visu_arm" to out: links base, link1 ... link6, tool; continuous joints
// joint1 ... joint6 whose origin is axisOrigin[i] (no turn) and whose axis is axisDir[i], written
// as the unit vector +-x, +-y or +-z exactly when each of its components is within 1e-15 of that
// vector's; the fixed joint tool_joint at toolFrame. Visuals are sized by armDims from linkLength
// and baseHeight, in the viewer's colours, with the fingers at the opening axe[6]. Lengths are the
// robot's units (a link is linkLength = 1 long), multiplied by scale (finite, above 0); URDF tools
// read them as metres. Every number is the shortest decimal that reads back to the same double
// (17 digits at most). v must hold a robot from viewerSetUp: six revolute joints laid out as the
// built-in rows lay them out. Returns 0; -1 when writing to out failed; -2, with nothing written,
// when urdfScaleFits refuses scale.
int urdfWrite(FILE *out, const Viewer *v, double scale);

// 0 when every length of the description that is not 0 stays finite and above 0 at scale (finite,
// above 0); else 1 (a length would overflow) or -1 (one would become 0).
int urdfScaleFits(const Viewer *v, double scale);

#endif
