// SPDX-License-Identifier: MIT
// The kernel on the compiler's baseline vectors (SSE2 on x86-64): two lanes, one register.
#define BATCH_NS batch_sse2
#define BATCH_LANES 2
#include "batch/kernel.h"
