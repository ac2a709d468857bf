#pragma once
// Matrix algebra on dye signal rows: cosine (Gram) and angle matrices, how much of each row the
// others explain, the effective rank, inversion, transposition and products. Pure functions;
// only AddToVector changes its argument and only MatrixInverse raises.
#include "common/numeric_arrays.h"

#include <optional>

namespace lumora::common {

int MatrixRowCount(const DoubleMatrix& m);
int MatrixRowCount(const SingleMatrix& m);
int MatrixColCount(const DoubleMatrix& m);
int MatrixColCount(const SingleMatrix& m);

// Sum of a[i] * b[i]; 0 when b is empty. Runs over the shorter of the two vectors.
double InnerProduct(const DoubleVector& a, const DoubleVector& b);
// Accumulated in Double, returned as Single.
float InnerProduct(const SingleVector& a, const SingleVector& b);
// a[i] += b[i] below the smaller length; the rest of a is unchanged.
void AddToVector(SingleVector& a, const SingleVector& b);

DoubleVector MatrixTimesVector(const DoubleMatrix& m, const DoubleVector& v);
SingleVector SingleMatrixTimesVector(const SingleMatrix& m, const SingleVector& v);
// Copies of every row but row i, in order.
DoubleMatrix RowsExcept(const DoubleMatrix& m, int i);
// Column-count rows by row-count columns; a cell a shorter row lacks is 0.
DoubleMatrix TransposeDoubleMatrix(const DoubleMatrix& m);
SingleMatrix DoubleToSingleMatrix(const DoubleMatrix& m);

// n x n inner products of the n rows (cosines for unit-length rows).
DoubleMatrix GramMatrix(const DoubleMatrix& m);
// Cosines (clamped to [-1, 1]) turned into angles in degrees.
DoubleMatrix AngleMatrix(const DoubleMatrix& m);
// Least-squares coefficients (intercept fitted, not returned) of y on the columns of x; zeros
// when the fit is refused (fewer points than variables + 2, no variable, or non-finite data).
DoubleVector RegressionCoefficients(const DoubleMatrix& x, const DoubleVector& y);
// Per row: the inner product of the row with its best fit from the other rows.
DoubleVector LinearDependency(const DoubleMatrix& m);
// The same values from one inverse of the rows' correlation matrix in place of one regression
// per row; nothing where that could differ from the regressions in the ninth digit: unequal
// rows, values that are not finite, fewer than two rows or than rows + 1 columns, a (nearly)
// constant row, or rows that are dependent or nearly so.
std::optional<DoubleVector> LinearDependencyByOneInverse(const DoubleMatrix& m);
// exp of the entropy of the normalised squared singular values; 0 for an empty matrix or one
// holding a NaN or an infinity.
double EffectiveRank(const DoubleMatrix& m);

// Inverse of a square matrix; raises lumora::Error for a non-square, empty or singular one.
DoubleMatrix MatrixInverse(const DoubleMatrix& m);

} // namespace lumora::common
