// SPDX-License-Identifier: MIT
#include "viewer/armdims.h"

#include <math.h>

const float Grey40[4] = {0.4f, 0.4f, 0.4f, 1.0f};
const float Grey70[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const float Yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float Orange[4] = {0.6953125f, 0.2421875f, 0.00390625f, 1.0f};

ArmDims *armDims(ArmDims *dims, double linkLength, double baseHeight)
{
    const double L = linkLength, H = baseHeight;
    ArmDims a;
    a.columnRadius = 0.25 * L;
    a.pivotRadius = a.columnRadius / sqrt(2.0);
    a.cheekThickness = 0.05 * L;
    a.jointGap = 0.02 * L;
    a.forkThickness = 0.04 * L;
    a.wristRadius = 0.06 * L;
    a.collarLength = 0.1 * L;
    a.turretRadius = 1.05 * a.columnRadius;
    a.shoulderDrop = 1.5 * a.pivotRadius;
    a.columnHeight = H - a.columnRadius - a.shoulderDrop - a.collarLength;
    // Each moving member is jointGap narrower than the opening that holds it.
    a.upperArmWidth = 2 * (a.pivotRadius - a.cheekThickness) - a.jointGap;
    a.forearmWidth = 2 * (a.upperArmWidth / 2 - a.forkThickness) - a.jointGap;
    // The octagon whose flat faces lie at pivotRadius: it encloses the forearm's section.
    a.collarRadius = a.pivotRadius / cos(0.39269908169872414);
    a.sleeveRadius = 0.8 * a.collarRadius;
    // The hand block's corners lie on the sleeve's circle.
    a.handWidth = 2 * sqrt(a.sleeveRadius * a.sleeveRadius - a.wristRadius * a.wristRadius);
    a.halfHand = a.handWidth / 2;
    a.wristLugWidth = 2 * (a.halfHand - a.forkThickness) - a.jointGap;
    a.fingerLength = 0.75 * a.halfHand;
    *dims = a;
    return dims;
}

double fingerOffset(double opening)
{
    return 0.001 * fabs(opening);
}
