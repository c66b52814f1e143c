// SPDX-License-Identifier: MIT
// viewer/armdims.h -- the arm's drawing dimensions and colours, with no GL: the display lists are
// built from them, and so is every other picture of the arm (URDF visuals, for one).
#ifndef VIEWER_ARMDIMS_H
#define VIEWER_ARMDIMS_H

// RGBA colours handed to glColor3fv (which reads the first three).
extern const float Grey40[4], Grey70[4], Yellow[4], Orange[4];

// Drawing dimensions derived from the link length L and the base height H (length units).
struct ArmDims {
    double columnRadius, pivotRadius, cheekThickness, jointGap, forkThickness, wristRadius,
        collarLength, turretRadius, shoulderDrop, columnHeight, upperArmWidth, forearmWidth,
        collarRadius, sleeveRadius, handWidth, halfHand, wristLugWidth, fingerLength;
};
ArmDims *armDims(ArmDims *dims, double linkLength, double baseHeight);

// How far each finger sits from the palm's centre, along the last joint's x, for the gripper
// opening axe[6]: 0.001 |opening|, the sign does not matter.
double fingerOffset(double opening);

#endif
