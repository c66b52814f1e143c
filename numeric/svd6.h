// SPDX-License-Identifier: MIT
// numeric/svd6.h -- the singular value decomposition of a 6 x 6 matrix, A = U diag(s) V^T, by
// one-sided Jacobi rotations. Matrices column by column, as in numeric/dense.h. Nothing allocates,
// nothing prints; the routine cannot fail.
#ifndef NUMERIC_SVD6_H
#define NUMERIC_SVD6_H

// s: the six singular values, largest first (equal ones keep their rotation order). U: the left
// singular vectors, column i for s[i], an orthonormal basis even where s[i] is 0 (so a rank-5
// matrix still has its lost direction in column 5); U may be null. Each column of U is fixed only
// up to its sign, and where singular values are equal only as a basis of their space. A may be U.
void svd6(double s[6], double U[36], const double A[36]);

#endif
