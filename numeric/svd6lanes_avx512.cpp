// SPDX-License-Identifier: MIT
// The lanes on AVX-512 registers (eight matrices per register): this file alone is compiled for
// them, and only called where the processor has them.
#define SVD6_NS svd6_avx512
#define SVD6_LANES 8
#define SVD6_WAYS 1
#include "numeric/svd6lanes.h"
