#pragma once
// Conversions between Single and Double vectors, copies and transposes of Single matrices, and
// the Gauss-Jordan kernel behind MatrixInverse.
#include "common/numeric_arrays.h"

namespace lumora::common {

SingleVector DoublesToSingles(const DoubleVector& v);
DoubleVector SinglesToDoubles(const SingleVector& v);
// Copies every row whole, whatever its length.
SingleMatrix CopySingleMatrix(const SingleMatrix& m);
// (length of row 0) rows by (row count) columns; an empty matrix stays empty. Cells that a
// shorter row lacks are 0.
SingleMatrix TransposeSingleMatrix(const SingleMatrix& m);

// Inverts a[lb..ub][lb..ub] into b (full pivoting), leaving a unchanged. b must already have rows
// and columns up to index ub. Returns 0 when done, -1 when a pivot is below 2^-52 in magnitude
// (b then holds partial work).
int GaussJordan(const DoubleMatrix& a, int lb, int ub, DoubleMatrix& b);

} // namespace lumora::common
