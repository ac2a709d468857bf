#include "common/signature_similarity.h"

#include <gtest/gtest.h>

namespace lumora::common {
namespace {

void ExpectMatrixNear(const DoubleMatrix& actual, const DoubleMatrix& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << i;
        for (size_t j = 0; j < expected[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << i << "," << j;
    }
}

struct Case {
    const char* name;
    DoubleMatrix signatures;
    DoubleMatrix cosine;
    DoubleMatrix angle;
    double rank;
};

// Scales differ on purpose: only the direction of a signature counts.
const Case kCases[] = {
    {"orthogonal", {{3, 0}, {0, 0.5}}, {{1, 0}, {0, 1}}, {{0, 90}, {90, 0}}, 2},
    {"equal", {{1, 1}, {4, 4}}, {{1, 1}, {1, 1}}, {{0, 0}, {0, 0}}, 1},
    // 60 degrees: (1, 0) and (1, sqrt 3) / 2; the Gram matrix [[1, .5], [.5, 1]] has the
    // squared singular values 1.5 and 0.5, shares 3/4 and 1/4: exp(-(.75 ln .75 + .25 ln .25)).
    {"sixty degrees",
     {{2, 0}, {1, 1.7320508075688772}},
     {{1, 0.5}, {0.5, 1}},
     {{0, 60}, {60, 0}},
     1.7547653506033232},
    {"opposite", {{1, 0}, {-2, 0}}, {{1, -1}, {-1, 1}}, {{0, 180}, {180, 0}}, 1},
};

TEST(SignatureSimilarity, CosinesAnglesAndRankOfHandWorkedPairs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SignatureSimilarity s = CompareSignatures(c.signatures);
        ExpectMatrixNear(s.Cosine, c.cosine, 1e-12);
        // An angle near 0 magnifies the last bit of its cosine: 1 - 2e-16 is 1.2e-6 degrees.
        ExpectMatrixNear(s.Angle, c.angle, 1e-5);
        EXPECT_NEAR(s.EffectiveRank, c.rank, 1e-9);
        // Two channels are too few to fit one signature from another.
        EXPECT_EQ(s.Dependency, (DoubleVector{0, 0}));
    }
}

TEST(SignatureSimilarity, DependencyIsTheFitOfEachSignatureFromTheOthers) {
    // Three signatures on five channels, each alone in its channel. a = (1, 0, 0, 0, 0) fitted
    // from b and c with an intercept: the intercept is 1/3 (a's mean where b and c are 0), the
    // slopes -1/3 each; the fit without the intercept, -(b + c) / 3, is orthogonal to a: 0.
    const SignatureSimilarity apart =
        CompareSignatures({{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 5, 0, 0}});
    ASSERT_EQ(apart.Dependency.size(), 3u);
    for (double d : apart.Dependency)
        EXPECT_NEAR(d, 0, 1e-9);
    EXPECT_NEAR(apart.EffectiveRank, 3, 1e-9);

    // The third is the sum of the first two: each one is fitted exactly from the others, and a
    // unit row fitted exactly gives 1.
    const SignatureSimilarity sum =
        CompareSignatures({{1, 0, 2, 0, 1}, {0, 1, 1, 3, 0}, {1, 1, 3, 3, 1}});
    ASSERT_EQ(sum.Dependency.size(), 3u);
    for (double d : sum.Dependency)
        EXPECT_NEAR(d, 1, 1e-9);
}

TEST(SignatureSimilarity, GivenCosinesKeepTheirDependenciesAndGetTheirAngles) {
    const SignatureSimilarity s = SimilarityOfCosines({{1, 0.5}, {0.5, 1}}, {0.25, 0.75});
    ExpectMatrixNear(s.Angle, {{0, 60}, {60, 0}}, 1e-6);
    EXPECT_EQ(s.Dependency, (DoubleVector{0.25, 0.75}));
    EXPECT_EQ(s.EffectiveRank, 0);
}

TEST(SignatureSimilarity, NoSignaturesGiveNoFigures) {
    const SignatureSimilarity s = CompareSignatures({});
    EXPECT_TRUE(s.Cosine.empty());
    EXPECT_TRUE(s.Angle.empty());
    EXPECT_TRUE(s.Dependency.empty());
    EXPECT_EQ(s.EffectiveRank, 0);
}

} // namespace
} // namespace lumora::common
