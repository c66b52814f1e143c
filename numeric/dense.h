// SPDX-License-Identifier: MIT
// numeric/dense.h -- n-vectors, dense column-major products and the LU solver solvmat.
// A matrix with r rows stores element (i, j) at i + j*ld; every matrix here has ld = r, so a
// column is a contiguous n-vector. Operations with a destination write it first-argument style and
// return it; the destination may be an operand (each element is computed from the same index).
// For n <= 0 they change nothing. Nothing allocates; solvmat's only workspace is a local pivot
// vector of DIMENSION_MAX ints. Nothing here prints or ends the process: a failure is a result.
#ifndef NUMERIC_DENSE_H
#define NUMERIC_DENSE_H

enum { DIMENSION_MAX = 100 };

// What luFactor, luSolve and solvmat return (the first two never SOLVMAT_TOO_LARGE).
enum {
    SOLVMAT_SOLVED = 1,
    SOLVMAT_SINGULAR = 0,    // an exactly zero pivot or diagonal element
    SOLVMAT_TOO_LARGE = -1   // order above DIMENSION_MAX: nothing read or written
};

// The one-line text of a result. For SOLVMAT_TOO_LARGE it is the fatal message as a program
// writes it on standard output before it ends with status 1: its two lines, each with its '\n'.
const char *solvmatText(int result);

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
// exchanged with row k at step k, pivot[n-1] = n-1. Returns SOLVMAT_SOLVED when every pivot is
// non-zero, else SOLVMAT_SINGULAR; a column with no pivot does not stop the later steps.
int luFactor(double *A, int ld, int n, int *pivot);
// Overwrites b with the solution of A*x = b (mode 0) or A^T*x = b (any other mode), A being the
// matrix before luFactor. SOLVMAT_SOLVED, or SOLVMAT_SINGULAR on an exactly zero diagonal element.
int luSolve(const double *A, int ld, int n, const int *pivot, double *b, int mode);
// Solves for nrhs right-hand sides stored one after another in b (n each) into x, which may be b.
// A is overwritten by its factors. SOLVMAT_SOLVED, or SOLVMAT_SINGULAR when A is exactly singular
// (x then holds the copy of b), or SOLVMAT_TOO_LARGE for n above DIMENSION_MAX (nothing touched).
int solvmat(double *x, double *A, const double *b, int n, int nrhs, int mode);

#endif
