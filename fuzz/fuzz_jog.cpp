// SPDX-License-Identifier: MIT
// fuzz_jog -- cartJog over key sequences from the twelve Cartesian keys, and kinInverse on its own,
// both on the built-in arm from chosen joint values.
//
// What is fed: finite joint values only. The viewer's joints are sums of 0.5 degree key steps and
// jog changes, so they are always finite; an infinite or NaN joint would make NaN sines at once,
// and no key can produce one. Within the finite doubles the fuzzer takes
//   - reachable values: the start pose plus any number of 0.5 degree steps (up to 4 turns away)
//     plus a jog remainder;
//   - singular poses (all joints zero, the wrist with joint 5 at 0, the elbow stretched or folded,
//     the wrist centre on the first axis) and points within 1e-1 to 1e-15 of them;
//   - finite values of any size, up to DBL_MAX: sin and cos are exact there, and a correction
//     smaller than half a unit in the last place simply leaves the joint where it is.
// dQl is a multiple of 0.5 from 0.5 up (the keys keep it there), the gripper entry anything finite.
//
// Checked for cartJog, key after key: the result is k >= 0, -2 or -3; axe stays finite; axe[6]
// never changes; a failed jog leaves axe as it was; a successful one moves no joint by more than
// dQl, allowing dQl*1e-12 for the product and the rounding of axe + d itself (half a unit in the
// last place of axe, which only matters for joints far beyond any reachable value).
// Checked for kinInverse with a small pass budget: the same result codes with k <= maxIter; the
// joints stay finite; a success meets both tolerances strictly at the joints it returns; a single
// correction (budget 0, result -2) moves no joint further than its dqMax; a result of -3 at the
// first pass leaves the joints untouched.
#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include "fuzzinput.h"

#include <float.h>

namespace {

const char kKeys[12] = {'x', 'X', 'y', 'Y', 'z', 'Z', 'l', 'L', 't', 'T', 'r', 'R'};
const double kSingular[][6] = {
    {0, 0, 0, 0, 0, 0},         // Jacobian with a zero row
    {0, 60, -120, 0, 0, 0},     // wrist: joints 4 and 6 in line
    {0, 0, 90, 0, 60, 0},       // elbow stretched
    {0, 30, -90, 0, 45, 0},     // elbow folded
    {0, 0, 90, 0, 0, 0},        // stretched up: wrist centre on the first axis, wrist in line
    {35, 0, -90, 20, 60, 10},   // wrist centre on the first axis
};

// The viewer's start state: the robot, the start pose, the tool frame and the key steps.
const Viewer *start()
{
    return &viewerStartRecord();
}

const Robot *arm()
{
    return &start()->model.robot;
}

// One joint value in degrees of the given class.
double takeJoint(FuzzInput *in, unsigned cls, int k)
{
    switch (cls) {
    case 0:
        return start()->model.axe[k] + start()->model.angStep * takeInt(in, -2880, 2880) +
               takeRange(in, -10, 10);
    case 1: {
        const double *pose = kSingular[takeByte(in) % (sizeof kSingular / sizeof kSingular[0])];
        unsigned near = takeByte(in) % 16;   // 0: exactly there, else 10^-near away
        return pose[k] + (near ? ((takeByte(in) & 1) ? -1 : 1) * pow(10.0, -(double)near) : 0.0);
    }
    case 2:
        return ldexp(takeRange(in, -1, 1), takeInt(in, 0, 1023));
    default:
        return takeFiniteDouble(in);
    }
}

bool allFinite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!isfinite(v[i])) return false;
    return true;
}

// Position and orientation errors of the flange at q against target, as the solver defines them.
void errors(const double *q, const Frame *target, double *errPos, double *errOri)
{
    Frame F;
    double J[6 * 6];
    Vec3 ep, eo;
    Mat3 M;
    kinForward(arm(), q, &F, J);
    matTransVec(&ep, &target->R, vecSub(&ep, &target->p, &F.p));
    *errPos = vecNorm(&ep);
    matTransMul(&M, &F.R, &target->R);
    const double *m = M.m;
    eo = Vec3{0.5 * (m[5] - m[7]), 0.5 * (m[6] - m[2]), 0.5 * (m[1] - m[3])};
    *errOri = m[0] + m[4] + m[8] < 1.0 ? 1.0 : vecNorm(&eo);
}

void fuzzJog(FuzzInput *in)
{
    const Viewer *v = start();
    double axe[7];
    for (int k = 0; k < 6; ++k) axe[k] = takeJoint(in, takeByte(in) % 4, k);
    axe[6] = (takeByte(in) & 1) ? takeFiniteDouble(in) : v->model.axe[6];
    const double dQl = 0.5 * (1 + takeInt(in, 0, 3999));

    for (int step = 0; step < 10 && in->n > 0; ++step) {
        const unsigned char key = (unsigned char)kKeys[takeByte(in) % 12];
        double old[7];
        memcpy(old, axe, sizeof axe);
        int oki =
            cartJog(key, arm(), &v->model.toolFrame, v->model.linStep, v->model.angStep, dQl, axe);
        FUZZ_CHECK((oki >= 0 && oki <= 1000) || oki == KIN_NO_CONVERGENCE || oki == KIN_SINGULAR);
        FUZZ_CHECK(allFinite(axe, 7));
        FUZZ_CHECK(memcmp(&axe[6], &old[6], sizeof(double)) == 0);
        if (oki < 0) {
            FUZZ_CHECK(memcmp(axe, old, sizeof axe) == 0);
            continue;
        }
        for (int k = 0; k < 6; ++k) {
            double big = fabs(axe[k]) > fabs(old[k]) ? fabs(axe[k]) : fabs(old[k]);
            FUZZ_CHECK(fabs(axe[k] - old[k]) <= dQl * (1 + 1e-12) + big * DBL_EPSILON);
        }
    }
}

void fuzzInverse(FuzzInput *in)
{
    double q[6], q0[6], dqMax[6], qt[6];
    unsigned cls = takeByte(in) % 4;
    for (int k = 0; k < 6; ++k) q[k] = takeJoint(in, cls, k) * DEG_TO_RAD;
    // Target: the flange at nearby joints (reachable), or any frame within and beyond reach.
    Frame target;
    double J[6 * 6];
    if (takeByte(in) & 1) {
        for (int k = 0; k < 6; ++k) qt[k] = q[k] + takeRange(in, -0.5, 0.5);
        kinForward(arm(), qt, &target, J);
    } else {
        Mat3 t;
        target.p = Vec3{takeRange(in, -4, 4), takeRange(in, -4, 4), takeRange(in, -2, 5)};
        matMul(&target.R,
               matMul(&target.R, matRotZ(&target.R, takeRange(in, -4, 4)),
                      matRotX(&t, takeRange(in, -4, 4))),
               matRotY(&t, takeRange(in, -4, 4)));
    }
    const int maxIter = takeInt(in, 0, 40);
    const double tolOri = ldexp(1.0, -takeInt(in, 1, 40)), tolPos = ldexp(1.0, -takeInt(in, 1, 40));
    const double maxOriStep = takeRange(in, 1e-3, 1.5), maxPosStep = takeRange(in, 1e-3, 3);
    for (int k = 0; k < 6; ++k)
        dqMax[k] = (takeByte(in) & 1) ? 0.2 : ldexp(takeRange(in, 0.5, 1), -takeInt(in, 0, 60));

    memcpy(q0, q, sizeof q);
    int r = kinInverse(arm(), &target, q, maxIter, tolOri, tolPos, maxOriStep, maxPosStep, dqMax);
    FUZZ_CHECK((r >= 0 && r <= maxIter) || r == KIN_NO_CONVERGENCE || r == KIN_SINGULAR);
    FUZZ_CHECK(allFinite(q, 6));
    if (r >= 0) {
        double errPos, errOri;
        errors(q, &target, &errPos, &errOri);
        FUZZ_CHECK(errPos < tolPos && errOri < tolOri);
    }
    if (r == 0) FUZZ_CHECK(memcmp(q, q0, sizeof q) == 0);
    if (maxIter == 0 && r == KIN_NO_CONVERGENCE)
        for (int k = 0; k < 6; ++k)
            FUZZ_CHECK(fabs(q[k] - q0[k]) <= dqMax[k] * (1 + 1e-12) + fabs(q[k]) * DBL_EPSILON);
    if (maxIter == 0 && r == KIN_SINGULAR) FUZZ_CHECK(memcmp(q, q0, sizeof q) == 0);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in = {data, size};
    if (takeByte(&in) & 1)
        fuzzJog(&in);
    else
        fuzzInverse(&in);
    return 0;
}
