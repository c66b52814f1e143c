// SPDX-License-Identifier: MIT
// The lanes on the compiler's baseline vectors (SSE2 on x86-64): two matrices, one register.
#define SVD6_NS svd6_sse2
#define SVD6_LANES 2
#define SVD6_WAYS 2
#include "numeric/svd6lanes.h"
