#include "chart/chart_histogram_strip.h"
#include "chart/chart_line_density.h"

#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::common::IntMatrix;
using lumora::common::IntVector;

TEST(EqualizeIndices, SpreadsByRankAndKeepsTheRange) {
    IntVector a{1, 2, 3, 10};
    EqualizeIndices(a, false);
    EXPECT_EQ(a, (IntVector{1, 4, 7, 10}));
    IntVector one{5};
    EqualizeIndices(one, true);
    EXPECT_EQ(one, IntVector{5});
    IntVector skip{0, 1, 2, 3, 10};
    EqualizeIndices(skip, true);
    EXPECT_EQ(skip, (IntVector{1, 1, 4, 7, 10}));
    IntVector empty;
    EqualizeIndices(empty, true);
    EXPECT_TRUE(empty.empty());
}

TEST(ViolinHalfWidth, LinearAndLog) {
    EXPECT_EQ(ViolinHalfWidth(0, 0, 10, 20, false), 0);
    EXPECT_EQ(ViolinHalfWidth(5, 0, 10, 20, false), 10);
    EXPECT_EQ(ViolinHalfWidth(10, 0, 10, 20, true), 20);
}

TEST(WeightedLine, WeightsBySlopeAndLeavesTheEndPoint) {
    IntMatrix m(5, IntVector(5, 0));
    WeightedLine(m, {0, 0}, {3, 0});
    EXPECT_EQ(m[0], (IntVector{100, 100, 100, 0, 0}));
    ClearMatrix(m);
    WeightedLine(m, {0, 0}, {0, 3});
    EXPECT_EQ(m[0][0] + m[1][0] + m[2][0], 3);
    EXPECT_EQ(m[3][0], 0);
    ClearMatrix(m);
    WeightedLine(m, {0, 0}, {3, 3});
    EXPECT_EQ(m[1][1], 71);
    ClearMatrix(m);
    WeightedLine(m, {2, 2}, {2, 2});
    EXPECT_EQ(m[2][2], 100);
}

TEST(ClippedLine, OutsideChangesNothing) {
    IntMatrix m(5, IntVector(5, 0));
    ClippedLine(m, {10, 10}, {20, 10});
    for (const auto& row : m)
        for (int v : row)
            EXPECT_EQ(v, 0);
    ClippedLine(m, {-10, 2}, {20, 2});
    EXPECT_GT(m[2][0], 0);
}

TEST(LineDensity, PlateausAQuarterCellWideJoinedBySlants) {
    IntMatrix m(20, IntVector(100, 7));
    LineDensity(m, {0, 40}, {{5, 5}}, 0);
    // Plateaus 15..25 and 55..65 on row 5, joined by the (flat) slant 25..55.
    EXPECT_EQ(m[5][14], 0);
    EXPECT_EQ(m[5][15], 100);
    EXPECT_EQ(m[5][40], 100);
    EXPECT_EQ(m[5][65], 100) << "the last plateau's end point";
    EXPECT_EQ(m[5][66], 0);
    EXPECT_EQ(m[0][0], 0) << "cleared first";
}

TEST(ColoredMatrixToImage, ZeroIsTransparentColoursAreKept) {
    IntMatrix m{{0, int32_t(0xFFFF0000u)}};
    const QImage img = ColoredMatrixToImage(m).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(0, 0), 0u);
    EXPECT_EQ(img.pixel(1, 0), 0xFFFF0000u);
}
