/*
 * Checks TSimplehistogram and the interval functions over it on small histograms whose centres,
 * counts and figures can be worked out by hand. Histograms come from float, double or matrix
 * values, from an explicit range, as a Gaussian, or from WithCounts, which sets the counts
 * directly. Values join bins by comparing with centres rather than edges, and degenerate inputs
 * get their own layouts. Shifts and index lists keep state across calls, so several tests check
 * the state after each call in turn.
 */
#include "common/error.h"
#include "common/histo_intervals.h"
#include "common/simple_histo.h"
#include "gtest_qt.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::common;

namespace {

// An empty histogram over lo..hi with the given counts.
TSimplehistogram WithCounts(double lo, double hi, std::vector<double> counts) {
    // The counts assigned next must have one entry per bin, and GetStats runs after them because
    // they do not pass through AddValue.
    TSimplehistogram h(float(lo), float(hi), int(counts.size()));
    h.Yvalue = std::move(counts);
    h.GetStats();
    return h;
}

} // namespace

TEST(SimpleHisto, ValuesJoinTheBinOfTheLargestCentreNotAboveThem) {
    std::vector<float> v;
    for (int i = 0; i < 10; ++i)
        v.push_back(float(i));
    // Ten values 0..9 in ten bins give step (9 - 0) / 10 = 0.9 and centre i at 0.45 + 0.9 i. Value
    // 1 stays in bin 0 because centre 1.35 is above it, and value 4 joins bin 3 (centre 3.15)
    // because centre 4.05 is above it, which leaves bin 4 empty.
    TSimplehistogram h(v, 10);
    ASSERT_EQ(h.Count(), 10);
    EXPECT_NEAR(h.Step(), 0.9, 1e-12);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(h.Xvalue[size_t(i)], 0.45 + 0.9 * i, 1e-12);
    EXPECT_EQ(h.Yvalue, (std::vector<double>{2, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(h.Total, 10);
    EXPECT_EQ(h.SumX, 45.0);
    EXPECT_EQ(h.MaxY, 2.0);
    EXPECT_FLOAT_EQ(h.Average(), 4.5f);
    EXPECT_FLOAT_EQ(h.BinLeft(1), 0.9f);
    EXPECT_FLOAT_EQ(h.BinRight(1), 1.8f);
}

TEST(SimpleHisto, DegenerateRanges) {
    // Each degenerate input gets its own layout instead of the requested bins: no floats give
    // centres 0 and 1, equal floats give three centres one apart around the value, equal doubles
    // give one centre at the value, and an equal-valued matrix gives step 0.
    const TSimplehistogram empty(std::vector<float>{}, 10);
    EXPECT_EQ(empty.Xvalue, (std::vector<double>{0, 1}));
    EXPECT_EQ(empty.Yvalue, (std::vector<double>{0, 0}));
    EXPECT_EQ(empty.Step(), 1.0);
    EXPECT_EQ(empty.Total, 0);

    const TSimplehistogram singles(std::vector<float>(5, 3.0f), 10);
    EXPECT_EQ(singles.Xvalue, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(singles.Yvalue, (std::vector<double>{0, 5, 0}));
    EXPECT_EQ(singles.Total, 0);
    EXPECT_EQ(singles.Average(), 0.0f);

    const TSimplehistogram doubles(std::vector<double>(5, 3.0), 10);
    EXPECT_EQ(doubles.Xvalue, (std::vector<double>{3}));
    EXPECT_EQ(doubles.Yvalue, (std::vector<double>{5}));

    // A matrix of equal values keeps centres 0 and counts everything in bin 0.
    const TSimplehistogram matrix(std::vector<std::vector<double>>{{2, 2}, {2, 2}}, 4);
    EXPECT_EQ(matrix.Step(), 0.0);
    EXPECT_EQ(matrix.Yvalue, (std::vector<double>{4, 0, 0, 0}));
    EXPECT_EQ(matrix.Xvalue, (std::vector<double>(4, 0.0)));
}

TEST(SimpleHisto, OutOfRangeAndNotANumberValues) {
    // Over 0..10, values above the range count in the last bin, while -5, negative infinity and
    // both NaNs count in bin 0. Total counts every call, and SumX takes the NaNs and infinities,
    // so it ends as NaN.
    TSimplehistogram h(0.0f, 10.0f, 10);
    h.AddValue(1e30);
    EXPECT_EQ(h.Yvalue[9], 1.0);
    h.AddValue(std::numeric_limits<double>::quiet_NaN());
    h.AddValue(std::numeric_limits<float>::quiet_NaN());
    h.AddValue(-5.0);
    h.AddValue(-std::numeric_limits<double>::infinity());
    h.AddValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(h.Yvalue[0], 4.0);
    EXPECT_EQ(h.Yvalue[9], 2.0);
    EXPECT_EQ(h.Total, 6);
    EXPECT_TRUE(std::isnan(h.SumX));
}

TEST(SimpleHisto, RangeConstructorsAddOnlyValuesInside) {
    // Range 0..10 in five bins gives centres 1, 3, 5, 7, 9. Both ends are inside, so 0 goes to bin
    // 0, 5 to bin 2 and 10 to bin 4, while -1 and 11 are not added.
    const TSimplehistogram v(std::vector<double>{-1, 0, 5, 10, 11}, 0.0, 10.0, 5);
    EXPECT_EQ(v.Total, 3);
    EXPECT_EQ(v.Yvalue, (std::vector<double>{1, 0, 1, 0, 1}));

    // mean 2.5, sample deviation 1.29..: +-1 sd keeps 2 and 3 only.
    const TSimplehistogram s(std::vector<std::vector<double>>{{1, 2}, {3, 4}}, 1.0, 4);
    EXPECT_EQ(s.Total, 2);
    // The lower limit, mean - 1 sd, is the histogram's lowest x. The sample variance is (2.25 +
    // 0.25 + 0.25 + 2.25) / 3 = 5/3.
    EXPECT_NEAR(s.MinXValue(), 2.5 - std::sqrt(5.0 / 3.0), 1e-12);
}

TEST(SimpleHisto, Gaussian) {
    // Mean 0, deviation 1, 3 deviations each side and 7 bins: the range -3..3 has step 6/7 and
    // first centre -3 + 3/7 = -18/7. The middle centre 0 gives the unnormalised peak exp(0) = 1.
    const auto g = TSimplehistogram::CreateGaussian(0, 1, 3, 7);
    ASSERT_EQ(g->Count(), 7);
    EXPECT_NEAR(g->Xvalue[0], -18.0 / 7, 1e-12);
    EXPECT_NEAR(g->Xvalue[6], 18.0 / 7, 1e-12);
    EXPECT_NEAR(g->Step(), 6.0 / 7, 1e-12);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(g->Yvalue[i], std::exp(-g->Xvalue[i] * g->Xvalue[i] / 2));
    EXPECT_EQ(g->MaxY, 1.0);
    EXPECT_EQ(g->Total, 0);

    const auto flat = TSimplehistogram::CreateGaussian(4, 0, 3, 7);
    EXPECT_EQ(flat->Xvalue, (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(flat->Yvalue, (std::vector<double>{0, 1, 0}));
}

TEST(SimpleHisto, Rescale) {
    const TSimplehistogram empty(0.0f, 1.0f, 0);
    EXPECT_EQ(empty.Rescale(1), (std::vector<float>{0}));
    EXPECT_EQ(empty.RescaleD(3), (std::vector<double>{0, 0, 0}));
    const auto h = WithCounts(0, 5, {1, 2, 3, 4, 5});
    EXPECT_EQ(h.Rescale(3), (std::vector<float>{2, 4, 5}));
    EXPECT_EQ(h.RescaleD(3), (std::vector<double>{2, 4, 5}));
    EXPECT_EQ(h.RescaleD(1), (std::vector<double>{1}));
    EXPECT_TRUE(h.Rescale(0).empty());
}

TEST(SimpleHisto, IntervalStatistics) {
    // Centres 0.5 .. 4.5.
    const auto h = WithCounts(0, 5, {0, 2, 0, 2, 0});
    // Counts of 2 sit at centres 1.5 and 3.5, so the mean is 2.5 and each of the 4 values lies 1
    // away. The weighted sample variance is 4 / (4 - 1), giving sigma sqrt(4/3).
    // IntervalAverageAndSigma1 takes bin indices 0..4 instead of x limits.
    double sigma = -1;
    EXPECT_DOUBLE_EQ(IntervalAverageAndSigma(h, 0.0, 5.0, sigma), 2.5);
    EXPECT_NEAR(sigma, std::sqrt(4.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ(IntervalAverageAndSigma(h, 5.0, 0.0, sigma), 2.5); // swapped range
    EXPECT_DOUBLE_EQ(IntervalAverageAndSigma1(h, 0, 4, sigma), 2.5);
    EXPECT_NEAR(sigma, std::sqrt(4.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ(IntervalAverage(h, 1.0, 2.0), 1.5);
    EXPECT_NEAR(CV(h, 0, 5), std::sqrt(4.0 / 3.0) / 2.5, 1e-12);
    EXPECT_EQ(IntervalCount(h, 0, 5), 4.0);
    EXPECT_EQ(IntervalPercent(h, 0, 2), 50.0);
    double x0 = 0;
    EXPECT_EQ(IntervalMax(h, 0, 5, x0), 2.0);
    EXPECT_EQ(x0, 1.5); // the first of equal maxima
    EXPECT_EQ(IntervalMax(h, 7, 9, x0), 0.0);
    EXPECT_EQ(x0, 7.0);

    const auto symmetric = WithCounts(-1.5, 1.5, {1, 0, 1}); // centres -1, 0, 1
    EXPECT_EQ(CV(symmetric, -1, 1), 0.0);                    // mean 0

    const auto one = WithCounts(0, 3, {0, 1, 0});
    double n = 0, mean = 0, variance = -1;
    IntervalStats(one, 0, 3, n, mean, variance);
    EXPECT_EQ(n, 1.0);
    EXPECT_EQ(mean, 1.5);
    EXPECT_EQ(variance, 0.0);

    auto x = WithCounts(0, 4, {1, 0, 0, 1});
    // Centres 0.5 and 3.5 with one count each give mean 2, and squares 2.25 + 2.25 = 4.5 over n -
    // 1 = 1.
    EXPECT_NEAR(x.XSigma(), std::sqrt(4.5), 1e-12);
}

TEST(SimpleHisto, AutoCvTrimsBothTails) {
    // Centres 0.5..9.5; end bins are left out of the weight.
    const auto h = WithCounts(0, 10, {50, 1, 1, 2, 10, 10, 2, 1, 1, 50});
    int l = -1, r = -1;
    const double cv = AutoCV(h, 10, l, r);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 8);
    double sigma;
    const double mean = IntervalAverageAndSigma(h, 1, 8, sigma);
    EXPECT_DOUBLE_EQ(cv, sigma / mean);
    double x1 = -1, x2 = -1;
    AutoCV(h, 10, x1, x2);
    EXPECT_EQ(x1, 1.5);
    EXPECT_EQ(x2, 8.5);
    EXPECT_GT(AutoCVSimm(h, 50, x1, x2), 0.0);
    EXPECT_LE(x1, x2);
    EXPECT_EQ(AutoCV(TSimplehistogram(0.0f, 1.0f, 0), 10, l, r), 0.0);
}

TEST(SimpleHisto, ShiftMovesCountsAndComesBack) {
    // Shift moves counts to higher bins and drops those passing the end. Shift(-2) later brings 4
    // and 5 back, so shifts work from unshifted counts kept aside. FullShift holds the running
    // total, and SetFullShift sets it directly.
    auto h = WithCounts(0, 5, {1, 2, 3, 4, 5});
    h.Shift(2);
    EXPECT_EQ(h.Yvalue, (std::vector<double>{0, 0, 1, 2, 3}));
    EXPECT_EQ(h.FullShift(), 2);
    h.Shift(-2);
    EXPECT_EQ(h.Yvalue, (std::vector<double>{1, 2, 3, 4, 5}));
    h.SetFullShift(-1);
    EXPECT_EQ(h.Yvalue, (std::vector<double>{2, 3, 4, 5, 0}));
    h.SetFullShift(0);
    h.Shift(5);
    EXPECT_EQ(h.Yvalue, (std::vector<double>(5, 0.0)));
    EXPECT_EQ(h.Total, 0);
}

TEST(SimpleHisto, LookUpsAndSortedValues) {
    const auto h = WithCounts(5 - 0.5, 6 + 0.5, {2, 1}); // centres 5 and 6
    EXPECT_EQ(GetSortedValues(h, 0, 10), (std::vector<double>{0, 5, 5, 6}));
    EXPECT_EQ(h.Xindex(5.5), 1);
    EXPECT_EQ(h.Xindex(99), 1);
    // Value interpolates between centres: halfway from count 2 at 5 to count 1 at 6 gives 1.5.
    // ValueX maps 0.5 to 5.5 and clamps 9 to the last centre.
    EXPECT_FLOAT_EQ(h.Value(5.5f), 1.5f);
    EXPECT_EQ(h.Value(7.0f), 0.0f);
    EXPECT_FLOAT_EQ(h.ValueX(0.5f), 5.5f);
    EXPECT_FLOAT_EQ(h.ValueX(9.0f), 6.0f);
    EXPECT_EQ(h.ValueX(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE(h.Map(0, 1, 5).empty());
    EXPECT_EQ(TSimplehistogram::MinBinCount(), 64);
    std::vector<double> x0, y0;
    GetInterval(h, 5.5, 10, x0, y0);
    EXPECT_EQ(x0, (std::vector<double>{6}));
    EXPECT_EQ(y0, (std::vector<double>{1}));
}

TEST(SimpleHisto, Equalized) {
    const auto nan = TSimplehistogram::Equalized({3, 0, 0});
    ASSERT_EQ(nan.size(), 3u);
    for (double v : nan)
        EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(TSimplehistogram::Equalized({1, 1, 2}), (std::vector<double>{0, 2.0 / 3, 2}));
    EXPECT_TRUE(TSimplehistogram::Equalized({}).empty());
}

TEST(SimpleHisto, IndicesAndOutcastLocation) {
    // Over 0..10 the centres are 2.5 and 7.5. Values 0 and 1 (input positions 1 and 2) join bin 0,
    // and 9 and 10 (positions 0 and 3) join bin 1. Indices keeps these input positions per bin.
    const auto h = TSimplehistogram::CreateWithIndices(std::vector<double>{9, 0, 1, 10}, 2);
    ASSERT_TRUE(h->Indices);
    ASSERT_EQ(h->Indices->size(), 2u);
    EXPECT_EQ((*h->Indices)[0].Items, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ((*h->Indices)[1].Items, (std::vector<int32_t>{0, 3}));
    // The lowest half: bin 0 only, positions 1 and 2.
    EXPECT_DOUBLE_EQ(OutcastLocation(*h, 0.5), 1.5);

    const auto clone = h->Clone();
    ASSERT_TRUE(clone->Indices);
    EXPECT_EQ((*clone->Indices)[1].Items, (*h->Indices)[1].Items);
    EXPECT_EQ(clone->Yvalue, h->Yvalue);

    const auto flat = TSimplehistogram::CreateWithIndices(std::vector<double>{4, 4}, 2);
    EXPECT_FALSE(flat->Indices);
    EXPECT_EQ(OutcastLocation(*flat, 0.5), 0.0);

    TSimplehistogram plain(0.0f, 1.0f, 2);
    try {
        plain.AddValue(0, 0.5);
        ADD_FAILURE() << "no error";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Argument out of range");
    }
    EXPECT_EQ(plain.Total, 0);
}
