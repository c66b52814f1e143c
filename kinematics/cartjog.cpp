// SPDX-License-Identifier: MIT
#include "kinematics/cartjog.h"

#include "kinematics/kinematics.h"
#include "numeric/dense.h"

#include <math.h>

int cartTarget(Frame *target, double q[NQMAX], unsigned char key, const Robot *robot,
               const Frame *toolFrame, double linStep, double angStep, const double axe[7])
{
    enum { N = 6 };
    double J[6 * NQMAX];
    Frame flange, P;
    Mat3 rot;
    // 2-4. Joints in radians, the tool frame in base coordinates.
    vecNScale(q, DEG_TO_RAD, axe, N);
    kinForward(robot, q, &flange, J);
    frameCompose(&P, &flange, toolFrame);
    // 5. Translations along the base axes; turns about the tool's own axes (right product).
    double a = angStep * DEG_TO_RAD;
    // clang-format off
    switch (key) {
    case 'x': P.p.x += linStep; break;
    case 'X': P.p.x -= linStep; break;
    case 'y': P.p.y += linStep; break;
    case 'Y': P.p.y -= linStep; break;
    case 'z': P.p.z += linStep; break;
    case 'Z': P.p.z -= linStep; break;
    case 'l': matMul(&P.R, &P.R, matRotZ(&rot, a)); break;
    case 'L': matMul(&P.R, &P.R, matRotZ(&rot, -a)); break;
    case 't': matMul(&P.R, &P.R, matRotX(&rot, a)); break;
    case 'T': matMul(&P.R, &P.R, matRotX(&rot, -a)); break;
    case 'r': matMul(&P.R, &P.R, matRotY(&rot, a)); break;
    case 'R': matMul(&P.R, &P.R, matRotY(&rot, -a)); break;
    default: return 0;
    }
    // clang-format on
    // 6. Target flange G with G o toolFrame = P.
    frameRelative(target, &P, toolFrame);
    return 1;
}

int cartJog(unsigned char key, const Robot *robot, const Frame *toolFrame, double linStep,
            double angStep, double dQl, double axe[7])
{
    enum { N = 6 };   // the jog drives exactly the six arm joints
    double dqMax[NQMAX], q[NQMAX] = {0}, d[N];
    Frame G;
    // kinForward fills nq columns of its Jacobian: a longer arm is the solver's limit before that.
    if (robot->nq > NQMAX) return KIN_TOO_MANY_JOINTS;
    // 1. Solver limits.
    vecNFill(dqMax, 0.2, N);
    // No step: the solver would stop at once, but the trip through radians and back would still
    // move axe by rounding.
    if (!cartTarget(&G, q, key, robot, toolFrame, linStep, angStep, axe)) return 0;
    // 7. Solved from the current joints.
    int oki = kinInverse(robot, &G, q, 1000, 0.0005, 0.0005, 0.2, 0.2, dqMax);
    if (oki < 0) return oki;   // the intermediate iterate is discarded
    // 9. Move towards the solution, no joint by more than dQl degrees.
    vecNScale(q, RAD_TO_DEG, q, N);
    vecNSub(d, q, axe, N);
    double ratio[N];
    for (int k = 0; k < N; ++k) ratio[k] = fabs(d[k] / dQl);
    double m = vecNMax(ratio, N);
    if (m > 1.0) vecNScale(d, 1.0 / m, d, N);
    vecNAdd(axe, axe, d, N);
    return oki;
}
