/*
 * Checks how the chart lays out and paints its axes: the nice step rounding, linear labels worked
 * out from the range and the measured text size, category texts that lie flat, turn or stand, grid
 * lines that are too close together, logarithmic labels with custom value and label converters,
 * the axis client rects and the marker list. Each test installs a FixedMeasurer through a
 * ScopedTextMeasurer before building the chart, so text extents are fixed numbers. Most tests call
 * Prepare, set Range by hand, call CreateLabels and then read the label list.
 */
#include "chart/chart_axes.h"
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"
#include "common/error.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;

namespace {

// Copies each label's value in list order, so a whole label list can be compared as one plain
// vector.
std::vector<float> Values(const TKwLabelList& labels) {
    std::vector<float> v;
    for (const TKwLabel& l : labels)
        v.push_back(l.value);
    return v;
}

// A chart with a buffer and a panel of the given size, the range set by hand.
void Prepare(ChartCore& chart, double panelW, double panelH) {
    // The chart is the panel plus 100 pixels each way: 60 to the left and 20 above the panel,
    // which leaves 40 on the right and 80 below. A 200 x 100 panel gives 300 x 200, and the X axis
    // rect then ends at row 200.
    chart.SetSize(int(panelW) + 100, int(panelH) + 100);
    // The buffer is given the same size here so that the painting tests, such as the grid test,
    // have a bitmap to draw into and read back.
    chart.Buffer = lumora::common::CreateBitmap(int(panelW) + 100, int(panelH) + 100);
    // The fixed origin (60, 20) is what the row arithmetic in the grid test and the client rects
    // test depend on.
    chart.SetPanelRect(QRectF(60, 20, panelW, panelH));
}

} // namespace

// Holds an input value and the step NiceStep is expected to return for it.
struct NiceCase {
    float x;
    float step;
};

class NiceStepTest : public ::testing::TestWithParam<NiceCase> {};

// Every case fits the rule that the result is the smallest of 1, 2 or 5 times a power of ten that
// is not below x. For example 0.3 gives 0.5, 11 gives 20 and 600 gives 1000, while values already
// on that grid (0.1, 10, 20) come back unchanged.
TEST_P(NiceStepTest, SmallestNiceStepNotBelowTheValue) {
    EXPECT_FLOAT_EQ(NiceStep(GetParam().x), GetParam().step) << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(Cases, NiceStepTest,
                         ::testing::Values(NiceCase{0.3f, 0.5f}, NiceCase{3, 5}, NiceCase{20, 20},
                                           NiceCase{0.1f, 0.1f}, NiceCase{1, 1}, NiceCase{10, 10},
                                           NiceCase{11, 20}, NiceCase{0.11f, 0.2f},
                                           NiceCase{45, 50}, NiceCase{600, 1000},
                                           NiceCase{0.0123f, 0.02f}));

// NaN and both infinities must give infinity rather than some finite step.
TEST(NiceStep, UndefinedValuesGiveInfinity) {
    EXPECT_TRUE(std::isinf(NiceStep(NAN)));
    EXPECT_TRUE(std::isinf(NiceStep(INFINITY)));
    EXPECT_TRUE(std::isinf(NiceStep(-INFINITY)));
}

TEST(VerticalAxis, ZeroToOneGivesElevenLabels) {
    FixedMeasurer measurer; // digit height 15
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 200, 300);
    chart.Range.MinY = 0;
    chart.Range.MaxY = 1;
    // Range 0 .. 1 on a 300 pixel panel must give a step of 0.1. The top label has to come out as
    // exactly 1.0 and must not be lost to float error building up across the steps.
    chart.YAxes->CreateLabels();
    const auto v = Values(chart.YAxes->labels);
    ASSERT_EQ(v.size(), 11u) << "n = 10, step 0.1, and the top label 1.0 is not lost";
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ(v[i], float(i) * 0.1f);
    EXPECT_EQ(v.back(), 1.0f);
}

TEST(VerticalAxis, SymmetricRangeHasAnExactZero) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 200, 300);
    chart.Range.MinY = -0.55f;
    chart.Range.MaxY = 0.55f;
    chart.YAxes->CreateLabels();
    const auto v = Values(chart.YAxes->labels);
    // With -0.55 .. 0.55 the five labels run from -0.4 to 0.4. The middle one is compared exactly,
    // so zero must be a true 0 and not a small leftover from adding up steps.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v.front(), -0.4f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_FLOAT_EQ(v.back(), 0.4f);
}

TEST(VerticalAxis, EmptyRangeIsLabelledZeroToOne) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 200, 300);
    // A range with no width is labelled as if it were 0 .. 1, which gives 11 labels, but the
    // values are not written back into Range.
    chart.Range.MinY = chart.Range.MaxY = 7;
    chart.YAxes->CreateLabels();
    EXPECT_EQ(chart.YAxes->labels.size(), 11u);
    EXPECT_EQ(chart.Range.MinY, 7) << "the chart's range is not changed";
    chart.YAxes->Visible = false;
    // The list is emptied first so that leftover labels cannot make the hidden-axis check pass. A
    // hidden axis must create no labels at all.
    chart.YAxes->labels.clear();
    chart.YAxes->CreateLabels();
    EXPECT_TRUE(chart.YAxes->labels.empty());
}

TEST(HorizontalAxis, LabelCountFromTheNumberWidth) {
    // "1000" is 4 characters; at 10 px each the extent is 40 px: n = 600 / 40 / 2 = 8 (rounded
    // from 7.5 to even), step NiceStep(1000 / 9) = 200.
    FixedMeasurer measurer(10, 15);
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 1000;
    chart.XAxes->CreateLabels();
    EXPECT_EQ(Values(chart.XAxes->labels), (std::vector<float>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(chart.XAxes->labels.Precision, 3);
    // The label row is the measured digit height of 15 plus 6 pixels. Setting a title adds another
    // text height plus 6, so the height becomes 42.
    EXPECT_EQ(chart.XAxes->labels.Height, 15 + 6);
    EXPECT_EQ(chart.XAxes->GetHeight(), 21);
    chart.XAxes->SetTitle(QStringLiteral("Wavelength (nm)"));
    EXPECT_EQ(chart.XAxes->GetHeight(), 21 + 15 + 6);
}

TEST(HorizontalAxis, SpectrumRangeInNanometres) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 1000, 300);
    chart.Range.MinX = 350;
    chart.Range.MaxX = 850;
    chart.XAxes->CreateLabels();
    // "850" is 21 px wide: n = round(1000 / 21 / 2) = 24, step NiceStep(500 / 25) = 20.
    const auto v = Values(chart.XAxes->labels);
    ASSERT_FALSE(v.empty());
    // 360 is the first multiple of the step 20 at or above MinX 350. Labels start on the step
    // grid, not at the range edge.
    EXPECT_EQ(v.front(), 360);
    EXPECT_EQ(v[1] - v[0], 20);
    EXPECT_LE(v.size(), 25u);
}

TEST(HorizontalAxis, UndefinedRangeKeepsThePreviousLabels) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 10;
    chart.XAxes->CreateLabels();
    const auto before = Values(chart.XAxes->labels);
    // An infinite MaxX must leave the earlier labels exactly as they were.
    chart.Range.MaxX = INFINITY;
    chart.XAxes->CreateLabels();
    EXPECT_EQ(Values(chart.XAxes->labels), before);
}

// Each case gives a character width and a panel width, and the Orientation value every label is
// expected to get.
struct CategoryCase {
    const char* name;
    double charWidth;
    double panelWidth;
    int orientation;
};

class CategoryLayoutTest : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryLayoutTest, TextsLieFlatTurnOrStand) {
    const CategoryCase& c = GetParam();
    FixedMeasurer measurer(c.charWidth, 14);
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, c.panelWidth, 300);
    auto* s = chart.AddSeries<TKwLineSeries>();
    for (const char* name : {"BV421", "FITC", "PE", "APC", "PE-Cy7"})
        s->AddXY(QString::fromLatin1(name), 1);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 5; // px = (panel width - 1) / 5
    chart.XAxes->CreateLabels();
    // Five named points give five category labels. The widest name, PE-Cy7, is 6 characters x 7 =
    // 42 pixels, and the slot widths in the cases follow from the comment on MaxX above.
    ASSERT_EQ(chart.XAxes->labels.size(), 5u);
    for (const TKwLabel& l : chart.XAxes->labels)
        EXPECT_EQ(l.Orientation, c.orientation) << c.name;
    if (c.orientation == 0) {
        // Flat texts take a row of 14 * 1.5 + 6 = 27 pixels and start at the first tick.
        EXPECT_EQ(chart.XAxes->labels.Height, std::nearbyint(14 * 1.5 + 6));
        EXPECT_EQ(chart.XAxes->labels.Left, 0);
    } else {
        // The Y axis must be at least as wide as the turned texts reach past the first tick, so
        // they stay on the chart.
        EXPECT_LT(chart.XAxes->labels.Left, 0) << "turned texts reach left of the first tick";
        EXPECT_GE(chart.YAxes->GetWidth(), -chart.XAxes->labels.Left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryLayoutTest,
    ::testing::Values(CategoryCase{"flat", 7, 501, 0},     // widest 42 <= slot 100
                      CategoryCase{"turned", 7, 101, 440}, // slot 20, height 14: 44.4 degrees
                      CategoryCase{"upright", 7, 66, 900}) // slot 13 < height 14
);

TEST(Axes, GridLinesCloserThanElevenPixelsAreLeftOut) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    chart.SetBackColor(0xFF000000);
    // A panel 201 pixels high over 0 .. 200 gives one pixel per unit (height minus one, as in the
    // category test). That is where the rows 20 + (200 - v) below come from.
    Prepare(chart, 200, 201);
    // The buffer starts out black, so any row the grid does not draw reads exactly 0xFF000000.
    chart.Buffer.fill(Qt::black);
    chart.Range.MinY = 0;
    chart.Range.MaxY = 200;
    auto& labels = chart.YAxes->labels;
    // The labels are set by hand so that only the spacing rule of PaintGrid decides which lines
    // get drawn.
    labels.clear();
    for (float v : {100.0f, 110.0f, 121.0f, 125.0f}) {
        TKwLabel l;
        l.value = v;
        l.ShowText = true;
        labels.push_back(l);
    }
    chart.YAxes->PaintGrid();
    // Rows: value v lies at 20 + (200 - v). 100 -> 120, 110 -> 110 (10 apart: left out),
    // 121 -> 99 (11 from the last visited 110: drawn), 125 -> 95 (left out).
    const QRgb grid = 0xFF404040; // white at alpha 0x40 over black
    EXPECT_EQ(Pixel(chart.Buffer, 100, 120), grid);
    EXPECT_EQ(Pixel(chart.Buffer, 100, 110), 0xFF000000u);
    EXPECT_EQ(Pixel(chart.Buffer, 100, 99), grid);
    EXPECT_EQ(Pixel(chart.Buffer, 100, 95), 0xFF000000u);
}

TEST(Axes, LogarithmicLabelsOverThreeDecades) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    chart.XAxes->SetLog(true);
    chart.Range.MinX = 1;
    chart.Range.MaxX = 3;
    // Range 1 .. 3 on a log axis is in exponents. The printed values (linvalue) run through the
    // ticks 20 .. 90, 100 .. 900 and 1000, while value holds their log10, as the last check shows.
    chart.XAxes->CreateLabels();
    const auto& labels = chart.XAxes->labels;
    EXPECT_TRUE(labels.Log);
    std::vector<float> printed;
    std::vector<float> texts;
    for (const TKwLabel& l : labels) {
        printed.push_back(l.linvalue);
        if (l.ShowText)
            texts.push_back(l.linvalue);
    }
    const std::vector<float> expected{20,  30,  40,  50,  60,  70,  80,  90,  100,
                                      200, 300, 400, 500, 600, 700, 800, 900, 1000};
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(printed[i], expected[i], expected[i] * 1e-5) << i;
    // Of the 18 ticks, only two carry text.
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_NEAR(labels.front().value, std::log10(20.0), 1e-6);
}

TEST(Axes, LogarithmicLabelsAcrossZero) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    // Printed values from -250 to 50 on an axis whose units are the printed values.
    chart.XAxes->SetLog(true);
    // Identity converters make the axis units the printed values themselves, so the range -250 ..
    // 50 runs across zero.
    chart.XAxes->OnValueToLabel = [](double v) { return v; };
    chart.XAxes->OnLabelToValue = [](double v) { return v; };
    chart.Range.MinX = -250;
    chart.Range.MaxX = 50;
    chart.XAxes->CreateLabels();
    std::vector<float> printed, texts;
    bool zeroFlag = false;
    for (const TKwLabel& l : chart.XAxes->labels) {
        printed.push_back(l.linvalue);
        if (l.ShowText)
            texts.push_back(l.linvalue);
        zeroFlag = zeroFlag || (l.Zero && l.linvalue == 0);
    }
    ASSERT_FALSE(printed.empty());
    // The ticks start at -100 and end at 50. Texts go by powers of ten on both sides, and the tick
    // at 0 has its Zero flag set.
    EXPECT_EQ(printed.front(), -100);
    EXPECT_EQ(texts, (std::vector<float>{-100, -10, -1, 0, 1, 10}));
    EXPECT_TRUE(zeroFlag);
    EXPECT_EQ(printed.back(), 50);
}

TEST(Axes, OutrageousLogScaleIsAnError) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    chart.XAxes->SetLog(true);
    // A converter that returns infinity must make CreateLabels throw lumora::Error rather than
    // produce labels.
    chart.XAxes->OnValueToLabel = [](double) { return INFINITY; };
    chart.XAxes->OnLabelToValue = [](double v) { return v / 1e30; };
    chart.Range.MinX = 1;
    chart.Range.MaxX = 2;
    EXPECT_THROW(chart.XAxes->CreateLabels(), lumora::Error);
}

TEST(Axes, ClientRectsAndMouseIn) {
    ChartCore chart;
    Prepare(chart, 200, 100); // buffer 300 x 200, panel (60, 20) 200 x 100
    // The Y axis takes the strip to the left of the panel at the panel's height. The X axis takes
    // the strip below the panel at the panel's width, down to the bottom of the buffer.
    EXPECT_EQ(chart.YAxes->ClientRect(), QRectF(0, 20, 60, 100));
    EXPECT_EQ(chart.XAxes->ClientRect(), QRectF(60, 120, 200, 80));
    EXPECT_TRUE(chart.YAxes->MouseIn(0, 20));
    EXPECT_FALSE(chart.YAxes->MouseIn(60, 50)) << "right edge exclusive";
    EXPECT_TRUE(chart.XAxes->MouseIn(60, 120));
    EXPECT_FALSE(chart.XAxes->MouseIn(100, 200)) << "bottom edge exclusive";
}

TEST(Axes, MarkersAreCopiedAndCleared) {
    ChartCore chart;
    const std::vector<double> values{488, 561};
    // The marker list read back must equal the values passed in. Passing nullptr clears it, and
    // XLabels is empty afterwards.
    chart.XAxes->SetMarkers(&values);
    ASSERT_NE(chart.XAxes->MarkerValues(), nullptr);
    EXPECT_EQ(*chart.XAxes->MarkerValues(), values);
    chart.XAxes->SetMarkers(nullptr);
    EXPECT_EQ(chart.XAxes->MarkerValues(), nullptr);
    EXPECT_TRUE(chart.XAxes->XLabels().empty());
}

TEST(Axes, LogarithmicLabelsEndWhenTheStepsVanish) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    Prepare(chart, 600, 300);
    // Printed value 0 at a huge negative axis position: whole steps of 1 make no progress.
    chart.XAxes->SetLog(true);
    chart.XAxes->OnValueToLabel = [](double v) { return v < -1e29 ? 0.0 : v; };
    chart.XAxes->OnLabelToValue = [](double v) { return v; };
    chart.Range.MinX = -1e30f;
    chart.Range.MaxX = 100;
    chart.XAxes->CreateLabels();
    // The test only requires that labelling ends with at most 4096 labels, even though the steps
    // stop making progress.
    EXPECT_LE(chart.XAxes->labels.size(), 4096u);
}
