/*
 * Exercises the bar series on a 400 x 300 chart with a white back colour and a blue series colour,
 * either reading series state directly or calling Draw and probing the series bitmap at value
 * coordinates. The series is filled through one of its adders: labels with values, single values
 * with tags, value arrays, or histograms. Tags decide the green outline, histogram tags decide
 * what a click reports, arrays switch the series to density mode, and opacity makes the bars
 * blend. The fixture declares the fixed text measurer and its scope before the chart, so
 * measurement is in place while the chart is built and drawn.
 */
#include "chart/chart_bar_series.h"
#include "chart/chart_core.h"
#include "chart_test_support.h"
#include "common/colour_scale.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;

namespace {

// Members are built in declaration order, so the measurer and its scope exist before the chart and
// are destroyed after it. SetUp sizes the chart and adds one bar series, and the tests keep the
// returned pointer.
struct BarFixture : ::testing::Test {
    void SetUp() override {
        chart.SetSize(400, 300);
        chart.SetBackColor(0xFFFFFFFFu);
        bars = chart.AddSeries<TKwBarSeries>();
        bars->SetColor(0xFF0000FFu);
    }
    // Pixel of the series bitmap at value (x, y).
    QRgb At(double x, double y) const {
        // Maps through the chart's current range and truncates with int(), so a probe is only
        // meaningful after Draw or after a test sets the range itself.
        return Pixel(chart.SerBitmap, int(chart.Map().XValueToBitmap(x)),
                     int(chart.Map().YValueToBitmap(y)));
    }

    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    ChartCore chart;
    TKwBarSeries* bars = nullptr;
};

} // namespace

// Before any bar exists the X range already reaches one unit past the last category (MaxXPlus 1),
// so each category owns a whole cell of which Duty 0.9 is painted.
TEST_F(BarFixture, NewSeriesReachesOneCellPastTheLastCategory) {
    EXPECT_FLOAT_EQ(chart.Range.MaxXPlus, 1.0f);
    EXPECT_FLOAT_EQ(bars->Duty, 0.9f);
    EXPECT_TRUE(bars->Equalized);
    EXPECT_TRUE(bars->IncludeYZero);
    EXPECT_EQ(bars->BarWidth(), 0) << "empty";
}

// Three categories span X 0 .. 3, made of MaxX plus the extra cell. Bar 1 sits at X 1, and bars
// added without a tag carry tag -1.
TEST_F(BarFixture, ValuesDrawFromTheZeroLineInTheRightNinetyPercentOfTheirCell) {
    bars->AddBars(QStringList{"A", "B", "C"}, {3, -2, 0});
    chart.Draw();
    EXPECT_FLOAT_EQ(chart.Range.MinX, 0);
    EXPECT_FLOAT_EQ(chart.Range.MaxX + chart.Range.MaxXPlus, 3);
    EXPECT_EQ(bars->GetXValue(1), 1);
    EXPECT_EQ(bars->GetTag(0), -1);
    const QRgb blue = 0xFF0000FFu;
    // X 0.5 lies in cell 0 past its empty first tenth (0 .. 0.1), and Y 1.5 lies between the zero
    // line and the value 3.
    EXPECT_EQ(At(0.5, 1.5), blue);
    EXPECT_NE(At(0.05, 1.5), blue) << "the first tenth of the cell stays empty";
    // The bar of -2 spans Y -2 .. 0, so Y -1 is inside it while Y 1, above zero, is not.
    EXPECT_EQ(At(1.5, -1), blue) << "negative bars run downward";
    EXPECT_NE(At(1.5, 1), blue);
    EXPECT_NE(At(0.5, 3.5), blue) << "ends at its value";
    // No outline for tag -1.
    EXPECT_NE(Pixel(chart.SerBitmap, int(chart.Map().XValueToBitmap(0.5)), 1), 0xFF008000u);
}

TEST_F(BarFixture, BarWidthIsTheDutyShareOfTheCell) {
    bars->AddBars(QStringList{"A", "B"}, {1, 2, 3});
    EXPECT_EQ(bars->Count(), 2) << "extra values are ignored";
    // A panel 301 pixels wide over X -2 .. 3 + 1: 50 pixels a unit, the first cell (X 0 .. 1)
    // from pixel 100 to pixel 150: 150 - [100 + 0.1 * 50] = 45.
    chart.SetPanelRect(QRectF(0, 0, 301, 100));
    // The range is set directly with no Draw, so the mapping uses -2 .. 3 plus MaxXPlus 1, six
    // units in all.
    chart.Range.MinX = -2;
    chart.Range.MaxX = 3;
    // The arithmetic in the comment above holds only while MaxXPlus stays 1, so the test stops if
    // it does not.
    ASSERT_FLOAT_EQ(chart.Range.MaxXPlus, 1);
    EXPECT_EQ(bars->BarWidth(), 45);
    // 271 pixels: 45 a unit, the cell from 90 to 135. Duty is the Single 0.9 (0.89999998), so
    // the empty share is 45 x 0.10000002 = 4.5000011: 135 - [94.5000011] = 135 - 95 = 40.
    chart.SetPanelRect(QRectF(0, 0, 271, 100));
    EXPECT_EQ(bars->BarWidth(), 40);
}

// Bar A carries tag 0 and gets the outline, while bar B with tag -1 gets none. The left edge of
// cell 0's bar is at X 0.1, rounded to the nearest pixel. The outline is probed on the top row and
// below the middle of the bitmap, showing that it runs down the whole height.
TEST_F(BarFixture, TaggedBarIsOutlinedInGreenOverTheWholeHeight) {
    bars->AddBar("A", 2.0f, 0);
    bars->AddBar("B", 1.0f, -1);
    chart.Draw();
    const int l = int(std::nearbyint(chart.Map().XValueToBitmap(0.1)));
    EXPECT_EQ(Pixel(chart.SerBitmap, l, 0), 0xFF008000u);
    EXPECT_EQ(Pixel(chart.SerBitmap, l, chart.SerBitmap.height() / 2 + 3), 0xFF008000u);
    const int l2 = int(std::nearbyint(chart.Map().XValueToBitmap(1.1)));
    // Bar B's left edge at X 1.1 has no green on it.
    EXPECT_NE(Pixel(chart.SerBitmap, l2, 2), 0xFF008000u);
}

// An empty value array adds no bar and does not turn on density mode.
TEST_F(BarFixture, EmptyArrayAddsNothing) {
    bars->AddBar("A", std::vector<float>{}, 0);
    EXPECT_EQ(bars->Count(), 0);
    EXPECT_FALSE(bars->DensityMode());
}

// Three histograms with Tag 100, 101 and 102 go into categories 0 .. 2 with bar tags 0 .. 2. The
// click handler must receive the histogram's Tag, not the bar index or the bar tag.
TEST_F(BarFixture, ClickOnAHistogramReportsItsTagNotItsIndex) {
    for (int i = 0; i < 3; ++i) {
        auto h = std::make_unique<TSimplehistogram>(std::vector<double>{1, 2, 2, 3, 4}, 10);
        h->Tag = 100 + i;
        bars->AddBar(QString::number(i), std::move(h), i);
    }
    int reported = -1;
    bars->OnClick = [&](int n) { reported = n; };
    chart.Draw();
    const float y = float(chart.PanelRect().center().y());
    // X 2.5 is the middle of the third cell, so the click finds the histogram with Tag 102. At X
    // 3.5 the click lands in the extra cell past the last category, and reported stays -1.
    chart.MouseUp(Qt::LeftButton, {}, chart.Map().XValueToScreen(2.5), y);
    EXPECT_EQ(reported, 102);
    reported = -1;
    chart.MouseUp(Qt::LeftButton, {}, chart.Map().XValueToScreen(3.5), y);
    EXPECT_EQ(reported, -1) << "outside the categories";
}

// One thousand values spread evenly over 2 .. 6 fill 16 bins. A histogram bar takes the
// histogram's value range as its Y extent and drops IncludeYZero.
TEST_F(BarFixture, HistogramBarsCoverTheirValueRangeWithAStrip) {
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(2 + 4.0 * i / 999); // every bin holds counts
    bars->AddBar("A", std::make_unique<TSimplehistogram>(values, 16), -1);
    EXPECT_FALSE(bars->IncludeYZero);
    EXPECT_FLOAT_EQ(bars->MinYVal, 2);
    EXPECT_FLOAT_EQ(bars->MaxYVal, 6);
    // With autoscale off and Y fixed at 0 .. 10, the strip covers Y 2 .. 6, so probes at 4, 8 and
    // 1 fall inside it, above it and below it.
    chart.SetYAutoScale(false);
    chart.Range.MinY = 0;
    chart.Range.MaxY = 10;
    chart.Draw();
    const QRgb white = 0xFFFFFFFFu;
    EXPECT_NE(At(0.5, 4), white);
    EXPECT_EQ(At(0.5, 8), white) << "above the histogram's range nothing is drawn";
    EXPECT_EQ(At(0.5, 1), white) << "below it neither";
}

TEST_F(BarFixture, FarZoomIntoAStripDrawsOnlyTheVisibleRows) {
    // One count in each of the bins of 0, 2e5, 5e5 and 1e6 (64 bins): the levels are 0, 1 and
    // the halves between them.
    auto h = std::make_unique<TSimplehistogram>(std::vector<double>{0, 1e6, 5e5, 2e5}, 64);
    bars->AddBar("A", std::move(h), -1);
    chart.SetYAutoScale(false);
    chart.Range.MinY = 1000;
    chart.Range.MaxY = 1000.001f; // billions of rows over the histogram's range
    chart.Draw();
    // The view lies in bin 0, of one count: the largest level, the rainbow's top once equalised,
    // in every row of the bar; the strip draws nothing outside the bar.
    const QRgb top =
        lumora::common::TColorScale(false).GetColorByIndex(lumora::common::kRainbowTop);
    // Converting to ARGB32 makes pixel() return non-premultiplied values that can be compared with
    // the colour scale's colour.
    const QImage ser = chart.SerBitmap.convertToFormat(QImage::Format_ARGB32);
    const int mid = int(chart.Map().XValueToBitmap(0.5));
    // Every row must carry the top colour, so any row left unpainted at this zoom fails and
    // reports its index.
    for (int y = 0; y < ser.height(); ++y)
        ASSERT_EQ(ser.pixel(mid, y), top) << "row " << y;
    EXPECT_EQ(ser.pixel(int(chart.Map().XValueToBitmap(0.05)), ser.height() / 2), 0xFFFFFFFFu)
        << "the first tenth of the cell";
}

TEST_F(BarFixture, TagSlotsBeyondTheBarsStartAtZero) {
    bars->AddBar("A", 1.0f, -1);
    // A bar added by the plain series adder takes the slot's tag: 0, outlined.
    bars->AddY(2.0f);
    EXPECT_EQ(bars->GetTag(0), -1);
    EXPECT_EQ(bars->GetTag(1), 0);
    chart.Draw();
    // The outline's top side runs along row 0 of the second bar's cell, and only there.
    auto greenInCell = [&](double x) {
        int green = 0;
        for (int px = int(chart.Map().XValueToBitmap(x));
             px < int(chart.Map().XValueToBitmap(x + 1)); ++px)
            green += Pixel(chart.SerBitmap, px, 0) == 0xFF008000u;
        return green;
    };
    // Cell 0 holds the tag -1 bar and has no green, while cell 1, whose tag is 0, must show more
    // than 30 green pixels.
    EXPECT_EQ(greenInCell(0), 0);
    EXPECT_GT(greenInCell(1), 30);
}

// The comparison returns a negative, zero or positive int. Sorting moves each label, value and tag
// together, then renumbers X so the first position is 0 again.
TEST_F(BarFixture, SortByLabelMovesBarsTogetherAndRenumbersThem) {
    bars->AddBar("b", 1.0f, 5);
    bars->AddBar("a", 2.0f, 6);
    bars->SortByLabel([](const QString& x, const QString& y) { return x.compare(y); });
    EXPECT_EQ(bars->GetXLabel(0), "a");
    EXPECT_EQ(bars->GetXLabel(1), "b");
    EXPECT_FLOAT_EQ(bars->GetYValue(0), 2);
    EXPECT_EQ(bars->GetTag(0), 6);
    EXPECT_FLOAT_EQ(bars->GetXValue(0), 0);
    EXPECT_FLOAT_EQ(bars->GetXValue(1), 1);
}

// Each bar gets the three-value array {k, k + 1, 2}, which puts the series into density mode. In
// that mode the bar width is the whole cell, with no duty gap.
TEST_F(BarFixture, DensityPictureLeavesTheBackgroundWhereNoProfileRuns) {
    for (int k = 0; k < 4; ++k)
        bars->AddBar(QString::number(k), std::vector<float>{float(k), float(k) + 1, 2}, -1);
    ASSERT_TRUE(bars->DensityMode());
    chart.Draw();
    EXPECT_EQ(bars->BarWidth(),
              int(std::nearbyint(chart.Map().XValueToBitmap(1) - chart.Map().XValueToBitmap(0))));
    // The variable named transparent counts pure white pixels, the chart's back colour, and more
    // than half the bitmap must stay white.
    int coloured = 0, transparent = 0;
    const QImage img = chart.SerBitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == 0xFFFFFFFFu)
                ++transparent;
            else
                ++coloured;
        }
    EXPECT_GT(coloured, 0);
    EXPECT_GT(transparent, img.width() * img.height() / 2)
        << "empty cells are see-through, not dark grey levels";
}

// The half-opaque bars are drawn through the chart and then repainted with PaintBars onto an image
// filled with the drawn bitmap's corner pixel. The two images are compared pixel by pixel, and the
// summed red, green and blue difference may not exceed 3.
TEST_F(BarFixture, TranslucentBarsMatchThePainterPixelForPixel) {
    bars->SetOpacity(0.5f);
    bars->AddBars(QStringList{"A", "B", "C"}, {3, -2, 1.5});
    chart.Draw();
    const QImage direct = chart.SerBitmap.convertToFormat(QImage::Format_ARGB32);
    // The image is painted in premultiplied format and converted back to ARGB32 before the
    // comparison, so both sides read the same pixel format.
    QImage painted(chart.SerBitmap.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(QColor::fromRgba(Pixel(direct, 0, 0)));
    {
        lumora::common::Canvas canvas(&painted);
        ASSERT_TRUE(canvas.BeginScene());
        bars->PaintBars(canvas, painted.rect());
        canvas.EndScene();
    }
    const QImage expected = painted.convertToFormat(QImage::Format_ARGB32);
    int blended = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y), b = expected.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)),
                      3)
                << x << "," << y;
            blended += a != 0xFFFFFFFFu;
        }
    // More than 100 non-white pixels show that the comparison covered real blended bars and not
    // only the background.
    EXPECT_GT(blended, 100);
}
