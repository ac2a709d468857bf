// Poisson and normal draws: the method chosen by rate, the edge cases of the two methods and
// the first two moments over many draws (from a fixed uniform sequence, so the test is exact).
#include "fcs/random_noise.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <random>

using namespace lumora::fcs;

namespace {

// A scripted uniform sequence that counts its draws.
struct Script {
    std::deque<double> values;
    int draws = 0;
    UniformSource Source() {
        return [this] {
            ++draws;
            if (values.empty())
                return 0.5;
            const double v = values.front();
            values.pop_front();
            return v;
        };
    }
};

UniformSource Seeded(uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return double((*engine)()) / 4294967296.0; };
}

template <typename Draw> std::pair<double, double> Moments(int n, Draw draw) {
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        const double x = draw();
        sum += x;
        sum2 += x * x;
    }
    const double mean = sum / n;
    return {mean, sum2 / n - mean * mean};
}

} // namespace

TEST(RandomNoise, ZeroAndNegativeRatesGiveZero) {
    for (double rate : {0.0, -1.0, -50.0}) {
        Script s;
        EXPECT_EQ(RandomPoisson(rate, s.Source()), 0);
        EXPECT_EQ(s.draws, 1) << "the first product is already at or below exp(-rate)";
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomPoisson(0.0), 0);
}

TEST(RandomNoise, ProductMethodBelowThirty) {
    // exp(-2) = 0.135...: 0.9 * 0.5 = 0.45, * 0.2 = 0.09 <= L after three draws -> 2.
    Script s{{0.9, 0.5, 0.2}};
    EXPECT_EQ(RandomPoisson(2.0, s.Source()), 2);
    EXPECT_EQ(s.draws, 3);
    // 29.999 still uses the product method: with every draw 0.5 it takes 44 draws
    // (0.5^44 <= exp(-29.999) < 0.5^43) where the normal approximation takes two.
    Script halves;
    EXPECT_EQ(RandomPoisson(29.999, halves.Source()), 43);
    EXPECT_EQ(halves.draws, 44);
}

TEST(RandomNoise, NormalApproximationFromThirty) {
    // u1 = exp(-0.5) gives a radius of 1, u2 = 0 a cosine of 1: x = 30 + sqrt(30).
    Script s{{std::exp(-0.5), 0.0}};
    EXPECT_EQ(RandomPoisson(30.0, s.Source()), 35); // 35.477 -> 35
    EXPECT_EQ(s.draws, 2);
    // A cosine of -1 far below zero: never a negative count.
    Script low{{1e-300, 0.5}};
    EXPECT_EQ(PoissonLarge(30.0, low.Source()), 0);
}

TEST(RandomNoise, PoissonLargeRoundsHalfToEven) {
    // Radius 1 and a chosen cosine c give 36 + 6c: c = 1/4 lands on 37.5, c = 5/12 on 38.5.
    const double u2 = std::acos(0.25) / 6.283185307179586;
    Script s{{std::exp(-0.5), u2}};
    EXPECT_EQ(PoissonLarge(36.0, s.Source()), 38); // 37.5 -> 38 (even)
    Script t{{std::exp(-0.5), std::acos(5.0 / 12.0) / 6.283185307179586}};
    EXPECT_EQ(PoissonLarge(36.0, t.Source()), 38); // 38.5 -> 38 (even)
}

TEST(RandomNoise, RandomNormalRedrawsAZeroAndIgnoresAZeroDeviation) {
    Script s{{0.0, 0.0, std::exp(-0.5), 0.0}};
    EXPECT_DOUBLE_EQ(RandomNormal(1.0, 2.0, s.Source()), 3.0);
    EXPECT_EQ(s.draws, 4);
    EXPECT_EQ(RandomNormal(7.5, 0.0), 7.5);
}

TEST(RandomNoise, MomentsMatchTheRate) {
    const UniformSource u = Seeded(12345);
    for (double rate : {0.5, 4.0, 20.0, 30.0, 250.0}) {
        SCOPED_TRACE(rate);
        const auto [mean, variance] = Moments(40000, [&] { return RandomPoisson(rate, u); });
        EXPECT_NEAR(mean, rate, 5 * std::sqrt(rate / 40000) + 0.02);
        EXPECT_NEAR(variance, rate, 0.05 * rate + 0.02);
    }
    const auto [mean, variance] = Moments(40000, [&] { return RandomNormal(2.0, 3.0, u); });
    EXPECT_NEAR(mean, 2.0, 0.05);
    EXPECT_NEAR(variance, 9.0, 0.2);
}

TEST(RandomNoise, RuntimeUniformCoversTheUnitInterval) {
    double lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const double u = RuntimeUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
    const auto [mean, variance] = Moments(40000, [] { return double(RandomPoisson(10.0)); });
    EXPECT_NEAR(mean, 10.0, 0.1);
    EXPECT_NEAR(variance, 10.0, 0.5);
}
