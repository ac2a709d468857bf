#include "chart/chart_histogram_strip.h"
#include "chart/chart_line_density.h"
#include "common/paint/canvas.h"

#include "common/colour_scale.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::common::IntMatrix;
using lumora::common::IntVector;
using lumora::common::TSimplehistogram;

namespace {

constexpr QRgb kBack = 0xFFFFFFFFu;

// Eleven bins over 0 .. 10: five empty, then six of ten counts. Resampled to eleven levels
// (level k the mean of bins k and k + 1, the last one bin 10 alone) the levels are
// 0, 0, 0, 0, 0, 5, 10, 10, 10, 10, 10.
TSimplehistogram StepHistogram() {
    TSimplehistogram h(0.0f, 10.0f, 11);
    h.Yvalue = {0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10};
    h.MaxY = 10;
    return h;
}

// A strip drawn into a white picture w x (height + 1) with R = (0, 0, w, height).
QImage Strip(const std::function<void(lumora::common::Canvas&, const QRectF&)>& draw, int height,
             int w = 4) {
    QImage image(w, height + 1, QImage::Format_ARGB32);
    image.fill(kBack);
    lumora::common::Canvas canvas(&image);
    draw(canvas, QRectF(0, 0, w, height));
    return image;
}

QRgb Rainbow(int index) {
    return lumora::common::TColorScale(false).GetColorByIndex(index);
}

} // namespace

TEST(DrawEqualizedStrip, ColoursComeFromEveryLevelOfTheStrip) {
    const TSimplehistogram h = StepHistogram();
    // One pixel row per value unit: rows 0 .. 10 hold the eleven levels, row r at y = 20 - r.
    const QImage whole =
        Strip([&](lumora::common::Canvas& c,
                  const QRectF& r) { DrawEqualizedStrip(h, c, r, 0, 20, false, false); },
              20);
    // Indices over 0 .. 10: 0, 574 (5 is 573.5, to even) and 1147. Equalised without level 0:
    // four levels at 0, one at 574, five at 1147, so 574 maps to (5 - 4) / (10 - 4) * 1147 =
    // 191.17 -> 191; the lowest level takes level 1's index 0. Index 0 is not drawn.
    for (int r = 0; r <= 4; ++r)
        EXPECT_EQ(whole.pixel(2, 20 - r), kBack) << "row " << r;
    EXPECT_EQ(whole.pixel(2, 15), Rainbow(191));
    for (int r = 6; r <= 10; ++r)
        EXPECT_EQ(whole.pixel(2, 20 - r), Rainbow(1147)) << "row " << r;
    EXPECT_EQ(whole.pixel(2, 9), kBack) << "above the histogram's range";

    // The same scale (one row per unit) with the range cut at 6: rows 0 .. 6 are visible and
    // keep their colours, since the statistics still count the levels above the cut (over the
    // visible levels alone 574 would map to 574).
    const QImage cut =
        Strip([&](lumora::common::Canvas& c,
                  const QRectF& r) { DrawEqualizedStrip(h, c, r, 0, 6, false, false); },
              6);
    EXPECT_EQ(cut.pixel(2, 6 - 5), Rainbow(191));
    EXPECT_EQ(cut.pixel(2, 0), Rainbow(1147));
    EXPECT_EQ(cut.pixel(2, 6 - 4), kBack);
}

TEST(DrawEqualizedStrip, FarZoomDrawsEveryVisibleRowOfTheLevelThere) {
    const TSimplehistogram h = StepHistogram();
    // A millionth of a unit over ten rows: about 1e8 levels, of which rows 0 .. 10 lie in bin 7
    // (value 7.0000000 .. 7.000001): all of level 10, the top colour after equalisation.
    const QImage image =
        Strip([&](lumora::common::Canvas& c,
                  const QRectF& r) { DrawEqualizedStrip(h, c, r, 7.0f, 7.000001f, false, false); },
              10);
    for (int y = 0; y <= 10; ++y)
        EXPECT_EQ(image.pixel(1, y), Rainbow(1147)) << "y " << y;
}

TEST(DrawGammaStrip, ColoursTheLevelsOnTheRampFromZeroToTheLargestCount) {
    TSimplehistogram h(0.0f, 2.0f, 3);
    h.Yvalue = {0, 0, 8};
    h.MaxY = 8;
    // Three rows, levels (0 + 0) / 2 = 0, (0 + 8) / 2 = 4 and 8.
    auto draw = [&](float gamma) {
        return Strip(
            [&](lumora::common::Canvas& c, const QRectF& r) {
                DrawGammaStrip(h, c, r, 0, 2, false, gamma,
                               lumora::common::TGammaShapeType::cstConvex, false);
            },
            2);
    };
    const QImage linear = draw(1);
    lumora::common::TGammaScale ramp(false);
    ramp.SetMinMax(0, 8);
    EXPECT_EQ(linear.pixel(2, 2), kBack) << "a level of 0 is not drawn";
    EXPECT_EQ(linear.pixel(2, 1), ramp.GetColor(4));
    EXPECT_EQ(linear.pixel(2, 0), ramp.MaxColor()) << "the largest count takes the ramp's end";
    const QImage bent = draw(3);
    EXPECT_NE(bent.pixel(2, 1), linear.pixel(2, 1)) << "the gamma bends the ramp";
    EXPECT_EQ(bent.pixel(2, 0), ramp.MaxColor());
}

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
