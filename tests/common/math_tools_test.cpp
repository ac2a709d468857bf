/*
 * Tests numeric helpers on vectors and matrices, with the edge cases each one is expected to keep.
 * These cover matrix sizes, first elements and maxima. They also cover min/max in float, int and
 * double forms, with a flag that skips zeros, along with NaN and signed-zero handling and inverted
 * ranges when nothing is counted. Further tests check negative percentiles, row normalisation,
 * powers of two, interpolation, byte scaling, range filtering, and standardisation by columns and
 * by rows. The rest cover the scaler, median and QuickSelect, matrix conversions and transposes,
 * and the log10 table.
 */
#include "common/log10_table.h"
#include "common/math_tools.h"
#include "common/matrices.h"
#include "common/median.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::common;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(MathTools, SizesAndFirstElement) {
    int rows = -1, cols = -1;
    // An empty matrix reports 0 elements and sets both rows and cols to 0.
    EXPECT_EQ(MatrixSize(DoubleMatrix{}, rows, cols), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(MatrixSize(SingleMatrix{{1, 2, 3}, {4, 5, 6}}, rows, cols), 6);
    EXPECT_EQ(cols, 3);
    int32_t value = 42;
    // Empty rows are skipped; when every row is empty, the function returns false and leaves the
    // value untouched.
    EXPECT_FALSE(FirstElement(IntMatrix{{}, {}}, value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(FirstElement(IntMatrix{{}, {7, 8}}, value));
    EXPECT_EQ(value, 7);
}

TEST(MathTools, MaxOfVectors) {
    // An empty vector gives 0, but an all-negative vector gives its largest value, so the result
    // is not clamped at 0.
    EXPECT_EQ(MaxSingle({}), 0.0f);
    EXPECT_EQ(MaxSingle({-3, -1}), -1.0f);
    EXPECT_EQ(MaxDouble({}), 0.0);
    EXPECT_EQ(MaxDouble({-3, -1}), -1.0);
    // Here the NaN is passed over and 5 is returned.
    EXPECT_EQ(MaxDouble({1, kNaN, 5}), 5.0);
}

TEST(MathTools, SingleAndIntegerExtremes) {
    struct Case {
        SingleVector v;
        bool skip;
        float min, max;
    } cases[] = {{{0, 0, 5, -2}, true, -2, 5}, {{0, 0, 5, -2}, false, -2, 5},
                 {{0, 0}, true, 0, 0},         {{}, false, 0, 0},
                 {{3, 0, 4}, true, 3, 4},      {{3, 0, 4}, false, 0, 4}};
    for (const Case& c : cases) {
        float min = 9, max = 9;
        SingleVectorMinMax(c.v, min, max, c.skip);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        IntVector ints(c.v.begin(), c.v.end());
        int32_t imin = 9, imax = 9;
        // The same cases go through the integer version, which must give the same extremes.
        ArrayMinMax(ints, imin, imax, c.skip);
        EXPECT_EQ(imin, static_cast<int32_t>(c.min));
        EXPECT_EQ(imax, static_cast<int32_t>(c.max));
    }
}

TEST(MathTools, DoubleExtremesFollowNaNAndSignedZero) {
    double min = 0, max = 0;
    // The double version lets a NaN spread into both min and max.
    DoubleVectorMinMax({1, kNaN, 3}, min, max, false);
    EXPECT_TRUE(std::isnan(min));
    EXPECT_TRUE(std::isnan(max));
    // -0.0 is taken as the minimum and +0.0 as the maximum, which the sign bits show.
    DoubleVectorMinMax({0.0, -0.0}, min, max, false);
    EXPECT_TRUE(std::signbit(min));
    EXPECT_FALSE(std::signbit(max));

    const TDoubleMinMax empty = DoubleRange({}, false);
    // Nothing to count leaves the inverted range, Min = DBL_MAX and Max = -DBL_MAX, which is also
    // what kLargestDouble holds.
    EXPECT_EQ(empty.Min, 1.7976931348623157e308);
    EXPECT_EQ(empty.Max, -1.7976931348623157e308);
    const TDoubleMinMax zeros = DoubleRange({0, 0}, true);
    EXPECT_EQ(zeros.Min, kLargestDouble);
    EXPECT_EQ(zeros.Max, -kLargestDouble);
    const TDoubleMinMax r = DoubleRange({0, 2, -1, 0}, true);
    EXPECT_EQ(r.Min, -1);
    EXPECT_EQ(r.Max, 2);

    // A 1x1 matrix has no off-diagonal element, so the range stays inverted.
    const TDoubleMinMax one = OffDiagonalRange({{1}});
    EXPECT_EQ(one.Min, kLargestDouble);
    EXPECT_EQ(one.Max, -kLargestDouble);
    const TDoubleMinMax off = OffDiagonalRange({{1, 0.2}, {0.3, 1}});
    EXPECT_EQ(off.Min, 0.2);
    EXPECT_EQ(off.Max, 0.3);
}

TEST(MathTools, MatrixExtremes) {
    int32_t min = 9, max = 9;
    // Rows that are all empty give 0, 0; ragged rows are scanned in full.
    MatrixMinMax({{}, {}}, min, max, false);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    MatrixMinMax({{}, {0, 4}, {-2}}, min, max, false);
    EXPECT_EQ(min, -2);
    EXPECT_EQ(max, 4);
    // With zeros skipped, the extremes come from 4 and 6 only.
    MatrixMinMax({{0}, {0, 4}, {6}}, min, max, true);
    EXPECT_EQ(min, 4);
    EXPECT_EQ(max, 6);
}

TEST(MathTools, NegativePercentile) {
    // With no negative values the result is 0; only the negatives are ranked, from most negative
    // upward.
    EXPECT_EQ(NegativePercentile({3, 4}, 5), 0.0f);
    EXPECT_EQ(NegativePercentile({-1, -2, -3, -4, -5}, 5), -5.0f);
    EXPECT_EQ(NegativePercentile({-1, -2, -3, -4, -5}, 50), -3.0f);
    // six values: index round(2.5) = 2 (half to even), the third most negative
    EXPECT_EQ(NegativePercentile({-6, -1, 7, -5, -2, -3, -4}, 50), -4.0f);
    EXPECT_EQ(NegativePercentile({-1, -2}, 250), -1.0f); // stays inside the array
}

TEST(MathTools, NormalizeRows) {
    // Each row is scaled to unit length, e.g. (3, 4) / 5; a zero row stays zero.
    const DoubleMatrix r = NormalizeRows({{3, 4}, {0, 0}});
    EXPECT_DOUBLE_EQ(r[0][0], 0.6);
    EXPECT_DOUBLE_EQ(r[0][1], 0.8);
    EXPECT_EQ(r[1], (DoubleVector{0, 0}));
    double norm = 0;
    NormalizeVector({3, 4}, norm);
    EXPECT_EQ(norm, 5.0);
    // A NaN element gives a zero vector, and the reported norm is NaN.
    const DoubleVector nan = NormalizeVector({1, kNaN}, norm);
    EXPECT_EQ(nan, (DoubleVector{0, 0}));
    EXPECT_TRUE(std::isnan(norm));
}

TEST(MathTools, NextPowerOfTwo) {
    // Inputs up to 1 give 1, and exact powers come back unchanged, including 1 << 30.
    const std::pair<int32_t, int32_t> cases[] = {{-5, 1},  {0, 1},    {1, 1}, {5, 8},
                                                 {64, 64}, {65, 128}, {3, 4}, {1 << 30, 1 << 30}};
    for (auto [n, expected] : cases)
        EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(MathTools, InterpolateLinear) {
    const DoubleVector xs{400, 500}, ys{0, 10};
    // 450 lies halfway between 400 and 500, so the result is halfway between 0 and 10; outside the
    // table, empty or NaN input gives 0 rather than a clamped value.
    EXPECT_EQ(InterpolateLinear(xs, ys, 450), 5.0);
    EXPECT_EQ(InterpolateLinear(xs, ys, 500), 10.0);
    EXPECT_EQ(InterpolateLinear(xs, ys, 399.9), 0.0);
    EXPECT_EQ(InterpolateLinear(xs, ys, 500.1), 0.0);
    EXPECT_EQ(InterpolateLinear({}, {}, 1), 0.0);
    EXPECT_EQ(InterpolateLinear(xs, ys, kNaN), 0.0);
    EXPECT_EQ(InterpolateLinear({1, 2, 3}, {5, 6}, 1.5), 5.5); // short Ys: table ends at x = 2
}

TEST(MathTools, ToByteMatrix) {
    // Values map linearly from min..max onto 0..255 and are rounded: 1 gives 63.75, which rounds
    // to 64, and 2 gives 127.5, which rounds to 128.
    EXPECT_EQ(ToByteMatrix({{0, 1}, {2, 4}}), (TByteMatrix{{0, 64}, {128, 255}}));
    // A constant matrix has no range and maps to all zeros; an empty matrix, or one with any empty
    // row, gives an empty result.
    EXPECT_EQ(ToByteMatrix({{7, 7}, {7, 7}}), (TByteMatrix{{0, 0}, {0, 0}}));
    EXPECT_TRUE(ToByteMatrix({}).empty());
    EXPECT_TRUE(ToByteMatrix({{}, {1}}).empty());
}

TEST(MathTools, FilterRange) {
    // Values inside [2, 5], both ends included, are kept in input order with their repeats.
    EXPECT_EQ(FilterRange({5, 1, 3, 9, 3}, 2, 5), (IntVector{5, 3, 3}));
}

TEST(MathTools, StandardizeColumns) {
    SingleMatrix m{{1, 5}, {3, 5}, {5, 5}};
    SingleVector offset, norm;
    StandardizeColumns(m, offset, norm);
    // The offset is the column mean, and the norm is 1 / sample standard deviation: deviations -2,
    // 0, 2 give sqrt(8 / 2) = 2, so the norm is 0.5.
    EXPECT_EQ(offset, (SingleVector{3, 5}));
    EXPECT_EQ(norm, (SingleVector{0.5f, 1}));
    EXPECT_EQ(m, (SingleMatrix{{-1, 5}, {0, 5}, {1, 5}})); // constant column unchanged

    SingleMatrix one{{4, -2}};
    StandardizeColumns(one);
    // With a single row, only the mean is removed, giving zeros.
    EXPECT_EQ(one, (SingleMatrix{{0, 0}}));

    SingleMatrix picked{{1, 10, 0}, {3, 20, 0}, {5, 30, 0}};
    DoubleVector doff, dnorm;
    // Only the listed column 1 is standardised; offset and norm hold one entry per listed column,
    // and 10, 20, 30 have standard deviation 10, giving a norm of 0.1.
    StandardizeColumns(picked, {1}, doff, dnorm);
    EXPECT_EQ(doff, (DoubleVector{20}));
    EXPECT_DOUBLE_EQ(dnorm[0], 0.1);
    EXPECT_EQ(picked, (SingleMatrix{{1, -1, 0}, {3, 0, 0}, {5, 1, 0}}));

    SingleMatrix untouched{{1, 2}};
    doff = {9};
    // With no columns listed, nothing changes and the offsets keep their earlier value.
    StandardizeColumns(untouched, {}, doff, dnorm);
    EXPECT_EQ(doff, (DoubleVector{9}));
}

TEST(MathTools, StandardizeRows) {
    SingleMatrix m{{1, 3, 5}, {2, 2, 2}};
    SingleVector offset, norm;
    // The same rule applies along rows: {1, 3, 5} gets offset 3 and norm 0.5, while the constant
    // row keeps offset 2, norm 1 and its values.
    StandardizeRows(m, offset, norm);
    EXPECT_EQ(offset, (SingleVector{3, 2}));
    EXPECT_EQ(norm, (SingleVector{0.5f, 1}));
    EXPECT_EQ(m, (SingleMatrix{{-1, 0, 1}, {2, 2, 2}}));

    SingleMatrix column{{4}, {-1}};
    StandardizeRows(column, offset, norm);
    // One-column rows lose their mean and become 0; the offset keeps the original value.
    EXPECT_EQ(column, (SingleMatrix{{0}, {0}}));
    EXPECT_EQ(offset, (SingleVector{4, -1}));

    SingleMatrix picked{{1, 3, 5}, {10, 20, 30}};
    DoubleVector doff, dnorm;
    StandardizeRows(picked, {1}, doff, dnorm);
    EXPECT_EQ(doff, (DoubleVector{20}));
    EXPECT_EQ(picked, (SingleMatrix{{1, 3, 5}, {-1, 0, 1}}));
}

TEST(MathTools, Scaler) {
    SingleMatrix m{{0, 10}, {10, 30}};
    TScaler s;
    s.Init(m, 0, 1);
    // Each column is mapped onto 0..1; Factor 0.05 = 1 / (30 - 10) and DataMin 10 match the second
    // column, and ScaleCol applies them to other data.
    EXPECT_EQ(m, (SingleMatrix{{0, 0}, {1, 1}}));
    EXPECT_FLOAT_EQ(s.Factor, 0.05f);
    EXPECT_EQ(s.DataMin, 10.0f);
    EXPECT_EQ(s.Offset, 0.0f);
    SingleMatrix other{{10, 30}};
    s.ScaleCol(other);
    EXPECT_FLOAT_EQ(other[0][0], 0.0f);
    EXPECT_FLOAT_EQ(other[0][1], 1.0f);
}

TEST(Median, SelectsUpperMiddleWithoutChangingTheArgument) {
    // An empty input gives 0; with four values the upper middle, 3, is chosen, and the argument
    // keeps its order.
    EXPECT_EQ(MedianOf({}), 0.0);
    EXPECT_EQ(MedianOf({4, 1, 3}), 3.0);
    const DoubleVector v{4, 1, 3, 2};
    EXPECT_EQ(MedianOf(v), 3.0);
    EXPECT_EQ(v, (DoubleVector{4, 1, 3, 2}));
}

TEST(Median, QuickSelectMatchesSortingOnEveryRank) {
    uint32_t seed = 12345;
    for (int n : {1, 2, 7, 50, 333}) {
        DoubleVector v(n);
        for (double& x : v) {
            // A linear congruential step; taking the value modulo 20 over up to 333 values forces
            // many ties.
            seed = seed * 1103515245u + 12345u;
            x = static_cast<double>((seed >> 16) % 20); // many ties
        }
        DoubleVector sorted = v;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < n; ++k) {
            // Each rank starts from a fresh copy, so every call sees the same initial order.
            DoubleVector work = v;
            EXPECT_EQ(QuickSelect(work, n, k), sorted[k]) << n << " " << k;
        }
    }
    DoubleVector a{3, 1, 2};
    // An n of 0, or a rank outside 0..n-1, returns 0.
    EXPECT_EQ(QuickSelect(a, 0, 0), 0.0);
    EXPECT_EQ(QuickSelect(a, 3, 3), 0.0);
    EXPECT_EQ(QuickSelect(a, 3, -1), 0.0);
    // n is limited to the 3 elements, so rank 2 is the largest value, 3.
    EXPECT_EQ(QuickSelect(a, 10, 2), 3.0); // n limited to the array
}

TEST(Matrices, ConversionsCopiesAndTranspose) {
    EXPECT_EQ(DoublesToSingles({0.1, 2}), (SingleVector{0.1f, 2.0f}));
    // Widening a float back to double keeps the float's value, which is not the same double as
    // 0.1.
    EXPECT_EQ(SinglesToDoubles({0.1f}), (DoubleVector{static_cast<double>(0.1f)}));
    const SingleMatrix ragged{{1, 2, 3}, {4}};
    EXPECT_EQ(CopySingleMatrix(ragged), ragged);
    EXPECT_EQ(TransposeSingleMatrix({{1, 2, 3}, {4, 5, 6}}),
              (SingleMatrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(TransposeSingleMatrix({}).empty());
}

TEST(Log10Table, HoldsSinglePrecisionLogarithms) {
    const auto& table = Log10Table();
    for (int k = 2; k <= 9; ++k) {
        // Entry k - 2 holds log10(k) for k = 2..9, and each value is exactly representable as a
        // float.
        EXPECT_NEAR(table[k - 2], std::log10(k), 1e-6);
        EXPECT_EQ(table[k - 2], static_cast<double>(static_cast<float>(table[k - 2])));
    }
}
