// SPDX-License-Identifier: MIT
// numeric/simd.h -- the vector instruction sets that the lanes' kernels (numeric/svd6many.h,
// batch/batch.h) are compiled for, and the one this processor runs. Each kernel body is compiled
// once per set with no fused multiply-adds, so that every set gives every lane the same bits:
// the choice is one of speed alone.
#ifndef NUMERIC_SIMD_H
#define NUMERIC_SIMD_H

// Two lanes of doubles (SSE2, x86-64's baseline; the compiler's vectors elsewhere), four (AVX2,
// with FMA, which is not used) or eight (AVX-512 F, DQ and VL). A processor with one has those
// before it.
enum Simd { SIMD_SSE2, SIMD_AVX2, SIMD_AVX512 };

// The widest set this processor and its system run that the build has kernels for: always
// SIMD_SSE2 off x86-64.
Simd simdBest();
const char *simdName(Simd simd);   // "sse2", "avx2", "avx512"

#endif
