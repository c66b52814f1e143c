// SPDX-License-Identifier: MIT
#include "numeric/simd.h"

// Queries the processor on the first call only and keeps the answer; AVX-512 counts only where
// AVX2 and FMA are present too, so each set implies those below.
Simd simdBest()
{
#ifdef KVO_SIMD_X86
    static const Simd best =
        !__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma") ? SIMD_SSE2
        : __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512vl")
            ? SIMD_AVX512
            : SIMD_AVX2;
    return best;
#else
    return SIMD_SSE2;
#endif
}

const char *simdName(Simd simd)
{
    return simd == SIMD_AVX512 ? "avx512" : simd == SIMD_AVX2 ? "avx2" : "sse2";
}
