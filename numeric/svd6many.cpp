// SPDX-License-Identifier: MIT
#include "numeric/svd6many.h"

namespace svd6_sse2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_sse2
#ifdef KVO_SVD6_AVX2
namespace svd6_avx2 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_avx2
namespace svd6_avx512 {
void svd6Lanes(double *s, double *U, const double *A, ptrdiff_t n);
}   // namespace svd6_avx512
#endif

Svd6Simd svd6SimdBest()
{
#ifdef KVO_SVD6_AVX2
    static const Svd6Simd best =
        !__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma") ? SVD6_SSE2
        : __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512vl")
            ? SVD6_AVX512
            : SVD6_AVX2;
    return best;
#else
    return SVD6_SSE2;
#endif
}

void svd6ManyOn(Svd6Simd simd, double *s, double *U, const double *A, ptrdiff_t n)
{
    // The instruction set asked for, or the widest below it that this processor has.
    if (simd > svd6SimdBest()) simd = svd6SimdBest();
#ifdef KVO_SVD6_AVX2
    if (simd == SVD6_AVX512) {
        svd6_avx512::svd6Lanes(s, U, A, n);
        return;
    }
    if (simd == SVD6_AVX2) {
        svd6_avx2::svd6Lanes(s, U, A, n);
        return;
    }
#endif
    svd6_sse2::svd6Lanes(s, U, A, n);
}

void svd6Many(double *s, double *U, const double *A, ptrdiff_t n)
{
    svd6ManyOn(svd6SimdBest(), s, U, A, n);
}
