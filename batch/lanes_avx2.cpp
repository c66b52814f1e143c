// SPDX-License-Identifier: MIT
// The kernel on AVX2 registers (four lanes per register): this file alone is compiled for them,
// and only called where the processor has them.
#define BATCH_NS batch_avx2
#include "batch/kernel.h"
