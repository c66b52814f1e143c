// SPDX-License-Identifier: MIT
// fuzz/fuzzinput.h -- reading a fuzzer's byte string as numbers. Every read is defined for any
// input: past the end the string reads as zero bytes, so a short input is a valid input too.
#ifndef FUZZ_FUZZINPUT_H
#define FUZZ_FUZZINPUT_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A broken property is a crash for the fuzzer: it keeps the input that broke it.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);               \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

struct FuzzInput {
    const uint8_t *p;
    size_t n;
};

static inline unsigned takeByte(FuzzInput *in)
{
    if (in->n == 0) return 0;
    --in->n;
    return *in->p++;
}

static inline uint64_t takeBits(FuzzInput *in, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | takeByte(in);
    return v;
}

// Any of the 2^64 doubles: NaN, infinities, subnormals and signed zeros included.
static inline double takeRawDouble(FuzzInput *in)
{
    uint64_t bits = takeBits(in, 8);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// Any finite double (a non-finite bit pattern has its exponent field cleared).
static inline double takeFiniteDouble(FuzzInput *in)
{
    uint64_t bits = takeBits(in, 8);
    if (((bits >> 52) & 0x7ff) == 0x7ff) bits &= ~(uint64_t(0x7ff) << 52);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// lo + (hi - lo)*u with u in [0, 1] on a grid of 2^32 steps, both ends reachable.
static inline double takeRange(FuzzInput *in, double lo, double hi)
{
    double u = (double)takeBits(in, 4) / 4294967295.0;
    return lo + (hi - lo) * u;
}

// An int in lo..hi (hi - lo < 65536).
static inline int takeInt(FuzzInput *in, int lo, int hi)
{
    return lo + (int)(takeBits(in, 2) % (unsigned)(hi - lo + 1));
}

#endif
