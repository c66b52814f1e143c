// SPDX-License-Identifier: MIT
// fuzz_solvmat -- solvmat, luFactor and luSolve on orders 1 to 12 with any entries.
// Every buffer is its own heap block of exactly the size the call may touch, so a read or write
// one element too far is an AddressSanitizer report. For any input: no crash, no undefined
// behaviour, b is left alone, a failure leaves x equal to b, the in-place and the separate solve
// agree bit for bit, luFactor with a larger leading dimension never touches the padding rows and
// gives the same factors. A matrix with a zero column is always reported singular. A matrix that
// is diagonally dominant by rows and by columns (well conditioned in both modes), with its rows and
// columns shuffled so that the elimination has to exchange rows, is always solved with a small
// residual.
#include "numeric/dense.h"

#include "fuzzinput.h"

#include <float.h>

namespace {

enum Kind { RAW, PALETTE, ZERO_COLUMN, DOMINANT, REPEATED, KINDS };

// Values that take each branch: zeros of both signs, tiny, huge, subnormal, non-finite.
const double kPalette[] = {0.0,      -0.0,     1.0,       -1.0,   2.0,
                           0.5,      3.0,      7.0,       1e-17,  1e-300,
                           -1e-300,  5e-324,   1e300,     -1e300, DBL_MAX,
                           -DBL_MAX, INFINITY, -INFINITY, NAN,    1.0 + DBL_EPSILON};

double takePalette(FuzzInput *in)
{
    return kPalette[takeByte(in) % (sizeof kPalette / sizeof kPalette[0])];
}

void shuffle(FuzzInput *in, int *perm, int n)   // a permutation of 0..n-1
{
    for (int i = 0; i < n; ++i) perm[i] = i;
    for (int i = n - 1; i > 0; --i) {
        int j = takeInt(in, 0, i), t = perm[i];
        perm[i] = perm[j], perm[j] = t;
    }
}

double *block(int count)   // exactly count doubles: ASan sees the end of the array
{
    return (double *)malloc(sizeof(double) * (size_t)count);
}

bool sameBits(const double *a, const double *b, int count)
{
    return memcmp(a, b, sizeof(double) * (size_t)count) == 0;
}

// Fills A (n x n, column by column) for the kind; the dominant matrix is scaled by 2^e.
void fillMatrix(FuzzInput *in, int kind, int n, double *A)
{
    switch (kind) {
    case RAW:
        for (int i = 0; i < n * n; ++i) A[i] = takeRawDouble(in);
        break;
    case PALETTE:
        for (int i = 0; i < n * n; ++i) A[i] = takePalette(in);
        break;
    case ZERO_COLUMN: {
        for (int i = 0; i < n * n; ++i)
            A[i] = (takeByte(in) & 1) ? takePalette(in) : takeRawDouble(in);
        int c = takeInt(in, 0, n - 1);
        for (int r = 0; r < n; ++r) A[r + c * n] = (takeByte(in) & 1) ? -0.0 : 0.0;
        break;
    }
    case DOMINANT: {
        double scale = ldexp(1.0, takeInt(in, -300, 300));
        for (int i = 0; i < n * n; ++i) A[i] = takeRange(in, -1.0, 1.0);
        for (int k = 0; k < n; ++k) {
            double row = 0, col = 0;
            for (int j = 0; j < n; ++j)
                if (j != k) row += fabs(A[k + j * n]), col += fabs(A[j + k * n]);
            double margin = takeRange(in, 0.25, 4.0);
            A[k + k * n] = ((takeByte(in) & 1) ? -1 : 1) * ((row > col ? row : col) + margin);
        }
        // Rows and columns shuffled: the pivot search must find each diagonal entry again, and
        // the conditioning (and the growth of at most 2 in elimination) stays that of D.
        int rows[12], cols[12];
        shuffle(in, rows, n);
        shuffle(in, cols, n);
        double D[144];
        memcpy(D, A, sizeof(double) * n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) A[rows[i] + cols[j] * n] = scale * D[i + j * n];
        break;
    }
    default: {   // REPEATED: singular in exact arithmetic, rarely in floating point
        for (int i = 0; i < n * n; ++i)
            A[i] = (takeByte(in) & 1) ? takePalette(in) : takeRange(in, -4, 4);
        int a = takeInt(in, 0, n - 1), b = takeInt(in, 0, n - 1);
        double s = takePalette(in);
        if (takeByte(in) & 1)
            for (int r = 0; r < n; ++r)
                A[r + b * n] = s * A[r + a * n];   // column b = s * column a
        else
            for (int c = 0; c < n; ++c) A[b + c * n] = s * A[a + c * n];   // row b = s * row a
        break;
    }
    }
}

// Largest |b - op(A)*x| over the rows and the scale it is measured against, in long double.
void residual(const double *A, const double *x, const double *b, int n, int mode,
              long double *worst, long double *scale)
{
    long double normA = 0, normX = 0, normB = 0, r = 0;
    for (int i = 0; i < n; ++i) {
        long double sum = 0, rowAbs = 0;
        for (int j = 0; j < n; ++j) {
            double a = mode == 0 ? A[i + j * n] : A[j + i * n];
            sum += (long double)a * x[j];
            rowAbs += fabsl(a);
        }
        if (rowAbs > normA) normA = rowAbs;
        if (fabsl(x[i]) > normX) normX = fabsl(x[i]);
        if (fabsl(b[i]) > normB) normB = fabsl(b[i]);
        if (fabsl(b[i] - sum) > r) r = fabsl(b[i] - sum);
    }
    *worst = r;
    *scale = normA * normX + normB;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in = {data, size};
    const int n = takeInt(&in, 1, 12);
    const int kind = (int)(takeByte(&in) % KINDS);
    const int nrhs = takeInt(&in, 0, 3);
    const unsigned m = takeByte(&in);
    const int mode = (m & 1) ? (int)(signed char)m : 0;   // any other mode transposes
    const int ld = n + takeInt(&in, 0, 2);
    const int count = n * nrhs;

    double *A0 = block(n * n), *b0 = block(count);
    fillMatrix(&in, kind, n, A0);
    if (kind == DOMINANT) {
        double scale = ldexp(1.0, takeInt(&in, -300, 300));
        for (int i = 0; i < count; ++i) b0[i] = scale * takeRange(&in, -1.0, 1.0);
    } else {
        for (int i = 0; i < count; ++i)
            b0[i] = (takeByte(&in) & 1) ? takePalette(&in) : takeRawDouble(&in);
    }

    // 1. x separate from b.
    double *A = block(n * n), *b = block(count), *x = block(count);
    memcpy(A, A0, sizeof(double) * n * n);
    memcpy(b, b0, sizeof(double) * count);
    for (int i = 0; i < count; ++i) x[i] = 12345.0;
    int ok = solvmat(x, A, b, n, nrhs, mode);
    FUZZ_CHECK(ok == SOLVMAT_SINGULAR || ok == SOLVMAT_SOLVED);
    FUZZ_CHECK(sameBits(b, b0, count));
    if (ok == SOLVMAT_SINGULAR) FUZZ_CHECK(sameBits(x, b0, count));
    if (kind == ZERO_COLUMN) FUZZ_CHECK(ok == SOLVMAT_SINGULAR);
    if (kind == DOMINANT) FUZZ_CHECK(ok == SOLVMAT_SOLVED);

    // 2. In place: the same operations on the same numbers.
    double *A2 = block(n * n), *xb = block(count);
    memcpy(A2, A0, sizeof(double) * n * n);
    memcpy(xb, b0, sizeof(double) * count);
    FUZZ_CHECK(solvmat(xb, A2, xb, n, nrhs, mode) == ok);
    FUZZ_CHECK(sameBits(xb, x, count));
    FUZZ_CHECK(sameBits(A2, A, n * n));

    // 3. luFactor with leading dimension ld: the rows past n are padding and stay as they were.
    const double pad = -777.25;
    double *L = block(ld * n);
    int *pivot = (int *)malloc(sizeof(int) * (size_t)n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < ld; ++i) L[i + j * ld] = i < n ? A0[i + j * n] : pad;
    int status = luFactor(L, ld, n, pivot);
    FUZZ_CHECK(status == ok);   // solvmat's result is its factorisation's
    for (int k = 0; k < n; ++k) FUZZ_CHECK(pivot[k] >= k && pivot[k] <= n - 1);
    FUZZ_CHECK(pivot[n - 1] == n - 1);
    for (int j = 0; j < n; ++j) {
        FUZZ_CHECK(sameBits(L + j * ld, A + j * n, n));
        for (int i = n; i < ld; ++i) FUZZ_CHECK(L[i + j * ld] == pad);
    }
    // 4. luSolve on each right-hand side: the same numbers as solvmat after a factorisation.
    double *y = block(n);
    for (int j = 0; j < nrhs; ++j) {
        memcpy(y, b0 + j * n, sizeof(double) * n);
        int solved = luSolve(L, ld, n, pivot, y, mode);
        FUZZ_CHECK(solved == SOLVMAT_SINGULAR || solved == SOLVMAT_SOLVED);
        if (status == SOLVMAT_SOLVED) {
            FUZZ_CHECK(solved == SOLVMAT_SOLVED);
            FUZZ_CHECK(sameBits(y, x + j * n, n));
        }
    }
    for (int j = 0; j < n; ++j)
        for (int i = n; i < ld; ++i) FUZZ_CHECK(L[i + j * ld] == pad);

    // 5. Well conditioned: a backward-stable residual. Partial pivoting on a shuffled diagonally
    // dominant matrix grows the entries by at most 2, so 16*n rounding units cover the solve.
    if (kind == DOMINANT)
        for (int j = 0; j < nrhs; ++j) {
            long double worst, scale;
            for (int i = 0; i < n; ++i) FUZZ_CHECK(isfinite(x[j * n + i]));
            residual(A0, x + j * n, b0 + j * n, n, mode, &worst, &scale);
            FUZZ_CHECK(worst <= 16.0L * n * DBL_EPSILON * scale);
        }

    free(A0), free(b0), free(A), free(b), free(x), free(A2), free(xb), free(L), free(pivot),
        free(y);
    return 0;
}
