// SPDX-License-Identifier: MIT
#include "numeric/svd6many.h"

namespace svd6_sse2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_sse2
#ifdef KVO_SVD6_AVX2
namespace svd6_avx2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_avx2
#endif

Svd6Simd svd6SimdBest()
{
#ifdef KVO_SVD6_AVX2
    static const Svd6Simd best =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? SVD6_AVX2 : SVD6_SSE2;
    return best;
#else
    return SVD6_SSE2;
#endif
}

void svd6ManyOn(Svd6Simd simd, double *s, double *U, const double *A, ptrdiff_t n)
{
#ifdef KVO_SVD6_AVX2
    if (simd == SVD6_AVX2 && svd6SimdBest() == SVD6_AVX2) {
        svd6_avx2::svd6Lanes(s, U, A, n);
        return;
    }
#endif
    (void)simd;
    svd6_sse2::svd6Lanes(s, U, A, n);
}

void svd6Many(double *s, double *U, const double *A, ptrdiff_t n)
{
    svd6ManyOn(svd6SimdBest(), s, U, A, n);
}
