// Binning area against photon count: the bin and ratio of an event, the range kept, channel
// pairing by name, medians and the "Total" curve.
#include "common/error.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs/ratio_binning.h"
#include "fcs_build.h"
#include "gtest_qt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using lumora::fcs::TItem;
using lumora::fcs::TRatio;
using lumora::fcs::TRatioBinning;

// An empty TItem gives 0 for both median and mean. For {4, 1, 3, 2}, sorted as 1 2 3 4, the
// expected median is 3, the upper of the two middle values rather than their average 2.5. The mean
// is 10 / 4 = 2.5.
TEST(RatioBinning, ItemStatistics) {
    TItem item;
    EXPECT_EQ(item.Median(), 0);
    EXPECT_EQ(item.Mean(), 0);
    item.assign({4, 1, 3, 2});
    EXPECT_EQ(item.Median(), 3);
    EXPECT_EQ(item.Mean(), 2.5);
    EXPECT_EQ(item.Sum(), 10);
}

TEST(RatioBinning, GetXSortAndMerge) {
    TRatio r;
    EXPECT_EQ(r.GetX(1), 0);
    r.Add(2.0, 0.6);
    r.Add(1.0, 0.4);
    EXPECT_EQ(r.GetX(0.45), 1.0);
    EXPECT_EQ(r.GetX(0.59), 2.0);
    std::vector<double> x, y;
    r.SortItOut(x, y);
    EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(y, (std::vector<double>{0.4, 0.6}));
    TRatio other;
    other.Add(1.0, 0.8);
    other.Add(3.0, 1.0);
    // Merge adds the other ratio's values under matching x keys, so key 1.0 ends with 0.4 then
    // 0.8. The new key 3.0 brings the count of keys to three.
    r.Merge(other);
    EXPECT_EQ(r.Items().at(1.0), (std::vector<double>{0.4, 0.8}));
    EXPECT_EQ(r.Items().size(), 3u);
}

TEST(RatioBinning, AddPointBinsAndLeavesOutOfRange) {
    TRatioBinning b;
    b.Reset(0);
    const int c = b.AddChannel("CD4-");
    // Area 1000 with 10 photons falls in bin log10(1000) = 3 and keeps the ratio log10(1000 / 10)
    // = 2. The next point, area 1 with 1 photon, gives bin 0 and ratio 0.
    b.AddPoint(c, 1000, 10);
    b.AddPoint(c, 1, 1);
    // The four points from here are not kept. They are an area of 1e8, an area of 0.5 whose log is
    // below zero, a point with no photons and a negative area.
    b.AddPoint(c, 1e8f, 10);
    b.AddPoint(c, 0.5f, 1);
    b.AddPoint(c, 100, 0);
    b.AddPoint(c, -5, 2);
    ASSERT_EQ(b.Ratios().size(), 1u);
    const auto& items = b.Ratios()[0].Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items.at(3.0)[0], 2.0, 1e-6);
    EXPECT_EQ(items.at(0.0)[0], 0.0);
    // A channel name may be added only once per binning, and a repeat throws lumora::Error.
    EXPECT_THROW(b.AddChannel("CD4-"), lumora::Error);
}

// Bins are hundredths of a decade, not whole decades: areas a little apart fall in bins of
// their own, each keeping the log ratio of its event.
TEST(RatioBinning, BinsAreHundredthsOfADecade) {
    TRatioBinning b;
    b.Reset(0);
    const int c = b.AddChannel("CD8-");
    b.AddPoint(c, 1234, 10);  // log10 3.0913: bin 3.09
    b.AddPoint(c, 1250, 10);  // log10 3.0969: bin 3.10
    b.AddPoint(c, 31.62f, 2); // log10 1.49996: bin 1.50
    const auto& items = b.Ratios()[0].Items();
    ASSERT_EQ(items.size(), 3u);
    std::vector<double> bins;
    for (const auto& [bin, item] : items)
        bins.push_back(bin);
    ASSERT_EQ(bins.size(), 3u);
    EXPECT_NEAR(bins[0], 1.50, 1e-12);
    EXPECT_NEAR(bins[1], 3.09, 1e-12);
    EXPECT_NEAR(bins[2], 3.10, 1e-12);
    // The ratio is kept unbinned: 31.62 / 2 = 15.81, so log10(15.81) is about 1.19897.
    EXPECT_NEAR(items.begin()->second[0], std::log10(15.81), 1e-5);
    EXPECT_NEAR(std::next(items.begin())->second[0], std::log10(123.4), 1e-6);
    EXPECT_NEAR(std::prev(items.end())->second[0], std::log10(125.0), 1e-6);
}

TEST(RatioBinning, CurvesAndReferenceValues) {
    TRatioBinning b;
    b.Reset(0);
    b.AddChannel("A-");
    b.AddChannel("B-");
    // Each channel adds one bin to the Total curve. Channel A contributes bin 4 with ratio 1, and
    // channel B contributes bin 7 with ratio 3.
    b.AddPoint(0, 1e4f, 1e3f); // bin 4, ratio 1
    b.AddPoint(1, 1e7f, 1e4f); // bin 7, ratio 3
    const auto curves = b.Curves();
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[2].Caption, "Total");
    EXPECT_EQ(curves[2].X, (std::vector<double>{4, 7}));
    EXPECT_EQ(b.Area1, 1e5);
    // The expected values lie on a straight line through (4, 1) and (7, 3). Read at 5 decades this
    // gives 1 + 2/3, and at 6 decades 1 + 4/3, each raised back with pow(10, ...).
    EXPECT_NEAR(b.Ratio1, std::pow(10.0, 1 + 2.0 / 3), 1e-9);
    EXPECT_NEAR(b.Ratio2, std::pow(10.0, 1 + 4.0 / 3), 1e-9);
}

// Of the five parameter names, only the CD4 area and photon pair makes a channel; the SSC and CD8
// names give none.
TEST(RatioBinning, PairsPhotonAndAreaParametersOfAFile) {
    fcsbuild::DataSetSpec s;
    s.pairs = {{"$DATATYPE", "F"},  {"$MODE", "L"},      {"$BYTEORD", "1,2,3,4"},
               {"$TOT", "2"},       {"$PAR", "5"},       {"$P1N", "CD4-A-A"},
               {"$P2N", "CD4-A-P"}, {"$P3N", "SSC-A-P"}, {"$P4N", "SSC-A-A"},
               {"$P5N", "CD8-AP"}};
    for (int i = 1; i <= 5; ++i)
        s.pairs.append({"$P" + QByteArray::number(i) + "B", "32"});
    // There are two events of five floats each. In the first, CD4 has area 1000 and 10 photons. In
    // the second, CD4 has area 100 and 0 photons.
    s.data = fcsbuild::Bytes<float>({1000, 10, 5, 5, 3, 100, 0, 5, 5, 3});
    QByteArray bytes = fcsbuild::BuildDataSet(s);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    lumora::fcs::TFCStream f(buffer, "mem.fcs");
    const TRatioBinning b = f.AreaPhotonBlender();
    EXPECT_EQ(b.ChannelNames().keys(), QStringList{"CD4-"});
    ASSERT_EQ(b.Ratios().size(), 1u);
    const auto& items = b.Ratios()[0].Items();
    ASSERT_EQ(items.size(), 1u); // the second event has no photons
    // Area 1000 with 10 photons gives bin 3 and ratio 2, as in the direct AddPoint test.
    EXPECT_NEAR(items.at(3.0)[0], 2.0, 1e-6);
}
