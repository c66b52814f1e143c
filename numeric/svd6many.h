// SPDX-License-Identifier: MIT
// numeric/svd6many.h -- svd6 on many matrices at once: the same one-sided Jacobi rotations, one
// matrix per lane of the processor's vectors (eight with AVX-512, four with AVX2, two on SSE2's
// registers), chosen at run time. Each matrix's s and U are bit for bit svd6's for that matrix
// alone: every lane runs exactly svd6's operations in its order, a rotation that svd6 skips leaves
// that lane's numbers as they are (selected, not multiplied by 1 and 0), and a matrix of NaNs in
// one lane leaves the other lanes' results as they were. Nothing allocates, nothing prints.
#ifndef NUMERIC_SVD6MANY_H
#define NUMERIC_SVD6MANY_H

#include "numeric/simd.h"

#include <stddef.h>

// svd6(s + 6 m, U + 36 m, A + 36 m) for every m < n, in groups of lanes; U may be null. A may be
// U. svd6ManyOn takes the instruction set, or the widest one below it where the processor has it
// not.
void svd6Many(double *s, double *U, const double *A, ptrdiff_t n);
void svd6ManyOn(Simd simd, double *s, double *U, const double *A, ptrdiff_t n);

#endif
