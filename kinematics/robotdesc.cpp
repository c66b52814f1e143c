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

void buildRobot(Robot *robot)
{
    // Must be set before the allocations below: the two Vec3 arrays take their length from it.
    robot->nq = ROBOT_ROWS;
    robot->jointType = (int *)malloc(ROBOT_ROWS * sizeof(int));
    robot->axisDir = (Vec3 *)malloc(robot->nq * sizeof(Vec3));
    robot->axisOrigin = (Vec3 *)malloc(robot->nq * sizeof(Vec3));
    // One test covers all three requests; exit ends the process, so an array already obtained
    // needs no free.
    if (!robot->jointType || !robot->axisDir || !robot->axisOrigin) {
        fputs("M\xE9moire insuffisante pour la description du robot !\n", stdout);
        exit(1);
    }
    for (int i = 0; i < ROBOT_ROWS; ++i) {
        int type = 0;
        double x = 0, y = 0, z = 0, az = 0, el = 0;
        // Each conversion skips leading blanks, so uneven runs between columns do not matter.
        sscanf(robotRows[i], "%d %lf %lf %lf %lf %lf", &type, &x, &y, &z, &az, &el);
        az *= DEG_TO_RAD;
        el *= DEG_TO_RAD;
        robot->jointType[i] = type;
        robot->axisOrigin[i] = Vec3{x, y, z};
        // Azimuth 0, elevation 90 (row 0) gives about (6e-17, 0, 1), the z axis; azimuth 90,
        // elevation 0 (row 3) gives about (6e-17, 1, 0), the y axis.
        robot->axisDir[i] = Vec3{cos(el) * cos(az), cos(el) * sin(az), sin(el)};
    }
}
