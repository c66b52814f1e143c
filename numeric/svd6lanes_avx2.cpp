// SPDX-License-Identifier: MIT
// The lanes on AVX2 registers (four matrices per register): this file alone is compiled for them,
// and only called where the processor has them.
#define SVD6_NS svd6_avx2
#define SVD6_LANES 4
#define SVD6_WAYS 2
#include "numeric/svd6lanes.h"
