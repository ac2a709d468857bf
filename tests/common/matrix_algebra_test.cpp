/*
 * Checks the matrix helpers against small cases worked by hand: counts and products, copies that
 * drop or transpose rows, Gram and angle matrices, effective rank, least-squares regression,
 * linear dependency, inversion and Gauss-Jordan on a sub-block. ExpectNear compares two
 * DoubleMatrix values element by element within a tolerance. InverseError turns the lumora::Error
 * thrown by MatrixInverse into its message text, so each refusal can be compared as a string. The
 * last test checks that LinearDependency on a bigger random matrix matches, bit for bit, a
 * reference built from RowsExcept, TransposeDoubleMatrix, RegressionCoefficients and InnerProduct.
 */
#include "common/error.h"
#include "common/matrices.h"
#include "common/matrix_algebra.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::common;

namespace {

// ASSERT stops at the first row-count or row-length mismatch, so the element loop never indexes
// past a shorter row; each differing element is reported with its row and column.
void ExpectNear(const DoubleMatrix& actual, const DoubleMatrix& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "row " << i;
        for (size_t j = 0; j < actual[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << i << "," << j;
    }
}

// Returns the message of the lumora::Error that MatrixInverse raises, or "no error" when it
// returns normally; exceptions of other types pass on to the test.
std::string InverseError(const DoubleMatrix& m) {
    try {
        MatrixInverse(m);
    } catch (const lumora::Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(MatrixAlgebra, CountsAndProducts) {
    EXPECT_EQ(MatrixRowCount(DoubleMatrix{{1, 2}, {3, 4}, {5, 6}}), 3);
    // Rows of length 2 and 1 give 2 columns, and an empty matrix gives 0 rather than failing on a
    // missing first row.
    EXPECT_EQ(MatrixColCount(DoubleMatrix{{1, 2}, {3}}), 2);
    EXPECT_EQ(MatrixColCount(SingleMatrix{}), 0);
    // An empty second vector gives 0 rather than an error; {1,2}·{3,4} = 3 + 8 = 11.
    EXPECT_EQ(InnerProduct(DoubleVector{1, 2}, DoubleVector{}), 0.0);
    EXPECT_EQ(InnerProduct(DoubleVector{1, 2}, DoubleVector{3, 4}), 11.0);
    // Single products summed in Double: 16777216 + 1 + 1 would stay 16777216 in float.
    EXPECT_EQ(InnerProduct(SingleVector{16777216.0f, 1, 1}, SingleVector{1, 1, 1}), 16777218.0f);
    // Row 0 of {{1,0},{1,1}} gives 1*2 = 2 and row 1 gives 2 + 3 = 5; the Single version gives the
    // same in float.
    EXPECT_EQ(MatrixTimesVector({{1, 0}, {1, 1}}, {2, 3}), (DoubleVector{2, 5}));
    EXPECT_EQ(SingleMatrixTimesVector({{1, 0}, {1, 1}}, {2, 3}), (SingleVector{2, 5}));
}

TEST(MatrixAlgebra, AddToVectorStopsAtTheShorterVector) {
    SingleVector a{1, 2, 3};
    // Only the first two elements change, 1+10 and 2+10; the third has no partner and stays 3.
    AddToVector(a, {10, 10});
    EXPECT_EQ(a, (SingleVector{11, 12, 3}));
    SingleVector b{1};
    // The longer second vector adds only its first element, 1 + 1 = 2, and b keeps its length of
    // 1.
    AddToVector(b, {1, 2, 3});
    EXPECT_EQ(b, (SingleVector{2}));
}

TEST(MatrixAlgebra, ShapesOfCopies) {
    // RowsExcept drops the row at index 1 and keeps the others in their order.
    EXPECT_EQ(RowsExcept({{1}, {2}, {3}}, 1), (DoubleMatrix{{1}, {3}}));
    // A 2x3 matrix becomes 3x2, and row j of the result is column j of the input.
    EXPECT_EQ(TransposeDoubleMatrix({{1, 2, 3}, {4, 5, 6}}),
              (DoubleMatrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(TransposeDoubleMatrix({}).empty());
    // Each double is narrowed to float, so the result holds 0.1f rather than the double 0.1.
    EXPECT_EQ(DoubleToSingleMatrix({{0.1, 2}}), (SingleMatrix{{0.1f, 2.0f}}));
}

TEST(MatrixAlgebra, GramAndAngleMatrices) {
    // Rows are vectors and entry (i,j) is their inner product: (1,0)·(0.6,0.8) = 0.6 and
    // (0.6,0.8)·(0.6,0.8) = 0.36 + 0.64 = 1.
    ExpectNear(GramMatrix({{1, 0}, {0.6, 0.8}}), {{1, 0.6}, {0.6, 1}}, 1e-15);
    // Each entry is turned from a cosine into degrees: acos(0.5) = 60, and acos(1) = 0 on the
    // diagonal.
    ExpectNear(AngleMatrix({{1, 0.5}, {0.5, 1}}), {{0, 60}, {60, 0}}, 1e-12);
    // 0 gives 90 and -1 gives 180, while 1.0000001 lies just outside acos's domain and comes out
    // as 0 degrees instead of NaN.
    ExpectNear(AngleMatrix({{0, -1, 1.0000001}}), {{90, 180, 0}}, 1e-12);
}

TEST(MatrixAlgebra, EffectiveRank) {
    EXPECT_NEAR(EffectiveRank({{1, 0}, {0, 1}}), 2.0, 1e-12);
    // Singular values 3 and 4 have squares 9 and 16 with a total of 25, so the weights are 0.36
    // and 0.64, and the effective rank is the exponential of their entropy.
    const double p = 0.64, q = 0.36;
    EXPECT_NEAR(EffectiveRank({{3, 0}, {0, 4}}), std::exp(-p * std::log(p) - q * std::log(q)),
                1e-12);
    // As a plain number this is about 1.9221, just under 2 because the two weights differ.
    EXPECT_NEAR(EffectiveRank({{3, 0}, {0, 4}}), 1.9221, 1e-4);
    // Two equal rows have one nonzero singular value, so the entropy is 0 and the rank is exp(0) =
    // 1.
    EXPECT_NEAR(EffectiveRank({{1, 0}, {1, 0}}), 1.0, 1e-12);
    // An all-zero matrix, no rows at all and one empty row each give exactly 0 rather than NaN.
    EXPECT_EQ(EffectiveRank({{0, 0}, {0, 0}}), 0.0);
    EXPECT_EQ(EffectiveRank({}), 0.0);
    EXPECT_EQ(EffectiveRank({{}}), 0.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN entry also yields 0 instead of spreading into the result.
    EXPECT_EQ(EffectiveRank({{nan, 0}, {0, 1}}), 0.0);
    // Never above the smaller dimension.
    EXPECT_LE(EffectiveRank({{1, 0, 0}, {0, 1, 0}}), 2.0);
}

TEST(MatrixAlgebra, RegressionCoefficients) {
    // y = 2 x0 - 3 x1 + 5 exactly.
    DoubleMatrix x;
    DoubleVector y;
    // x1 = p*p mod 5 runs 0,1,4,4,1,0, so the two variables are not proportional, and y follows
    // the model exactly.
    for (int p = 0; p < 6; ++p) {
        const double x0 = p, x1 = (p * p) % 5;
        x.push_back({x0, x1});
        y.push_back(2 * x0 - 3 * x1 + 5);
    }
    const DoubleVector c = RegressionCoefficients(x, y);
    // The constant 5 has to be fitted for the slopes to come out exact, yet only the two slopes
    // are returned.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0], 2.0, 1e-9);
    EXPECT_NEAR(c[1], -3.0, 1e-9);
    // Three points for two variables: refused.
    EXPECT_EQ(RegressionCoefficients({{1, 2}, {2, 1}, {3, 3}}, {1, 2, 3}), (DoubleVector{0, 0}));
    // Empty inputs give an empty vector, not zeros and not an error.
    EXPECT_TRUE(RegressionCoefficients({}, {}).empty());
}

TEST(MatrixAlgebra, LinearDependency) {
    // A single row has no other rows to be fitted from, so its value is 0.
    EXPECT_EQ(LinearDependency({{1, 2, 3}}), (DoubleVector{0}));
    // Each row is fitted from the other two over only three columns, which is three points for two
    // variables, a case the regression refuses; so every value is 0.
    EXPECT_EQ(LinearDependency({{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}), (DoubleVector{0, 0, 0}));
    const DoubleVector a{1, 0, 2, 0, 1}, b{0, 1, 1, 3, 0};
    DoubleVector sum(5);
    for (int i = 0; i < 5; ++i)
        sum[i] = a[i] + b[i];
    // The third row is exactly a + b, and five columns give enough points, so its fit reproduces
    // it and its value is its squared length.
    const DoubleVector d = LinearDependency({a, b, sum});
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NEAR(d[2], InnerProduct(sum, sum), 1e-9);
}

TEST(MatrixAlgebra, MatrixInverse) {
    // With tolerance 0, the inverse of a 1x1 matrix and of a swap matrix must come out exact.
    ExpectNear(MatrixInverse({{2}}), {{0.5}}, 0);
    // The swap matrix is its own inverse, and its zero diagonal forces a row exchange.
    ExpectNear(MatrixInverse({{0, 1}, {1, 0}}), {{0, 1}, {1, 0}}, 0);
    // The second row is twice the first, so the determinant is 1*4 - 2*2 = 0.
    EXPECT_EQ(InverseError({{1, 2}, {2, 4}}), "Matrix is singular");
    EXPECT_EQ(InverseError({{1, 2, 3}, {4, 5, 6}}), "To invert non square matrix use PseudoInvert");
    // One empty row is treated as a 1x0 matrix, which is not square, while a matrix with no rows
    // is reported as empty.
    EXPECT_EQ(InverseError({{}}), "To invert non square matrix use PseudoInvert");
    EXPECT_EQ(InverseError({}), "The Matrix is empty");
}

TEST(MatrixAlgebra, InverseOfAPivotingMatrixTimesItselfIsIdentity) {
    // m[0][0] is 0, so the first pivot has to come from another row.
    const DoubleMatrix m{{0, 2, 1, 4}, {3, 0, 0, 1}, {1, 1, 5, 0}, {2, 7, 1, 1}};
    const DoubleMatrix inv = MatrixInverse(m);
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j) {
            double s = 0;
            for (size_t k = 0; k < 4; ++k)
                s += m[i][k] * inv[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }
}

TEST(MatrixAlgebra, GaussJordanOnASubBlockLeavesTheRestAlone) {
    const DoubleMatrix a{{9, 9, 9}, {9, 4, 0}, {9, 0, 2}};
    DoubleMatrix b(3, DoubleVector(3, -1.0));
    // Indices 1 and 2 select the block {{4,0},{0,2}}, and its inverse {{0.25,0},{0,0.5}} is
    // written to the same positions of b; the 9s in a are ignored and b keeps its -1s outside the
    // block.
    ASSERT_EQ(GaussJordan(a, 1, 2, b), 0);
    ExpectNear(b, {{-1, -1, -1}, {-1, 0.25, 0}, {-1, 0, 0.5}}, 1e-15);
}

TEST(MatrixAlgebra, LinearDependencyOfALargerSetEqualsRowByRowFits) {
    // Large enough to be shared out over threads; every value must be the one-row fit.
    DoubleMatrix m(24, DoubleVector(60));
    uint32_t seed = 99;
    for (auto& row : m)
        for (double& x : row) {
            // A linear congruential step; seed >> 8 keeps the top 24 bits, and dividing by 2^24 =
            // 16777216 gives a value in [0, 1).
            seed = seed * 1664525u + 1013904223u;
            x = (seed >> 8) / 16777216.0;
        }
    // Row 23 becomes row 0 plus half of row 1, so it lies exactly in the span of the other rows.
    m[23] = m[0];
    for (size_t j = 0; j < 60; ++j)
        m[23][j] += 0.5 * m[1][j];
    const DoubleVector d = LinearDependency(m);
    ASSERT_EQ(d.size(), m.size());
    for (size_t i = 0; i < m.size(); ++i) {
        // Reference for row i: turn the other rows into columns, regress row i on them, and take
        // the inner product of row i with the fitted values.
        const DoubleMatrix t = TransposeDoubleMatrix(RowsExcept(m, static_cast<int>(i)));
        const DoubleVector fit = MatrixTimesVector(t, RegressionCoefficients(t, m[i]));
        // EXPECT_EQ and not NEAR, so the split-up computation must do exactly the same arithmetic
        // as this one.
        EXPECT_EQ(d[i], InnerProduct(m[i], fit)) << i;
    }
    // The dependent row is fitted exactly, so its value equals its squared length.
    EXPECT_NEAR(d[23], InnerProduct(m[23], m[23]), 1e-9);
}
