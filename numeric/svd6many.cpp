// SPDX-License-Identifier: MIT
#include "numeric/svd6many.h"

namespace svd6_sse2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_sse2
#ifdef KVO_SIMD_X86
namespace svd6_avx2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_avx2
namespace svd6_avx512 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_avx512
#endif

void svd6ManyOn(Simd simd, double *s, double *U, const double *A, ptrdiff_t n)
{
    // The instruction set asked for, or the widest below it that this processor has.
    if (simd > simdBest()) simd = simdBest();
#ifdef KVO_SIMD_X86
    if (simd == SIMD_AVX512) {
        svd6_avx512::svd6Lanes(s, U, A, n);
        return;
    }
    if (simd == SIMD_AVX2) {
        svd6_avx2::svd6Lanes(s, U, A, n);
        return;
    }
#endif
    svd6_sse2::svd6Lanes(s, U, A, n);
}

void svd6Many(double *s, double *U, const double *A, ptrdiff_t n)
{
    svd6ManyOn(simdBest(), s, U, A, n);
}
