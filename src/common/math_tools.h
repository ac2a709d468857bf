#pragma once
// Plain numeric helpers on vectors and matrices: sizes, extremes, ranges, unit-length rows,
// interpolation, byte mapping, z-scores and a column scaler. All are pure functions of their
// arguments (the "in place" ones change the matrix they are given) and never raise.
#include "common/numeric_arrays.h"

namespace lumora::common {

// A data range with the scale parameters the axis scales derive from it.
template <typename T> struct TMinMaxOf {
    T Minimum = 0;
    T Maximum = 0;
    T NP = 0;
    T Width = 0;
    T PosD = 0;
    T NegD = 0;
};
using TMinMax = TMinMaxOf<float>;

struct TDoubleMinMax {
    double Min;
    double Max;
};

// The starting pair of DoubleRange and OffDiagonalRange, returned when nothing is taken.
inline constexpr double kLargestDouble = 1.7976931348623157e308;

int MatrixSize(const DoubleMatrix& m, int& rows, int& cols);
int MatrixSize(const SingleMatrix& m, int& rows, int& cols);
int MatrixSize(const IntMatrix& m, int& rows, int& cols);
// Element 0 of the first row that has elements; false (value untouched) when every row is empty.
bool FirstElement(const IntMatrix& m, int32_t& value);

// 0 for an empty vector; a NaN element is never taken.
float MaxSingle(const SingleVector& v);
double MaxDouble(const DoubleVector& v);

// Extremes; both 0 for an empty vector. With skipZeros, elements equal to 0 are passed over.
void SingleVectorMinMax(const SingleVector& v, float& min, float& max, bool skipZeros);
// NaN elements propagate into the result from where they occur; -0 is below +0.
void DoubleVectorMinMax(const DoubleVector& v, double& min, double& max, bool skipZeros);
// (kLargestDouble, -kLargestDouble) when nothing is taken.
TDoubleMinMax DoubleRange(const DoubleVector& v, bool skipZeros);
TDoubleMinMax OffDiagonalRange(const DoubleMatrix& m);
void ArrayMinMax(const IntVector& v, int32_t& min, int32_t& max, bool skipZeros);
// Rows walked in order, each over its own length; both 0 when every row is empty.
void MatrixMinMax(const IntMatrix& m, int32_t& min, int32_t& max, bool skipZeros);

// The pct-th percentile (0..100) of the negative elements, by nearest rank with halves to even;
// 0 when there is none.
float NegativePercentile(const SingleVector& v, float pct);

// v divided by its Euclidean norm; a zero (or NaN) vector gives zeros and norm = the sum of
// squares.
DoubleVector NormalizeVector(const DoubleVector& v, double& norm);
DoubleVector NormalizeVector(const DoubleVector& v);
DoubleMatrix NormalizeRows(const DoubleMatrix& m);

// The smallest power of two not below n; 1 for n <= 0. Above 2^30 (no Int32 answer) gives 2^30.
int32_t NextPowerOfTwo(int32_t n);

// Linear interpolation in an ascending table; 0 outside it. A table whose Ys are shorter than Xs
// is used up to the shorter length; a NaN X or a non-ascending table without a segment holding X
// gives 0.
double InterpolateLinear(const DoubleVector& xs, const DoubleVector& ys, double x);

// Maps the matrix linearly from its minimum to its maximum onto 0..255 (all 0 when constant).
TByteMatrix ToByteMatrix(const IntMatrix& m);

IntVector FilterRange(const IntVector& v, int32_t lo, int32_t hi);

// z-scores in place. offset receives the means, norm the factors 1/sd (1 for a series without
// spread, which is left unchanged).
void StandardizeColumns(SingleMatrix& m, const IntVector& inds, DoubleVector& offset,
                        DoubleVector& norm);
void StandardizeColumns(SingleMatrix& m, SingleVector& offset, SingleVector& norm);
void StandardizeColumns(SingleMatrix& m);
void StandardizeRows(SingleMatrix& m, const IntVector& inds, DoubleVector& offset,
                     DoubleVector& norm);
void StandardizeRows(SingleMatrix& m, SingleVector& offset, SingleVector& norm);
void StandardizeRows(SingleMatrix& m);

struct TScaler {
    float Factor = 0;
    float Offset = 0;
    float DataMin = 0;
    // Scales every column of mat onto [amin, amax] by its own range; keeps the last column's
    // DataMin and the last non-constant column's Factor.
    void Init(SingleMatrix& mat, float amin, float amax);
    // Applies Offset + Factor * (v - DataMin) to every cell.
    void ScaleCol(SingleMatrix& mat) const;
};

} // namespace lumora::common
