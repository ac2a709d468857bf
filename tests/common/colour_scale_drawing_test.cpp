#include "common/gui/colour_scale_drawing.h"
#include "common/paint/canvas.h"
#include "gtest_qt.h"
#include "pixel_tools.h"

#include <gtest/gtest.h>

using namespace lumora::common;

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kDarkBlue = 0xFF000080;
constexpr QRgb kRed = 0xFFFF0000;
} // namespace

TEST(ColourScaleDrawing, ColourBarRunsFromTheBottomWithWhiteTicksAndLabels) {
    TColorScale scale;
    scale.SetMinMax(0, 100);
    const int w = 60, h = 220;
    const QImage bar = AsBitmap(scale, w, h);
    SaveForLooking(bar, "colour_bar");
    ASSERT_EQ(bar.size(), QSize(w, h));
    Canvas probe(nullptr);
    const int th = int(probe.TextHeight("0") + 0.5);
    EXPECT_EQ(PixelAt(bar, 0, h - 1), kDarkBlue); // lowest value at the bottom
    EXPECT_EQ(PixelAt(bar, 0, 1), kRed);          // the top text rows in the last colour
    const double step = double(h - th) / 10;
    for (int i = 1; i < 10; ++i) // the tick lines are white at the bar's edge
        EXPECT_EQ(PixelAt(bar, 0, int(i * step + th + 0.5)), kWhite) << i;
    // A label is written in the middle of a tick: something other than the ramp and white.
    const int y5 = int(5 * step + th / 2.0);
    const QRgb ramp = PixelAt(bar, 0, y5 + 3);
    bool ink = false;
    for (int y = y5 - 3; y <= y5 + 8; ++y)
        for (int x = w / 2 - 8; x < w / 2 + 8; ++x) {
            const QRgb p = PixelAt(bar, x, y);
            ink = ink || (p != ramp && p != kWhite && y != int(5 * step + th + 0.5));
        }
    EXPECT_TRUE(ink);
}

TEST(ColourScaleDrawing, DensityMapColoursOneColumnPerValue) {
    TColorScale scale;
    const QImage few = DensityMap(scale, QRect(0, 0, 5, 3), {0, 1, 2});
    ASSERT_EQ(few.size(), QSize(5, 3));
    EXPECT_EQ(scale.MaxValue, 2);
    // columns show values 0, 0 (0.5 rounds to even), 1, 2 (1.5 rounds to even), 2
    EXPECT_EQ(PixelAt(few, 0, 1), kWhite);
    EXPECT_EQ(PixelAt(few, 1, 1), kWhite);
    EXPECT_EQ(PixelAt(few, 2, 1), RainbowColor(1, 0, 2, false));
    EXPECT_EQ(PixelAt(few, 3, 2), kRed);
    EXPECT_EQ(PixelAt(few, 4, 0), kRed);

    const QImage many = DensityMap(scale, QRect(0, 0, 3, 2), {4, 1, 2, 3, 4});
    // k = 0 and k = 1 both fall on column 0 (0.5 rounds to even): the later one stays
    EXPECT_EQ(PixelAt(many, 0, 0), RainbowColor(1, 0, 4, false));
    EXPECT_EQ(PixelAt(many, 2, 1), kRed);

    const QImage none = DensityMap(scale, QRect(0, 0, 4, 4), {});
    EXPECT_EQ(none.size(), QSize(4, 4));
    EXPECT_EQ(InkBox(none, 0), QRect());
    EXPECT_TRUE(DensityMap(scale, QRect(0, 0, 0, 4), {1}).isNull());
    const QImage one = DensityMap(scale, QRect(0, 0, 1, 2), {3, 3});
    EXPECT_EQ(PixelAt(one, 0, 0), kRed);
}

TEST(ColourScaleDrawing, HistoMapDrawsTheValuesOverTheBackground) {
    TColorScale scale;
    const QImage histo = HistoMap(scale, QRect(0, 0, 11, 21), {0, 10, 0}, 0xFF202020);
    SaveForLooking(histo.scaled(110, 210), "histo_map");
    EXPECT_EQ(PixelAt(histo, 10, 0), 0xFF202020u);
    // The rising segment ends at the peak value (red), the falling one at 0 (dark blue).
    EXPECT_GT(CountPixels(histo.copy(0, 0, 5, 21), kRed), 4);
    EXPECT_GT(CountPixels(histo.copy(6, 0, 5, 21), kDarkBlue), 4);
    EXPECT_EQ(CountPixels(histo.copy(6, 0, 5, 21), kRed), 0);
    EXPECT_EQ(scale.MaxValue, 10);
    const QImage empty = HistoMap(scale, QRect(0, 0, 4, 4), {}, 0xFF202020);
    EXPECT_EQ(CountPixels(empty, 0xFF202020), 16);
    const QImage flat = HistoMap(scale, QRect(0, 0, 4, 4), {0, 0}, 0xFF202020);
    EXPECT_EQ(flat.size(), QSize(4, 4));
}

TEST(ColourScaleDrawing, GammaRampAcrossARectangle) {
    QImage image = CreateBitmap(10, 4);
    image.fill(0xFF000000);
    Canvas canvas(&image);
    TGammaScale scale;
    Draw(scale, QRectF(0, 0, 10, 4), canvas);
    EXPECT_EQ(scale.MinValue(), 0);
    EXPECT_EQ(scale.MaxValue(), 9);
    EXPECT_EQ(PixelAt(image, 0, 1), kWhite); // 0 at the start of a range from 0
    EXPECT_EQ(PixelAt(image, 1, 1), scale.Cache()[28]);
    EXPECT_EQ(PixelAt(image, 9, 1), kRed);

    QImage tall = CreateBitmap(4, 10);
    Canvas tallCanvas(&tall);
    scale.SetVert(true);
    Draw(scale, QRectF(0, 0, 4, 10), tallCanvas);
    EXPECT_EQ(PixelAt(tall, 1, 9), kRed);
    EXPECT_EQ(PixelAt(tall, 1, 5), scale.Cache()[142]); // 141.67
}

TEST(ColourScaleDrawing, PaintBoxShowsTheBarAndRepaintsOnNewRange) {
    TColorScale scale;
    {
        TColorScaleBox box(scale);
        box.resize(50, 200);
        scale.SetMinMax(0, 1000);
        const QImage shot = Snapshot(box);
        SaveForLooking(shot, "colour_scale_box");
        EXPECT_EQ(PixelAt(shot, 0, shot.height() - 1), kDarkBlue);
        EXPECT_TRUE(bool(scale.OnRangeChanged));
    }
    EXPECT_FALSE(bool(scale.OnRangeChanged)); // the box let go of the scale
    scale.SetMinMax(0, 1);
}
