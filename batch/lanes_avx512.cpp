// SPDX-License-Identifier: MIT
// The kernel on AVX-512 registers (eight lanes per register): this file alone is compiled for
// them, and only called where the processor and the system have them.
#define BATCH_NS batch_avx512
#define BATCH_LANES 8
#include "batch/kernel.h"
