// The dependency values from one inverse against the plain row-by-row regressions, on random,
// nearly collinear and dependent rows.
#include "common/math_tools.h"
#include "common/matrix_algebra.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace lumora::common;

namespace {

// Row i fitted on the other rows by its own regression, the way the values were first computed.
DoubleVector RowByRowFits(const DoubleMatrix& m) {
    DoubleVector values(m.size(), 0.0);
    for (size_t i = 0; i < m.size(); ++i) {
        const DoubleMatrix t = TransposeDoubleMatrix(RowsExcept(m, static_cast<int>(i)));
        const DoubleVector fit = MatrixTimesVector(t, RegressionCoefficients(t, m[i]));
        values[i] = InnerProduct(m[i], fit);
    }
    return values;
}

// Values in [0, 1) from a generator whose sequence is fixed by the standard.
DoubleMatrix RandomRows(int n, int cols, uint32_t seed) {
    std::mt19937 rng(seed);
    DoubleMatrix m(static_cast<size_t>(n), DoubleVector(static_cast<size_t>(cols)));
    for (auto& row : m)
        for (double& x : row)
            x = double(rng()) / 4294967296.0;
    return m;
}

// Row `target` made a mix of rows 0 and 1 plus noise of the given size.
DoubleMatrix WithNearMix(DoubleMatrix m, size_t target, double noise, uint32_t seed) {
    const DoubleMatrix jitter = RandomRows(1, int(m[0].size()), seed);
    for (size_t k = 0; k < m[0].size(); ++k)
        m[target][k] = 0.7 * m[0][k] - 0.4 * m[1][k] + noise * (jitter[0][k] - 0.5);
    return m;
}

struct Case {
    std::string name;
    DoubleMatrix rows;
    bool oneInverse; // whether the single factorisation may answer
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& [n, cols] :
         {std::pair{2, 3}, {3, 5}, {8, 9}, {10, 30}, {24, 60}, {40, 64}, {40, 190}})
        cases.push_back({"random " + std::to_string(n) + "x" + std::to_string(cols),
                         RandomRows(n, cols, uint32_t(n * 1000 + cols)), true});
    // Unit rows of positive signals, as the replot hands over.
    cases.push_back({"unit rows 40x64", NormalizeRows(RandomRows(40, 64, 5)), true});
    // A mix of two rows plus noise: clear of dependence at 1e-1, the regressions' own business
    // from 1e-4 on (the correlation matrix then has a condition number near 1e8 and above).
    for (const double noise : {1e-1, 1e-4, 1e-7, 1e-10, 1e-13})
        cases.push_back({"near mix " + std::to_string(noise),
                         WithNearMix(RandomRows(12, 40, 11), 7, noise, 12), noise > 1e-2});
    DoubleMatrix duplicate = RandomRows(10, 30, 21);
    duplicate[6] = duplicate[2];
    cases.push_back({"duplicate row", duplicate, false});
    DoubleMatrix shifted = RandomRows(10, 30, 22);
    for (size_t k = 0; k < 30; ++k)
        shifted[4][k] = shifted[3][k] + 0.25; // the same row once the means are taken off
    cases.push_back({"shifted copy", shifted, false});
    DoubleMatrix constant = RandomRows(10, 30, 23);
    constant[5].assign(30, 0.375);
    cases.push_back({"constant row", constant, false});
    DoubleMatrix zero = RandomRows(10, 30, 24);
    zero[0].assign(30, 0.0);
    cases.push_back({"zero row", zero, false});
    DoubleMatrix sum = RandomRows(10, 30, 25);
    for (size_t k = 0; k < 30; ++k)
        sum[9][k] = sum[0][k] + sum[1][k] - 2 * sum[2][k];
    cases.push_back({"row the sum of others", sum, false});
    cases.push_back({"mix at 1e-16", WithNearMix(RandomRows(6, 20, 26), 5, 1e-16, 27), false});
    return cases;
}

} // namespace

TEST(LinearDependency, EqualsTheRowByRowRegressionsToNineDigits) {
    for (const Case& c : Cases()) {
        const DoubleVector expected = RowByRowFits(c.rows);
        const DoubleVector actual = LinearDependency(c.rows);
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::abs(expected[i]))
                << c.name << ", row " << i;
    }
}

TEST(LinearDependency, OneInverseAnswersOnlyClearOfDependence) {
    for (const Case& c : Cases()) {
        const auto fast = LinearDependencyByOneInverse(c.rows);
        EXPECT_EQ(fast.has_value(), c.oneInverse) << c.name;
        if (!fast)
            continue;
        const DoubleVector expected = RowByRowFits(c.rows);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR((*fast)[i], expected[i], 1e-9 * std::abs(expected[i]))
                << c.name << ", row " << i;
    }
}

TEST(LinearDependency, OneInverseLeavesOddShapesToTheRegressions) {
    EXPECT_FALSE(LinearDependencyByOneInverse({}));
    EXPECT_FALSE(LinearDependencyByOneInverse({{1, 2, 4}}));
    EXPECT_FALSE(LinearDependencyByOneInverse({{1, 2}, {3, 1}})); // columns < rows + 1
    EXPECT_FALSE(LinearDependencyByOneInverse({{1, 2, 4, 3}, {3, 1, 2}}));
    EXPECT_FALSE(LinearDependencyByOneInverse({{1, 2, 4, 3}, {3, 1, NAN, 0}}));
    EXPECT_FALSE(LinearDependencyByOneInverse({{1, 2, 4, 3}, {3, 1, INFINITY, 0}}));
    // Two rows: each explains the other by its correlation. By hand: centred a = (-1.5, -0.5,
    // 1.5, 0.5), centred b = (1.25, -0.75, -0.75, 0.25), S_ab = -2.5, S_bb = 2.75, S_aa = 5 and
    // <a, b> = 3 + 2 + 4 + 6 = 15: a on b has slope -2.5 / 2.75, b on a slope -2.5 / 5.
    const auto two = LinearDependencyByOneInverse({{1, 2, 4, 3}, {3, 1, 1, 2}});
    ASSERT_TRUE(two);
    EXPECT_NEAR((*two)[0], -2.5 / 2.75 * 15, 1e-12);
    EXPECT_NEAR((*two)[1], -7.5, 1e-12);
}
