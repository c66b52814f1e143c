// SPDX-License-Identifier: MIT
// numeric/dense.h -- n-vectors, dense column-major products and the LU solver solvmat.
// A matrix with r rows stores element (i, j) at i + j*ld; every matrix here has ld = r, so a
// column is a contiguous n-vector. Operations with a destination write it first-argument style and
// return it; the destination may be an operand (each element is computed from the same index).
// For n <= 0 they change nothing. Nothing allocates; solvmat's only workspace is a local pivot
// vector of DIMENSION_MAX ints.
#ifndef NUMERIC_DENSE_H
#define NUMERIC_DENSE_H

enum { DIMENSION_MAX = 100 };

double *vecNFill(double *dst, double value, int n);
double *vecNCopy(double *dst, const double *src, int n);
double *vecNAdd(double *dst, const double *a, const double *b, int n);
double *vecNSub(double *dst, const double *a, const double *b, int n);
double *vecNDiv(double *dst, const double *a, const double *b,
                int n);   // IEEE: x/0 is +-inf or NaN
double *vecNAbs(double *dst, const double *src, int n);
double *vecNScale(double *dst, double s, const double *src, int n);
double vecNDot(const double *a, const double *b, int n);   // 0 for n <= 0
double vecNMax(const double *a, int n);                    // -DBL_MAX for n <= 0
int vecNArgMaxAbs(const double *a, int n);                 // n - 1 for n <= 1; first of equals wins
void vecNAxpy(double *y, double a, const double *x,
              int n);   // y += a*x; nothing at all when a == 0
void vecNScaleInPlace(double *v, double a, int n);

// P = A*B^T: A is rows x inner, B cols x inner, P rows x cols. P must not overlap A or B.
double *matNMulTrans(double *P, const double *A, const double *B, int rows, int inner, int cols);
// P = A^T*B: A is inner x rows, B inner x cols, P rows x cols. P must not overlap A or B.
double *matNTransMul(double *P, const double *A, const double *B, int rows, int inner, int cols);

// In-place Gaussian elimination with partial pivoting of the n x n matrix A (n >= 1).
// Afterwards A holds U on and above the diagonal and, below the diagonal of column k, the negated
// multipliers of step k; the exchange of step k touches columns k..n-1 only. pivot[k] is the row
// exchanged with row k at step k, pivot[n-1] = n-1. Returns 0 when every pivot is non-zero, n when
// the last diagonal element is zero, else the 1-based number of the last column with no pivot.
int luFactor(double *A, int ld, int n, int *pivot);
// Overwrites b with the solution of A*x = b (mode 0) or A^T*x = b (any other mode), A being the
// matrix before luFactor. Returns 1, or 0 on an exactly zero diagonal element.
int luSolve(const double *A, int ld, int n, const int *pivot, double *b, int mode);
// Solves for nrhs right-hand sides stored one after another in b (n each) into x, which may be b.
// A is overwritten by its factors. Returns 1 when solved, 0 when A is exactly singular (x then
// holds the copy of b). An order above DIMENSION_MAX prints two French lines and exits with 1.
int solvmat(double *x, double *A, const double *b, int n, int nrhs, int mode);

#endif
