// SPDX-License-Identifier: MIT
// numeric/lanes.h -- the vector types and primitives of the lanes' kernel bodies (batch/kernel.h,
// numeric/svd6lanes.h): doubles KVO_LANES to a vector (2, 4 or 8, as numeric/simd.h's sets
// hold them), element-wise operations only. A body includes it inside its own namespace, once per
// translation unit, after defining KVO_LANES and, where the compiler targets SSE2 or later,
// including <immintrin.h> outside it; there is no include guard, each instruction set's
// namespace having its own copy.
#ifndef KVO_LANES
#error "KVO_LANES is the count of doubles in a vector of the body that includes this"
#endif

enum { LANES = KVO_LANES };
typedef double V __attribute__((vector_size(8 * LANES)));
typedef long long VI __attribute__((vector_size(8 * LANES)));

#define LANES_INLINE static inline __attribute__((always_inline))

LANES_INLINE V splat(double x)
{
    V v;
    for (int l = 0; l < LANES; ++l) v[l] = x;
    return v;
}

// fabs, lane by lane: the sign bit cleared, -0 and NaNs included.
LANES_INLINE V magnitude(V x)
{
    return (V)((VI)x & (VI{} + 0x7fffffffffffffffLL));
}

// One bit per lane of a mask (lanes all ones or all zeros), lane 0 the lowest: the sign bits,
// in one instruction where there is one (the lanes read one by one cost an extraction each).
LANES_INLINE unsigned laneBits(VI x)
{
#if KVO_LANES == 8 && defined(__AVX512F__)
    return _mm512_test_epi64_mask((__m512i)x, (__m512i)x);
#elif KVO_LANES == 4 && defined(__AVX__)
    return unsigned(_mm256_movemask_pd((__m256d)x));
#elif KVO_LANES == 2 && defined(__SSE2__)
    return unsigned(_mm_movemask_pd((__m128d)x));
#else
    unsigned bits = 0;
    for (int l = 0; l < LANES; ++l) bits |= unsigned(x[l] != 0) << l;
    return bits;
#endif
}

LANES_INLINE bool anyLane(VI x)
{
    return laneBits(x) != 0;
}

LANES_INLINE bool allLanes(VI x)
{
    return laneBits(x) == (1u << LANES) - 1;
}
