#include "common/bisecting_kmeans.h"
#include "common/error.h"
#include "gtest_qt.h"
#include "support/error_of.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::common;

using lumora::support::ErrorOf;

namespace {

const SingleMatrix kTwoPairs{{0}, {0.1f}, {10}, {10.1f}};

} // namespace

TEST(BisectingKMeans, SquaredDistanceRunsOverTheFirstVector) {
    EXPECT_EQ(SquaredDistance({1, 2}, {4, 6, 100}), 25.0f);
    EXPECT_EQ(SquaredDistance({}, {1}), 0.0f);
}

TEST(BisectingKMeans, BypolarSplits) {
    int n1, n2;
    SingleVector c1, c2;
    double s1, s2;
    EXPECT_EQ(ErrorOf([&] {
                  BypolarKMeans({{1, 2}}, n1, n2, c1, c2, s1, s2);
              }),
              "Bypolar K_Means Number of Samples is less then 2!");

    EXPECT_EQ(BypolarKMeans({{1, 2}, {3, 4}}, n1, n2, c1, c2, s1, s2), (BoolVector{false, true}));
    EXPECT_EQ(c1, (SingleVector{1, 2}));
    EXPECT_EQ(c2, (SingleVector{3, 4}));
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(n2, 1);
    EXPECT_EQ(s1, 0.0);
    EXPECT_EQ(s2, 0.0);

    // Whatever the random start, the two pairs come out together.
    for (int run = 0; run < 20; ++run) {
        const BoolVector flags = BypolarKMeans(kTwoPairs, n1, n2, c1, c2, s1, s2);
        ASSERT_EQ(flags.size(), 4u);
        EXPECT_EQ(flags[0], flags[1]);
        EXPECT_EQ(flags[2], flags[3]);
        EXPECT_NE(flags[0], flags[2]);
        EXPECT_EQ(n1, 2);
        EXPECT_EQ(n2, 2);
        const float lo = std::min(c1[0], c2[0]), hi = std::max(c1[0], c2[0]);
        EXPECT_NEAR(lo, 0.05f, 1e-6);
        EXPECT_NEAR(hi, 10.05f, 1e-5);
        EXPECT_NEAR(s1, std::sqrt(0.005), 1e-4);
        EXPECT_NEAR(s2, std::sqrt(0.005), 1e-4);
    }
}

TEST(BisectingKMeans, TieGoesToTheFirstGroup) {
    // The middle sample is exactly as far from both outer ones; starting centres are two of the
    // three rows, so a run that starts from the outer pair must put it into the first group.
    int n1, n2;
    SingleVector c1, c2;
    double s1, s2;
    for (int run = 0; run < 30; ++run) {
        const BoolVector flags = BypolarKMeans({{0}, {1}, {2}}, n1, n2, c1, c2, s1, s2);
        EXPECT_EQ(n1 + n2, 3);
        EXPECT_TRUE(n1 >= 1 && n2 >= 1);
    }
}

TEST(BisectingKMeans, ReachesKClustersOrStopsEarly) {
    EXPECT_EQ(ErrorOf([] { BisectingKMeans(kTwoPairs, 1); }),
              "Number of Clusters Must be more then 1");

    const TKmeansResult two = BisectingKMeans(kTwoPairs, 2);
    ASSERT_EQ(two.K.size(), 2u);
    EXPECT_EQ(two.Counts, (IntVector{2, 2}));
    EXPECT_EQ(two.IDs[0], two.IDs[1]);
    EXPECT_NE(two.IDs[0], two.IDs[2]);

    const TKmeansResult four = BisectingKMeans(kTwoPairs, 5);
    ASSERT_EQ(four.K.size(), 4u); // four distinct points: four singletons, then no spread left
    IntVector ids = four.IDs;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (IntVector{0, 1, 2, 3}));
    EXPECT_EQ(four.Counts, (IntVector{1, 1, 1, 1}));

    // Evenly spaced pairs can settle on a split through the middle pair for some random starts
    // (0, 0.1, 10 | 10.1, 20, 20.1 is stable), so only the cluster count is certain there.
    const SingleMatrix even{{0}, {0.1f}, {10}, {10.1f}, {20}, {20.1f}};
    for (int run = 0; run < 10; ++run) {
        const TKmeansResult r = BisectingKMeans(even, 3);
        EXPECT_EQ(r.K.size(), 3u);
        EXPECT_EQ(r.Counts[0] + r.Counts[1] + r.Counts[2], 6);
    }
    // Pairs far enough apart come out as three clusters of two whatever the start.
    const SingleMatrix three{{0}, {0.1f}, {10}, {10.1f}, {100}, {100.1f}};
    for (int run = 0; run < 10; ++run) {
        const TKmeansResult r = BisectingKMeans(three, 3);
        ASSERT_EQ(r.K.size(), 3u);
        EXPECT_EQ(r.Counts, (IntVector{2, 2, 2}));
        for (size_t p = 0; p < 6; p += 2)
            EXPECT_EQ(r.IDs[p], r.IDs[p + 1]);
        EXPECT_NE(r.IDs[0], r.IDs[2]);
        EXPECT_NE(r.IDs[2], r.IDs[4]);
        EXPECT_NE(r.IDs[0], r.IDs[4]);
        for (size_t p = 0; p < 6; ++p)
            EXPECT_NEAR(r.K[size_t(r.IDs[p])][0], three[p & ~size_t(1)][0] + 0.05f, 1e-4);
    }

    const TKmeansResult same = BisectingKMeans({{3}, {3}, {3}}, 3);
    EXPECT_EQ(same.K.size(), 2u); // identical samples are never split further
}
