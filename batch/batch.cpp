// SPDX-License-Identifier: MIT
#include "batch/batch.h"

#include <math.h>

namespace batch_sse2 {
void forward(const BatchArm &arm, const double *q, ptrdiff_t poses, const BatchOutput &out);
void sinCos1(double x, double *s, double *c);
}   // namespace batch_sse2
#ifdef KVO_SIMD_X86
namespace batch_avx2 {
void forward(const BatchArm &arm, const double *q, ptrdiff_t poses, const BatchOutput &out);
}   // namespace batch_avx2
namespace batch_avx512 {
void forward(const BatchArm &arm, const double *q, ptrdiff_t poses, const BatchOutput &out);
}   // namespace batch_avx512
#endif

namespace {

// An axis within this of a coordinate axis (component by component) is taken as that axis: the
// rows' axes come from cosines and sines of whole degrees, cos 90 deg being 6.1e-17.
const double AXIS_ROUNDING = 1e-15;

BatchAxis coordinateAxis(const Vec3 &u)
{
    const double c[3] = {u.x, u.y, u.z};
    for (int k = 0; k < 3; ++k) {
        bool is = fabs(c[k] - 1.0) <= AXIS_ROUNDING;
        for (int o = 0; o < 3; ++o)
            if (o != k) is = is && fabs(c[o]) <= AXIS_ROUNDING;
        if (is) return BatchAxis(k);
    }
    return BATCH_AXIS_ANY;
}

}   // namespace

int batchArmBuild(BatchArm *arm, const Robot *robot)
{
    if (robot->nq != BATCH_JOINTS) return BATCH_ARM_NOT_SIX_JOINTS;
    for (int j = 0; j < BATCH_JOINTS; ++j) {
        const Vec3 &u = robot->axisDir[j], &o = robot->axisOrigin[j];
        arm->revolute[j] = robot->jointType[j] != 0;
        arm->axis[j] = coordinateAxis(u);
        const double given[3] = {u.x, u.y, u.z}, at[3] = {o.x, o.y, o.z};
        for (int k = 0; k < 3; ++k) {
            arm->u[j][k] = arm->axis[j] == BATCH_AXIS_ANY ? given[k] : (k == arm->axis[j]);
            arm->origin[j][k] = at[k];
            arm->originZero[j][k] = at[k] == 0.0;
        }
    }
    arm->wristAtFlange = true;
    for (int j = 3; j < BATCH_JOINTS; ++j)
        arm->wristAtFlange = arm->wristAtFlange && arm->revolute[j];
    for (int j = 4; j < BATCH_JOINTS; ++j)
        for (int k = 0; k < 3; ++k)
            arm->wristAtFlange = arm->wristAtFlange && arm->originZero[j][k];
    return BATCH_ARM_READY;
}

void batchForwardOn(Simd simd, const BatchArm *arm, const double *q, ptrdiff_t poses,
                    const BatchOutput *out)
{
    if (simd > simdBest()) simd = simdBest();
#ifdef KVO_SIMD_X86
    if (simd == SIMD_AVX512) {
        batch_avx512::forward(*arm, q, poses, *out);
        return;
    }
    if (simd == SIMD_AVX2) {
        batch_avx2::forward(*arm, q, poses, *out);
        return;
    }
#endif
    batch_sse2::forward(*arm, q, poses, *out);
}

void batchForward(const BatchArm *arm, const double *q, ptrdiff_t poses, const BatchOutput *out)
{
    // On eight lanes the eight frames of every joint take more registers than there are, and
    // the kernel is slower there than on four (measured: 83 against 73 ns a pose); everything
    // else is faster on eight (25 against 34 ns with the Jacobian, 14 against 24 for the frame
    // alone). The bits are the same either way.
    Simd simd = simdBest();
    if (simd == SIMD_AVX512 && out->frames) simd = SIMD_AVX2;
    batchForwardOn(simd, arm, q, poses, out);
}

void batchSinCos(double x, double *s, double *c)
{
    batch_sse2::sinCos1(x, s, c);
}
