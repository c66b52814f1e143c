// SPDX-License-Identifier: MIT
// pose/annotate.h -- the drawings over the arm (viewer/annotations.h) for a pose, from the same
// analysis kvo_pose --explain prints (pose/poseinfo.h): the Jacobian, the singular
// configurations' distances and thresholds. No GL; render/annotate.h draws the result.
#ifndef POSE_ANNOTATE_H
#define POSE_ANNOTATE_H

#include "viewer/annotations.h"
#include "viewer/viewer.h"

// The annotations of v's pose (v->model.axe, its robot and tool frame) that o asks for; those not
// asked for are left unset. The robot is the one poseAnalyse takes: six revolute joints, a
// spherical wrist. Nothing from the heap.
Annotations *annotate(Annotations *a, const AnnotateOptions *o, const Viewer *v);

// The Jacobian's linear rows in base axes, per radian of each joint, column by column (3 rows, 6
// columns), from the flange frame and the Jacobian in flange axes (pose/poseinfo.h's). On this arm
// the flange origin is the wrist centre: joints 4 to 6 do not move it.
void linearRows(double Jv[18], const Frame *flange, const double *J);

#endif
