/*
 * Helpers over nested-vector matrices and vectors: sizes, extremes with optional zero skipping,
 * percentiles, normalisation, interpolation, byte scaling and standardisation by mean and sample
 * deviation. A matrix is a list of rows, and its width is taken from the first row. The
 * extreme-value routines share FirstTaken to find their seed element. The Double ones combine
 * through NanMin and NanMax, so one NaN makes the result NaN, while the Single and Int ones
 * compare plainly. TScaler::Init records the mapping that ScaleCol later reapplies.
 */
#include "common/math_tools.h"

#include "common/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::common {

namespace {

// Rows times the width of the first row only; an empty matrix gives 0 rows and 0 columns.
template <typename Matrix> int SizeOf(const Matrix& m, int& rows, int& cols) {
    rows = static_cast<int>(m.size());
    cols = m.empty() ? 0 : static_cast<int>(m[0].size());
    return rows * cols;
}

// Minimum and maximum that hand back a NaN argument and order -0 below +0.
double NanMin(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    // -0 and +0 compare equal, so the sign bit decides; NanMin(+0, -0) is -0.
    if (a == b)
        return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

double NanMax(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    if (a == b)
        return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

// Index of the first element that is taken (every one, or the first non-zero), or size.
template <typename T> size_t FirstTaken(const std::vector<T>& v, bool skipZeros) {
    // Without skipping this is 0 even for an empty vector, which is why callers compare the result
    // with size.
    if (!skipZeros)
        return 0;
    size_t i = 0;
    while (i < v.size() && v[i] == T(0))
        ++i;
    return i;
}

void DoubleMinMaxFrom(const DoubleVector& v, bool skipZeros, double& min, double& max) {
    // Starting at the seed index revisits the element the caller seeded with, which changes
    // nothing. Once a NaN is met, NanMin and NanMax keep both results NaN.
    for (size_t i = FirstTaken(v, skipZeros); i < v.size(); ++i) {
        if (skipZeros && v[i] == 0.0)
            continue;
        min = NanMin(min, v[i]);
        max = NanMax(max, v[i]);
    }
}

} // namespace

int MatrixSize(const DoubleMatrix& m, int& rows, int& cols) {
    return SizeOf(m, rows, cols);
}
int MatrixSize(const SingleMatrix& m, int& rows, int& cols) {
    return SizeOf(m, rows, cols);
}
int MatrixSize(const IntMatrix& m, int& rows, int& cols) {
    return SizeOf(m, rows, cols);
}

// Empty rows are skipped; the result is false when every row is empty.
bool FirstElement(const IntMatrix& m, int32_t& value) {
    for (const IntVector& row : m)
        if (!row.empty()) {
            value = row[0];
            return true;
        }
    return false;
}

float MaxSingle(const SingleVector& v) {
    // An empty vector gives 0 rather than a sentinel.
    if (v.empty())
        return 0.0f;
    float result = v[0];
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] > result)
            result = v[i];
    return result;
}

double MaxDouble(const DoubleVector& v) {
    if (v.empty())
        return 0.0;
    double result = v[0];
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] > result)
            result = v[i];
    return result;
}

void SingleVectorMinMax(const SingleVector& v, float& min, float& max, bool skipZeros) {
    // Both results stay 0 for an empty vector or, when skipping, for one with no non-zero element.
    min = 0.0f;
    max = 0.0f;
    const size_t first = FirstTaken(v, skipZeros);
    if (first >= v.size())
        return;
    min = max = v[first];
    // With skipping, the scan restarts at 0 and passes over zeros; otherwise element 0 was the
    // seed. A NaN is ignored unless it is the seed, since both comparisons with it are false.
    for (size_t i = skipZeros ? 0 : 1; i < v.size(); ++i) {
        const float x = v[i];
        if (skipZeros && x == 0.0f)
            continue;
        if (x > max)
            max = x;
        else if (x < min)
            min = x;
    }
}

void DoubleVectorMinMax(const DoubleVector& v, double& min, double& max, bool skipZeros) {
    min = 0.0;
    max = 0.0;
    const size_t first = FirstTaken(v, skipZeros);
    if (first >= v.size())
        return;
    min = max = v[first];
    DoubleMinMaxFrom(v, skipZeros, min, max);
}

TDoubleMinMax DoubleRange(const DoubleVector& v, bool skipZeros) {
    // The inverted pair (largest, minus largest) comes back when nothing is taken: an empty
    // vector, or all zeros when skipping.
    TDoubleMinMax r{kLargestDouble, -kLargestDouble};
    const size_t first = FirstTaken(v, skipZeros);
    if (first >= v.size())
        return r;
    r.Min = r.Max = v[first];
    DoubleMinMaxFrom(v, skipZeros, r.Min, r.Max);
    return r;
}

TDoubleMinMax OffDiagonalRange(const DoubleMatrix& m) {
    // The same inverted pair results when there is no off-diagonal element, such as in a 1x1 or
    // empty matrix. Cells whose column equals their row index are skipped even in non-square
    // matrices.
    TDoubleMinMax r{kLargestDouble, -kLargestDouble};
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 0; j < m[i].size(); ++j)
            if (j != i) {
                r.Min = NanMin(r.Min, m[i][j]);
                r.Max = NanMax(r.Max, m[i][j]);
            }
    return r;
}

void ArrayMinMax(const IntVector& v, int32_t& min, int32_t& max, bool skipZeros) {
    min = 0;
    max = 0;
    const size_t first = FirstTaken(v, skipZeros);
    if (first >= v.size())
        return;
    min = max = v[first];
    for (size_t i = first + 1; i < v.size(); ++i) {
        if (skipZeros && v[i] == 0)
            continue;
        if (v[i] > max)
            max = v[i];
        else if (v[i] < min)
            min = v[i];
    }
}

void MatrixMinMax(const IntMatrix& m, int32_t& min, int32_t& max, bool skipZeros) {
    int32_t start = 0;
    min = 0;
    max = 0;
    // The seed is the first element of the first non-empty row; a matrix with no element leaves
    // both at 0.
    if (!FirstElement(m, start))
        return;
    if (skipZeros) {
        // When skipping, the seed is the first non-zero in row order; an all-zero matrix leaves
        // both at 0.
        bool found = false;
        for (const IntVector& row : m) {
            for (int32_t x : row)
                if (x != 0) {
                    start = x;
                    found = true;
                    break;
                }
            if (found)
                break;
        }
        if (!found)
            return;
    }
    min = max = start;
    for (const IntVector& row : m)
        for (int32_t x : row) {
            if (skipZeros && x == 0)
                continue;
            if (x > max)
                max = x;
            else if (x < min)
                min = x;
        }
}

float NegativePercentile(const SingleVector& v, float pct) {
    SingleVector negatives;
    for (float x : v)
        if (x < 0.0f)
            negatives.push_back(x);
    if (negatives.empty())
        return 0.0f;
    std::sort(negatives.begin(), negatives.end());
    // This is a position in the ascending negatives, most negative first. With 5 negatives and pct
    // 50, 4 * 50 / 100 = 2, the middle one; with no negatives the result is 0.
    const double position =
        static_cast<double>(negatives.size() - 1) * static_cast<double>(pct) / 100.0;
    // A percentage outside 0..100 (or NaN) still names an existing element.
    double index = std::isnan(position) ? 0.0 : RoundHalfEven(position);
    index = std::clamp(index, 0.0, static_cast<double>(negatives.size() - 1));
    return negatives[static_cast<size_t>(index)];
}

DoubleVector NormalizeVector(const DoubleVector& v, double& norm) {
    // When the sum of squares is 0 (empty or all zeros), the result stays all zeros with norm 0.
    // {3, 4} gives norm 5 and {0.6, 0.8}.
    norm = 0.0;
    for (double x : v)
        norm += x * x;
    DoubleVector result(v.size(), 0.0);
    if (norm > 0.0) {
        norm = std::sqrt(norm);
        for (size_t i = 0; i < v.size(); ++i)
            result[i] = v[i] / norm;
    }
    return result;
}

DoubleVector NormalizeVector(const DoubleVector& v) {
    double norm;
    return NormalizeVector(v, norm);
}

DoubleMatrix NormalizeRows(const DoubleMatrix& m) {
    DoubleMatrix result;
    result.reserve(m.size());
    for (const DoubleVector& row : m)
        result.push_back(NormalizeVector(row));
    return result;
}

int32_t NextPowerOfTwo(int32_t n) {
    // Non-positive n gives 1, and the cap is 2^30, the largest power of two an int32_t holds.
    if (n <= 0)
        return 1;
    if (n > (1 << 30))
        return 1 << 30;
    // Subtracting one first maps exact powers to themselves, and the shifts copy the top bit
    // downwards. n 5 gives x 4, filled to 7, so the result is 8; n 8 gives 7, so the result is
    // also 8.
    uint32_t x = static_cast<uint32_t>(n) - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int32_t>(x + 1);
}

double InterpolateLinear(const DoubleVector& xs, const DoubleVector& ys, double x) {
    const size_t n = std::min(xs.size(), ys.size());
    // Outside [xs[0], xs[n-1]], or with no points, the result is 0. The search below takes xs as
    // ascending; otherwise it may find no segment and return 0.
    if (n == 0 || x < xs[0] || x > xs[n - 1])
        return 0.0;
    const double last = xs[n - 1];
    const double epsilon = std::max(std::min(std::fabs(x), std::fabs(last)) * 1e-12, 1e-12);
    // The segment test below excludes its right end, so x at the last point, or within rounding of
    // it, returns the last y directly.
    if ((x > last ? x - last : last - x) <= epsilon)
        return ys[n - 1];
    for (size_t i = 0; i + 1 < n; ++i)
        if (xs[i] <= x && x < xs[i + 1])
            return ys[i] + (x - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    return 0.0;
}

TByteMatrix ToByteMatrix(const IntMatrix& m) {
    if (m.empty() || m[0].empty())
        return {};
    int32_t min, max;
    MatrixMinMax(m, min, max, false);
    const size_t cols = m[0].size();
    TByteMatrix result(m.size(), TByteVector(cols, 0));
    // A constant matrix maps to all zeros.
    if (min == max)
        return result;
    // Maps min to 0 and max to 255: min 10 and max 20 give factor 25.5, so 14 becomes 102. Shorter
    // rows stay zero-padded, and longer ones are cut to the first row's width.
    const float factor = static_cast<float>(255.0 / (static_cast<double>(max) - min));
    for (size_t i = 0; i < m.size(); ++i) {
        const size_t n = std::min(cols, m[i].size());
        for (size_t j = 0; j < n; ++j) {
            const double scaled =
                static_cast<double>(factor) * (static_cast<double>(m[i][j]) - min);
            result[i][j] = static_cast<uint8_t>(std::clamp(RoundHalfEven(scaled), 0.0, 255.0));
        }
    }
    return result;
}

IntVector FilterRange(const IntVector& v, int32_t lo, int32_t hi) {
    IntVector result;
    for (int32_t x : v)
        if (lo <= x && x <= hi)
            result.push_back(x);
    return result;
}

void StandardizeColumns(SingleMatrix& m, const IntVector& inds, DoubleVector& offset,
                        DoubleVector& norm) {
    const size_t rows = m.size();
    // Only the columns listed in inds are standardised, limited to the first row's width; results
    // land in offset[k] and norm[k] by position in inds.
    const size_t cols = rows == 0 ? 0 : std::min(m[0].size(), inds.size());
    if (rows == 0 || cols == 0)
        return;
    offset.assign(cols, 0.0);
    norm.assign(cols, 1.0);
    for (size_t k = 0; k < cols; ++k) {
        const size_t c = static_cast<size_t>(inds[k]);
        // A single row has no deviation: its value becomes the offset and the cell becomes 0,
        // while norm stays 1.
        if (rows == 1) {
            offset[k] = m[0][c];
            m[0][c] = 0.0f;
            continue;
        }
        double sum = 0.0;
        for (size_t r = 0; r < rows; ++r)
            sum += m[r][c];
        const double mean = sum / static_cast<double>(rows);
        double squares = 0.0;
        for (size_t r = 0; r < rows; ++r) {
            const double d = m[r][c] - mean;
            squares += d * d;
        }
        // Sample deviation uses rows - 1. Column {1, 3} has mean 2 and squares 2, so sd is about
        // 1.414; the column becomes about -0.707 and 0.707, with norm about 0.707.
        const double sd = std::sqrt(squares / static_cast<double>(rows - 1));
        offset[k] = mean;
        // A constant column is left as it is with norm 1, though its mean is still recorded as
        // offset.
        if (sd > 0.0) {
            const double factor = 1.0 / sd;
            norm[k] = factor;
            for (size_t r = 0; r < rows; ++r)
                m[r][c] = static_cast<float>((m[r][c] - mean) * factor);
        }
    }
}

void StandardizeColumns(SingleMatrix& m, SingleVector& offset, SingleVector& norm) {
    const size_t rows = m.size();
    const size_t cols = rows == 0 ? 0 : m[0].size();
    if (rows == 0 || cols == 0)
        return;
    offset.assign(cols, 0.0f);
    norm.assign(cols, 1.0f);
    for (size_t c = 0; c < cols; ++c) {
        if (rows == 1) {
            offset[c] = m[0][c];
            m[0][c] = 0.0f;
            continue;
        }
        // Single precision throughout: every step is rounded to float.
        float sum = 0.0f;
        for (size_t r = 0; r < rows; ++r)
            sum = sum + m[r][c];
        const float mean = sum / static_cast<float>(rows);
        float squares = 0.0f;
        for (size_t r = 0; r < rows; ++r) {
            const float d = m[r][c] - mean;
            squares = squares + d * d;
        }
        const float sd = std::sqrt(squares / static_cast<float>(rows - 1));
        offset[c] = mean;
        if (sd > 0.0f) {
            const float factor = 1.0f / sd;
            norm[c] = factor;
            for (size_t r = 0; r < rows; ++r)
                m[r][c] = (m[r][c] - mean) * factor;
        }
    }
}

void StandardizeColumns(SingleMatrix& m) {
    SingleVector offset, norm;
    StandardizeColumns(m, offset, norm);
}

namespace {

// Standardises the first cols values of one row by the mean and deviation of the whole row,
// both accumulated in Double and rounded to Single.
void StandardizeRow(SingleVector& row, size_t cols, float& offset, float& norm) {
    norm = 1.0f;
    if (row.empty()) {
        offset = 0.0f;
        return;
    }
    if (cols == 1) {
        offset = row[0];
        row[0] = 0.0f;
        return;
    }
    // Mean and deviation come from the whole row, but only the first cols values are rewritten.
    const size_t count = row.size();
    double sum = 0.0;
    for (float x : row)
        sum += x;
    // The mean is rounded to float before the squares are taken, so the deviation is measured from
    // the rounded mean.
    const float mean = static_cast<float>(sum / static_cast<double>(count));
    double squares = 0.0;
    for (float x : row) {
        const double d = static_cast<double>(x) - mean;
        squares += d * d;
    }
    const float sd = static_cast<float>(std::sqrt(squares / (static_cast<double>(count) - 1.0)));
    offset = mean;
    if (sd > 0.0f) {
        norm = 1.0f / sd;
        const size_t n = std::min(cols, row.size());
        for (size_t c = 0; c < n; ++c)
            row[c] = (row[c] - mean) * norm;
    }
}

} // namespace

void StandardizeRows(SingleMatrix& m, const IntVector& inds, DoubleVector& offset,
                     DoubleVector& norm) {
    if (m.empty() || inds.empty() || m[0].empty())
        return;
    const size_t cols = m[0].size();
    offset.assign(inds.size(), 0.0);
    norm.assign(inds.size(), 1.0);
    // Each inds entry names a row, standardised to the first row's width; its results go to
    // offset[k] and norm[k].
    for (size_t k = 0; k < inds.size(); ++k) {
        float o = 0.0f, f = 1.0f;
        StandardizeRow(m[static_cast<size_t>(inds[k])], cols, o, f);
        offset[k] = o;
        norm[k] = f;
    }
}

void StandardizeRows(SingleMatrix& m, SingleVector& offset, SingleVector& norm) {
    const size_t rows = m.size();
    const size_t cols = rows == 0 ? 0 : m[0].size();
    if (rows == 0 || cols == 0)
        return;
    offset.assign(rows, 0.0f);
    norm.assign(rows, 1.0f);
    // Empty rows keep offset 0 and norm 1.
    for (size_t r = 0; r < rows; ++r)
        if (!m[r].empty())
            StandardizeRow(m[r], cols, offset[r], norm[r]);
}

void StandardizeRows(SingleMatrix& m) {
    SingleVector offset, norm;
    StandardizeRows(m, offset, norm);
}

void TScaler::Init(SingleMatrix& mat, float amin, float amax) {
    const size_t cols = mat.empty() ? 0 : mat[0].size();
    // DataMin and Factor are overwritten for each column. After the loop they hold the last
    // column's minimum and, if that column varied, its factor; ScaleCol reuses these.
    for (size_t c = 0; c < cols; ++c) {
        DataMin = std::numeric_limits<float>::max();
        float max = -std::numeric_limits<float>::max();
        for (const SingleVector& row : mat) {
            if (c >= row.size())
                continue;
            if (row[c] < DataMin)
                DataMin = row[c];
            if (row[c] > max)
                max = row[c];
        }
        // Rescales the column linearly onto amin..amax: values 2..6 with range 0..1 give Factor
        // 0.25, so 4 becomes 0.5. A constant column is left unchanged.
        if (max > DataMin) {
            Factor = (amax - amin) / (max - DataMin);
            for (SingleVector& row : mat)
                if (c < row.size())
                    row[c] = amin + Factor * (row[c] - DataMin);
        }
    }
    Offset = amin;
}

void TScaler::ScaleCol(SingleMatrix& mat) const {
    // Applies the one stored mapping to every cell of every row, whatever its column.
    for (SingleVector& row : mat)
        for (float& v : row)
            v = Offset + Factor * (v - DataMin);
}

} // namespace lumora::common
