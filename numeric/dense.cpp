// SPDX-License-Identifier: MIT
#include "numeric/dense.h"

#include <float.h>
#include <math.h>

double *vecNFill(double *dst, double value, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = value;
    return dst;
}

double *vecNCopy(double *dst, const double *src, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = src[i];
    return dst;
}

double *vecNAdd(double *dst, const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = a[i] + b[i];
    return dst;
}

double *vecNSub(double *dst, const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = a[i] - b[i];
    return dst;
}

double *vecNDiv(double *dst, const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = a[i] / b[i];
    return dst;
}

double *vecNAbs(double *dst, const double *src, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = fabs(src[i]);
    return dst;
}

double *vecNScale(double *dst, double s, const double *src, int n)
{
    for (int i = 0; i < n; ++i) dst[i] = s * src[i];
    return dst;
}

double vecNDot(const double *a, const double *b, int n)
{
    double sum = 0.0;   // last element first: the summation order is part of the result
    for (int i = n - 1; i >= 0; --i) sum += a[i] * b[i];
    return sum;
}

double vecNMax(const double *a, int n)
{
    double best = -DBL_MAX;
    for (int i = n - 1; i >= 0; --i)
        if (best < a[i]) best = a[i];
    return best;
}

int vecNArgMaxAbs(const double *a, int n)
{
    if (n <= 1) return n - 1;
    double best = fabs(a[0]);
    int index = 0;
    for (int i = 1; i < n; ++i)
        if (fabs(a[i]) > best) best = fabs(a[i]), index = i;
    return index;
}

void vecNAxpy(double *y, double a, const double *x, int n)
{
    if (n <= 0 || a == 0.0) return;   // a == 0 skips x entirely, infinities included
    for (int i = 0; i < n; ++i) y[i] = a * x[i] + y[i];
}

void vecNScaleInPlace(double *v, double a, int n)
{
    for (int i = 0; i < n; ++i) v[i] = a * v[i];
}

double *matNMulTrans(double *P, const double *A, const double *B, int rows, int inner, int cols)
{
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k) sum += A[i + k * rows] * B[j + k * cols];
            P[i + j * rows] = sum;
        }
    return P;
}

double *matNTransMul(double *P, const double *A, const double *B, int rows, int inner, int cols)
{
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            const double *a = A + i * inner, *b = B + j * inner;   // two contiguous columns
            double sum = 0.0;
            for (int k = 0; k < inner; ++k) sum += a[k] * b[k];
            P[i + j * rows] = sum;
        }
    return P;
}

int luFactor(double *A, int ld, int n, int *pivot)
{
    int status = SOLVMAT_SOLVED;
    for (int k = 0; k < n - 1; ++k) {
        double *colk = A + k * ld;
        // 1. Pivot: the largest magnitude on or below the diagonal of column k.
        int l = k + vecNArgMaxAbs(colk + k, n - k);
        pivot[k] = l;
        // 2. Nothing to eliminate in this column: note it and go on with the next step.
        if (colk[l] == 0.0) {
            status = SOLVMAT_SINGULAR;
            continue;
        }
        // 3. Bring the pivot to the diagonal (columns k..n-1 only; earlier multipliers stay).
        if (l != k) {
            double t = colk[l];
            colk[l] = colk[k];
            colk[k] = t;
        }
        // 4. Negated multipliers below the diagonal.
        vecNScaleInPlace(colk + k + 1, -1.0 / colk[k], n - 1 - k);
        // 5. Exchange and eliminate in every later column.
        for (int j = k + 1; j < n; ++j) {
            double *colj = A + j * ld;
            double t = colj[l];
            if (l != k) {
                colj[l] = colj[k];
                colj[k] = t;
            }
            vecNAxpy(colj + k + 1, t, colk + k + 1, n - 1 - k);
        }
    }
    pivot[n - 1] = n - 1;
    if (A[(n - 1) + (n - 1) * ld] == 0.0) return SOLVMAT_SINGULAR;
    return status;
}

int luSolve(const double *A, int ld, int n, const int *pivot, double *b, int mode)
{
    if (mode == 0) {
        // L: the row exchanges and eliminations of the factorisation, in step order.
        for (int k = 0; k < n - 1; ++k) {
            int l = pivot[k];
            double t = b[l];
            if (l != k) {
                b[l] = b[k];
                b[k] = t;
            }
            vecNAxpy(b + k + 1, t, A + k * ld + k + 1, n - 1 - k);
        }
        // U: back substitution, column by column.
        for (int k = n - 1; k >= 0; --k) {
            const double *colk = A + k * ld;
            if (colk[k] == 0.0) return SOLVMAT_SINGULAR;
            b[k] = b[k] / colk[k];
            vecNAxpy(b, -b[k], colk, k);
        }
        return SOLVMAT_SOLVED;
    }
    // U^T first (forward), then L^T with the exchanges undone in reverse order.
    for (int k = 0; k < n; ++k) {
        const double *colk = A + k * ld;
        double t = vecNDot(colk, b, k);
        if (colk[k] == 0.0) return SOLVMAT_SINGULAR;
        b[k] = (b[k] - t) / colk[k];
    }
    for (int k = n - 2; k >= 0; --k) {
        b[k] = b[k] + vecNDot(A + k * ld + k + 1, b + k + 1, n - 1 - k);
        int l = pivot[k];
        if (l != k) {
            double t = b[l];
            b[l] = b[k];
            b[k] = t;
        }
    }
    return SOLVMAT_SOLVED;
}

int solvmat(double *x, double *A, const double *b, int n, int nrhs, int mode)
{
    if (n > DIMENSION_MAX) return SOLVMAT_TOO_LARGE;   // the pivot vector below has no room
    if (x != b) vecNCopy(x, b, n * nrhs);
    int pivot[DIMENSION_MAX];
    if (luFactor(A, n, n, pivot) != SOLVMAT_SOLVED) return SOLVMAT_SINGULAR;
    // Every diagonal element of U is non-zero now: the substitution cannot fail.
    for (int j = nrhs - 1; j >= 0; --j) luSolve(A, n, n, pivot, x + j * n, mode);
    return SOLVMAT_SOLVED;
}

const char *solvmatText(int result)
{
    switch (result) {
    case SOLVMAT_SOLVED:
        return "syst\xE8me r\xE9solu";
    case SOLVMAT_SINGULAR:
        return "matrice singuli\xE8re";
    case SOLVMAT_TOO_LARGE:
        return "DIMENSION_MAX insuffisante dans solvmat\nModifier et recompiler\n";
    }
    return "r\xE9sultat inconnu";
}
