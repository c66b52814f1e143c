// render/lists.h -- the arm's eight display lists, sized from the robot description.
#ifndef RENDER_LISTS_H
#define RENDER_LISTS_H

enum { ROBOT_LIST_COUNT = 8 };

// RGBA colours handed to glColor3fv (which reads the first three).
extern const float Grey40[4], Grey70[4], Yellow[4], Orange[4];

// Drawing dimensions derived from the link length L and the base height H (length units).
struct ArmDims {
    double columnRadius, pivotRadius, cheekThickness, jointGap, forkThickness, wristRadius,
        collarLength, turretRadius, shoulderDrop, columnHeight, upperArmWidth, forearmWidth,
        collarRadius, sleeveRadius, handWidth, halfHand, wristLugWidth, fingerLength;
};
ArmDims *armDims(ArmDims *dims, double linkLength, double baseHeight);

// Compiles the eight lists in the current GL context: 0 pedestal, 1 turret, 2 upper arm,
// 3 forearm, 4 wrist lug, 5 hand, 6 flange and palm, 7 finger. Each list restores the modelview
// matrix it was called with. Writes *listFirst, *listCount (8) and lists[i] = *listFirst + i;
// switches GL_CULL_FACE on. Prints a French line and exits with 1 if GL or GLU is out of resources.
void buildLists(double linkLength, double baseHeight, unsigned *listFirst, int *listCount,
                unsigned lists[ROBOT_LIST_COUNT]);

#endif
