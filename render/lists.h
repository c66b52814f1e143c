// SPDX-License-Identifier: MIT
// render/lists.h -- the arm's eight display lists, sized from the robot description.
#ifndef RENDER_LISTS_H
#define RENDER_LISTS_H

#include "viewer/armdims.h"
#include "viewer/sceneview.h"   // ROBOT_LIST_COUNT

// Compiles the eight lists in the current GL context: 0 pedestal, 1 turret, 2 upper arm,
// 3 forearm, 4 wrist lug, 5 hand, 6 flange and palm, 7 finger. Each list restores the modelview
// matrix it was called with. Writes *listFirst, *listCount (8) and lists[i] = *listFirst + i;
// switches GL_CULL_FACE on. Prints a French line and exits with 1 if GL or GLU is out of resources.
void buildLists(double linkLength, double baseHeight, unsigned *listFirst, int *listCount,
                unsigned lists[ROBOT_LIST_COUNT]);

#endif
