// SPDX-License-Identifier: MIT
// render/lists.h -- the arm's eight display lists, sized from the robot description.
#ifndef RENDER_LISTS_H
#define RENDER_LISTS_H

#include "viewer/armdims.h"
#include "viewer/sceneview.h"   // ROBOT_LIST_COUNT

// What buildLists returns: the lists are built, or the resource that GL or GLU could not give.
enum {
    LISTS_BUILT = 0,
    LISTS_NO_QUADRIC = 1,   // gluNewQuadric failed
    LISTS_NO_SOLIDS = 2,    // solidNew failed
    LISTS_NO_IDS = 3        // glGenLists gave no block of ids
};

// The one-line text of a buildLists result. For a failure it is the French line a program writes
// on standard output, '\n' included, before it ends with status 1 (start-up cannot go on).
const char *listsText(int result);

// Compiles the eight lists in the current GL context: 0 pedestal, 1 turret, 2 upper arm,
// 3 forearm, 4 wrist lug, 5 hand, 6 flange and palm, 7 finger. Each list restores the modelview
// matrix it was called with. Writes *listFirst, *listCount (8) and lists[i] = *listFirst + i;
// switches GL_CULL_FACE on. Returns LISTS_BUILT, or the failure with nothing compiled and every
// GLU or solid object it made deleted again (*listCount is 0 then).
int buildLists(double linkLength, double baseHeight, unsigned *listFirst, int *listCount,
               unsigned lists[ROBOT_LIST_COUNT]);

#endif
