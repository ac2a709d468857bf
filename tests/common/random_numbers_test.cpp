/*
 * Checks the seeded generator and the index-array helpers. The RandomMWC32 stream and the uniform
 * and Gaussian values built on it must give known numbers from the starting seeds, and reseeding
 * must leave a waiting Gaussian alone. Permutations, ranges and filled arrays must have the
 * expected contents and distribution. The generator keeps process-wide state, so each test first
 * calls InitRandomNumbers or SetRandomSeeds.
 */
#include "common/index_arrays.h"
#include "common/random_numbers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace lumora::common;

TEST(RandomNumbers, FixedSeedsGiveTheKnownSequence) {
    InitRandomNumbers();
    EXPECT_EQ(RandomMWC32(), 4011902011u);
    EXPECT_EQ(RandomMWC32(), 2079260528u);
    EXPECT_EQ(RandomMWC32(), 269317527u);

    // Exactly (signed output + 2^31) / 2^32, which the 16-digit texts round.
    InitRandomNumbers();
    // Each numerator is the matching raw output above, read as signed, plus 2^31. 4011902011 is
    // negative as Int32, so it gives 4011902011 - 2^31 = 1864418363, while 2079260528 is positive
    // and gives 2079260528 + 2^31 = 4226744176.
    const double uniforms[][2] = {{1864418363, 0.4340937274973840},
                                  {4226744176, 0.9841155670583248},
                                  {2416801175, 0.5627053731586784}};
    for (const auto& [numerator, text] : uniforms) {
        const double u = RandomUniform();
        EXPECT_EQ(u, numerator / 4294967296.0);
        EXPECT_NEAR(u, text, 1e-16);
    }
}

TEST(RandomNumbers, GaussianAlternatesBetweenAPairAndItsCachedSecondValue) {
    InitRandomNumbers();
    const double expected[] = {1.2854648672, -0.1287232984, 0.3087058578, 1.0269853459};
    for (double e : expected)
        EXPECT_NEAR(RandomGaussian(), e, 1e-10);
}

TEST(RandomNumbers, ReseedingKeepsAWaitingCachedNormal) {
    InitRandomNumbers();
    RandomGaussian(); // leaves the sine value of the first pair waiting
    // SetRandomSeeds(1802, 9373) restarts the same stream that InitRandomNumbers gives, as the
    // check on the first raw output shows.
    SetRandomSeeds(1802, 9373);
    EXPECT_NEAR(RandomGaussian(), -0.1287232984, 1e-10);
    EXPECT_EQ(RandomMWC32(), 4011902011u); // the cached value drew nothing
    InitRandomNumbers();
    EXPECT_NEAR(RandomGaussian(), 1.2854648672, 1e-10);
}

TEST(RandomNumbers, UniformStaysInsideTheHalfOpenInterval) {
    // z = 2048 steps to 2048 * 18000 mod 65536 = 32768 and w = 0 stays 0: the output is 2^31,
    // the signed minimum, which maps onto 0.
    SetRandomSeeds(2048, 0);
    EXPECT_EQ(RandomMWC32(), 2147483648u);
    SetRandomSeeds(2048, 0);
    EXPECT_EQ(RandomUniform(), 0.0);
    InitRandomNumbers();
    // The largest signed value would give (2^31 - 1 + 2^31) / 2^32, just under 1, so the upper end
    // is never reached.
    for (int i = 0; i < 100000; ++i) {
        const double u = RandomUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    // Back to the starting seeds, so a later test does not inherit the state left after this loop.
    InitRandomNumbers();
}

TEST(IndexArrays, PermutationsHoldEveryIndexOnce) {
    EXPECT_TRUE(RandomPermutation(0).empty());
    EXPECT_EQ(RandomPermutation(1), (IntVector{0}));
    for (int n : {2, 5, 100}) {
        IntVector p = RandomPermutation(n);
        std::sort(p.begin(), p.end());
        EXPECT_EQ(p, IntRange(0, n - 1));
    }
}

TEST(IndexArrays, PermutationsOfThreeAreEquallyLikely) {
    // The 6 arrangements of 3 elements each turn up about 1/6 of the time; a shuffle that draws
    // partners from the whole array would give 4/27 and 5/27 instead.
    std::map<IntVector, int> counts;
    // Each arrangement expects 10000 hits with a standard deviation near 91. A tolerance of 600
    // passes a fair shuffle but rejects 4/27 and 5/27, which would give about 8889 and 11111.
    const int trials = 60000;
    for (int i = 0; i < trials; ++i)
        ++counts[RandomPermutation(3)];
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [p, count] : counts)
        EXPECT_NEAR(count, trials / 6.0, 600) << p[0] << p[1] << p[2];
}

TEST(IndexArrays, FilledArraysAndRanges) {
    EXPECT_EQ(IntRange(0, 4), (IntVector{0, 1, 2, 3, 4}));
    EXPECT_EQ(IntRange(3, 5), (IntVector{3, 4, 5}));
    // An upper end below the lower one gives an empty array, and so does a negative count.
    EXPECT_TRUE(IntRange(0, -1).empty());
    EXPECT_EQ(FilledIntArray(3, -1), (IntVector{-1, -1, -1}));
    EXPECT_TRUE(FilledIntArray(-2, 1).empty());
    EXPECT_EQ(FilledBoolArray(2, true), (BoolVector{true, true}));
}

TEST(IndexArrays, RuntimeDrawsStayBelowTheLimit) {
    RandomizeRuntimeGenerator();
    // The runtime generator is randomized, so only the range of its draws is checked; a limit of 0
    // gives 0.
    EXPECT_EQ(RuntimeRandomBelow(0), 0);
    for (int i = 0; i < 1000; ++i) {
        const int32_t x = RuntimeRandomBelow(7);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 7);
    }
}
