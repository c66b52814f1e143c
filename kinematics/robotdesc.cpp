// SPDX-License-Identifier: MIT
#include "kinematics/robotdesc.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

// The runs of blanks belong to the rows as written.
const char *const robotRows[ROBOT_ROWS] = {
    "1 0 0 1.5  0 90",   //
    "1 0 0 0    0  0",   //
    "1 0 1 0    0  0",   //
    "1 0 1 0   90  0",   //
    "1 0 0 0    0  0",   //
    "1 0 0 0   90  0",   //
};

const char *robotText(int result)
{
    switch (result) {
    case ROBOT_BUILT:
        return "description du robot construite";
    case ROBOT_NO_MEMORY:
        // A hex escape takes in every hex digit after it; here it stops at the m, so \xE9 stays
        // one Latin-1 byte.
        return "M\xE9moire insuffisante pour la description du robot !\n";
    }
    return "r\xE9sultat inconnu";
}

int buildRobot(Robot *robot)
{
    robot->nq = ROBOT_ROWS;
    robot->jointType = (int *)malloc(ROBOT_ROWS * sizeof(int));
    robot->axisDir = (Vec3 *)malloc(robot->nq * sizeof(Vec3));
    robot->axisOrigin = (Vec3 *)malloc(robot->nq * sizeof(Vec3));
    // One test serves all three requests: free accepts null, so whichever arrays were obtained are
    // released.
    if (!robot->jointType || !robot->axisDir || !robot->axisOrigin) {
        free(robot->jointType);
        free(robot->axisDir);
        free(robot->axisOrigin);
        *robot = Robot{0, nullptr, nullptr, nullptr};
        return ROBOT_NO_MEMORY;
    }
    for (int i = 0; i < ROBOT_ROWS; ++i) {
        // A field sscanf does not convert keeps its zero.
        int type = 0;
        double x = 0, y = 0, z = 0, az = 0, el = 0;
        // %lf skips leading blanks, so the padding between columns does not matter.
        sscanf(robotRows[i], "%d %lf %lf %lf %lf %lf", &type, &x, &y, &z, &az, &el);
        az *= DEG_TO_RAD;
        el *= DEG_TO_RAD;
        robot->jointType[i] = type;
        robot->axisOrigin[i] = Vec3{x, y, z};
        // Row 0 has azimuth 0 and elevation 90, giving (about 6e-17, 0, 1), a vertical axis; row
        // 3, with 90 and 0, points along y.
        robot->axisDir[i] = Vec3{cos(el) * cos(az), cos(el) * sin(az), sin(el)};
    }
    return ROBOT_BUILT;
}
