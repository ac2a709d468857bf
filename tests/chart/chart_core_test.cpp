/*
 * Tests ChartCore's mapping between values and pixels, its range handling and its setters, mostly
 * without drawing. SetPanel places the plot panel directly so Map() results can be checked against
 * numbers worked out by hand. X maps round to whole pixels while Y maps keep fractions, and both
 * spread the range over the panel size minus one. Further tests cover the data extent of visible
 * series and autoscaling tools, manual limits, inverted and empty ranges, the super range that
 * only grows, and the BeginUpdate/EndUpdate bracket.
 */
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;

namespace {

// A chart whose panel is w x h pixels at (left, top), without drawing.
void SetPanel(ChartCore& chart, double left, double top, double w, double h) {
    chart.SetPanelRect(QRectF(left, top, w, h));
}

// A tool whose extent is lo .. hi on both axes, set directly by the test; it paints nothing.
class CountingTool : public TKwTool {
public:
    explicit CountingTool(ChartCore* chart) : TKwTool(chart) {}
    void Paint() override {}
    float MinXVal() const override { return lo; }
    float MaxXVal() const override { return hi; }
    float MinYVal() const override { return lo; }
    float MaxYVal() const override { return hi; }
    float lo = 0, hi = 0;
};

} // namespace

// Before Draw the range is 0 .. 1. With no series the extent is 0 .. 0, and drawing widens that
// empty extent to -1 .. 1 on both axes.
TEST(ChartCore, NewChartHoldsZeroToOneUntilItDraws) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    EXPECT_EQ(chart.Range.MinX, 0);
    EXPECT_EQ(chart.Range.MaxX, 1);
    EXPECT_EQ(chart.Range.MinY, 0);
    EXPECT_EQ(chart.Range.MaxY, 1);
    EXPECT_TRUE(chart.Style.ShowGrid);
    EXPECT_FALSE(chart.Style.ShowLegend);
    EXPECT_EQ(chart.Style.MarkSize, 6);
    EXPECT_EQ(chart.Style.DotSize, 1);
    EXPECT_EQ(chart.ColorTable.MinColor(), 0xFF0000FFu);
    chart.SetSize(300, 200);
    chart.Draw();
    EXPECT_EQ(chart.Range.MinX, -1);
    EXPECT_EQ(chart.Range.MaxX, 1);
    EXPECT_EQ(chart.Range.MinY, -1);
    EXPECT_EQ(chart.Range.MaxY, 1);
}

TEST(ChartCore, XMappingRoundsToWholePixels) {
    ChartCore chart;
    SetPanel(chart, 40, 10, 101, 51);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 10;
    // A panel 101 wide over 0 .. 10 gives 10 pixels a unit, so 2.5 maps to 25, and adding the
    // panel's left edge of 40 gives screen 65.
    EXPECT_EQ(chart.Map().XValueToBitmap(2.5), 25);
    // 0.05 and 0.15 map to 0.5 and 1.5, which round half to even.
    EXPECT_EQ(chart.Map().XValueToBitmap(0.05), 0) << "0.5 rounds to even";
    EXPECT_EQ(chart.Map().XValueToBitmap(0.15), 2) << "1.5 rounds to even";
    EXPECT_DOUBLE_EQ(chart.Map().XValueToBitmapF(0.05), 0.5);
    EXPECT_EQ(chart.Map().XValueToScreen(2.5), 65);
    EXPECT_DOUBLE_EQ(chart.Map().XScreenToValue(40), 0);
    EXPECT_DOUBLE_EQ(chart.Map().XScreenToValue(140), 10);
    // MaxXPlus stretches the right end to 11, so pixel 140 maps to 11, and 10 pixels become 10 ×
    // 11 / 100 = 1.1.
    chart.Range.MaxXPlus = 1;
    EXPECT_DOUBLE_EQ(chart.Map().XScreenToValue(140), 11);
    EXPECT_NEAR(chart.Map().XAddPointSize(0, 10), 1.1, 1e-6);
    chart.Range.MinX = chart.Range.MaxX = 5;
    // With an empty range every value maps to the panel middle.
    EXPECT_EQ(chart.Map().XValueToBitmap(123), 50) << "101 div 2";
}

// A panel 100 high over 0 .. 3 gives 99 pixels for 3 units, 33 a unit, with MaxY at the top. So 1
// maps to (3 - 1) × 33 = 66 and 2.5 to 0.5 × 33 = 16.5; screen positions add the top edge of 20.
// An empty range maps to 100 / 2 = 50.
TEST(ChartCore, YMappingIsNotRounded) {
    ChartCore chart;
    SetPanel(chart, 0, 20, 50, 100);
    chart.Range.MinY = 0;
    chart.Range.MaxY = 3;
    EXPECT_EQ(chart.Map().YValueToBitmap(3), 0);
    EXPECT_EQ(chart.Map().YValueToBitmap(0), 99);
    EXPECT_FLOAT_EQ(chart.Map().YValueToBitmap(1), 66);
    EXPECT_FLOAT_EQ(chart.Map().YValueToBitmap(2.5), 16.5f);
    EXPECT_FLOAT_EQ(chart.Map().YValueToScreen(3), 20);
    EXPECT_DOUBLE_EQ(chart.Map().YScreenToValue(20), 3);
    EXPECT_DOUBLE_EQ(chart.Map().YScreenToValue(119), 0);
    EXPECT_NEAR(chart.Map().YAddPointSize(0, 33), 1, 1e-6);
    chart.Range.MinY = chart.Range.MaxY = 5;
    EXPECT_FLOAT_EQ(chart.Map().YValueToBitmap(0), 50);
    SetPanel(chart, 0, 0, 1, 1);
    EXPECT_EQ(chart.Map().YScreenToValue(0), 0) << "a panel lower than 2 pixels maps to 0";
    EXPECT_EQ(chart.Map().XScreenToValue(0), 0);
}

// A panel at (10, 10), 101 pixels square over 0 .. 100, gives one pixel a unit. Y 80 becomes top
// 10 + (100 - 80) = 30 and Y 20 becomes bottom 10 + (100 - 20) = 90, so the larger value lands on
// the top edge. CornerRect starts just below the panel, at 10 + 101 = 111.
TEST(ChartCore, RectanglesSwapTopAndBottom) {
    ChartCore chart;
    SetPanel(chart, 10, 10, 101, 101);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 100;
    chart.Range.MinY = 0;
    chart.Range.MaxY = 100;
    const QRectF screen = chart.ValueRectToAbsolute(QRectF(QPointF(10, 20), QPointF(30, 80)));
    EXPECT_EQ(screen.left(), 20);
    EXPECT_EQ(screen.right(), 40);
    EXPECT_EQ(screen.top(), 30);
    EXPECT_EQ(screen.bottom(), 90);
    const QRectF back = chart.AbsoluteToValueRect(screen);
    EXPECT_NEAR(back.left(), 10, 1e-9);
    EXPECT_NEAR(back.top(), 20, 1e-9);
    EXPECT_NEAR(back.bottom(), 80, 1e-9);
    EXPECT_EQ(chart.Map().ValueToScreen(QPointF(0, 100)), QPointF(10, 10));
    EXPECT_EQ(chart.CornerRect().top(), 111);
    EXPECT_EQ(chart.TopLeftRect(), QRectF(0, 16, 16, 16));
}

// With no series the extent reads 0. After that it covers only visible, non-empty series, here 400
// .. 500 in X. A tool widens X only once HasX is set, and only while AutoScale stays on.
TEST(ChartCore, DataExtentOfVisibleSeriesAndAutoScalingTools) {
    ChartCore chart;
    EXPECT_EQ(chart.MaxXVal(), 0);
    EXPECT_EQ(chart.MinXVal(), 0);
    auto* a = chart.AddSeries<TKwLineSeries>();
    a->AddXY(std::vector<float>{400, 500}, std::vector<float>{0.1f, 0.9f});
    auto* hidden = chart.AddSeries<TKwLineSeries>();
    hidden->AddXY(std::vector<float>{0, 1000}, std::vector<float>{-5, 5});
    hidden->Visible = false;
    chart.AddSeries<TKwLineSeries>(); // empty
    EXPECT_EQ(chart.MinXVal(), 400);
    EXPECT_EQ(chart.MaxXVal(), 500);
    EXPECT_EQ(chart.MinYVal(), 0.1f);
    auto* tool = chart.AddTool<CountingTool>();
    tool->lo = 350;
    tool->hi = 600;
    EXPECT_EQ(chart.MaxXVal(), 500) << "HasX not set";
    tool->HasX = true;
    EXPECT_EQ(chart.MaxXVal(), 600);
    EXPECT_EQ(chart.MinXVal(), 350);
    tool->AutoScale = false;
    EXPECT_EQ(chart.MaxXVal(), 500);
}

// Autoscale takes the data extent, 2 .. 8 by 1 .. 3.
TEST(ChartCore, AutoScaleFollowsDataAndRepairsEmptyRanges) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{2, 8}, std::vector<float>{1, 3});
    chart.SetXAutoScale(true);
    chart.SetYAutoScale(true);
    EXPECT_EQ(chart.Range.MinX, 2);
    EXPECT_EQ(chart.Range.MaxX, 8);
    EXPECT_EQ(chart.Range.MaxY, 3);
    // Off: the range stays, except an inverted X range, which is recomputed.
    chart.Range.MinX = 9;
    chart.Range.MaxX = 4;
    chart.SetXAutoScale(false);
    EXPECT_EQ(chart.Range.MinX, 2);
    EXPECT_EQ(chart.Range.MaxX, 8);
    chart.Range.MinY = 5;
    chart.Range.MaxY = 4;
    chart.SetYAutoScale(false);
    EXPECT_EQ(chart.Range.MinY, 5) << "an inverted Y range is left alone";
    EXPECT_EQ(chart.Range.MaxY, 4);
    chart.Range.MinY = chart.Range.MaxY = 2;
    chart.SetYAutoScale(false);
    EXPECT_EQ(chart.Range.MinY, 1);
    EXPECT_EQ(chart.Range.MaxY, 3);
    int events = 0;
    chart.Events.OnXAutoscale = [&](ChartCore*) { ++events; };
    chart.SetXAutoScale(false);
    EXPECT_EQ(events, 1);
}

// Each manual flag replaces only its own limit: MinX 0 and MaxY 10 come from the manual values,
// while MaxX 8 and MinY 1 come from the data.
TEST(ChartCore, ManualLimitsReplaceTheDataExtent) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{2, 8}, std::vector<float>{1, 3});
    chart.Range.XMinMan = true;
    chart.Range.MinXMan = 0;
    chart.Range.YMaxMan = true;
    chart.Range.MaxYMan = 10;
    chart.SetXAutoScale(true);
    chart.SetYAutoScale(true);
    EXPECT_EQ(chart.Range.MinX, 0);
    EXPECT_EQ(chart.Range.MaxX, 8);
    EXPECT_EQ(chart.Range.MinY, 1);
    EXPECT_EQ(chart.Range.MaxY, 10);
}

// An area series pulls MinY down to 0 even though autoscale is off and the range was set to 5 ..
// 9.
TEST(ChartCore, AreaSeriesAlwaysShowsZero) {
    ChartCore chart;
    auto* area = chart.AddSeries<TKwAreaSeries>();
    area->AddXY(std::vector<float>{0, 1}, std::vector<float>{5, 9});
    chart.Range.MinY = 5;
    chart.Range.MaxY = 9;
    chart.SetYAutoScale(false);
    EXPECT_EQ(chart.Range.MinY, 0);
    EXPECT_EQ(chart.Range.MaxY, 9);
}

// With the X super range on, Draw only widens the range it has stored. ResetSuperMaxMin, and
// switching the flag off and on again, both clear it so the next Draw starts from the series
// afresh.
TEST(ChartCore, SuperRangeOnlyGrowsUntilReset) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    chart.SetSize(400, 300);
    chart.Range.SetXSuperMax(true);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{0, 10}, std::vector<float>{0, 1});
    chart.Draw();
    s->AddXY(std::vector<float>{2, 4}, std::vector<float>{0, 1});
    chart.Draw();
    EXPECT_EQ(chart.Range.MinX, 0);
    EXPECT_EQ(chart.Range.MaxX, 10);
    chart.Range.ResetSuperMaxMin();
    chart.Draw();
    EXPECT_EQ(chart.Range.MinX, 2);
    EXPECT_EQ(chart.Range.MaxX, 4);
    // Switching the flag invalidates the super range as well.
    chart.Range.SetXSuperMax(false);
    chart.Range.SetXSuperMax(true);
    s->AddXY(std::vector<float>{3, 4}, std::vector<float>{0, 1});
    chart.Draw();
    EXPECT_EQ(chart.Range.MinX, 3);
}

// SetDotSize stores 5 for -4 and 7 for 6, and passes the stored size on to point series. Black set
// as the back colour turns a black title white, and setting an X label makes the chart
// categorical.
TEST(ChartCore, PropertySetters) {
    ChartCore chart;
    chart.SetDotSize(-4);
    EXPECT_EQ(chart.Style.DotSize, 5);
    auto* s = chart.AddSeries<TKwPointSeries>();
    chart.SetDotSize(6);
    EXPECT_EQ(chart.Style.DotSize, 7);
    EXPECT_EQ(s->PointSize, 7);
    chart.SetTitleColor(0xFF000000);
    chart.SetBackColor(0xFF000000);
    EXPECT_EQ(chart.Style.TitleColor, 0xFFFFFFFFu);
    EXPECT_FALSE(chart.Categorical());
    s->SetXLabel(0, QStringLiteral("PE"));
    EXPECT_TRUE(chart.Categorical());
}

// With the data at the single point (0, 0), Reset gives X 0.1 .. 1 and Y 0 .. 1. After the second
// AddXY it gives X -3 .. 0 and Y 0 .. 4.
TEST(ChartCore, ResetTakesTheDataExtent) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{0, 0}, std::vector<float>{0, 0});
    chart.Reset();
    EXPECT_FLOAT_EQ(chart.Range.MinX, 0.1f);
    EXPECT_EQ(chart.Range.MaxX, 1);
    EXPECT_EQ(chart.Range.MinY, 0);
    EXPECT_EQ(chart.Range.MaxY, 1);
    s->AddXY(std::vector<float>{-3, -3}, std::vector<float>{4, 4});
    chart.Reset();
    EXPECT_EQ(chart.Range.MinX, -3);
    EXPECT_EQ(chart.Range.MaxX, 0);
    EXPECT_EQ(chart.Range.MinY, 0);
    EXPECT_EQ(chart.Range.MaxY, 4);
}

// Inside the bracket the legend setter draws nothing, so Buffer stays null. EndUpdate leaves
// update mode and draws at the chart size of 200 x 150.
TEST(ChartCore, UpdateBracketRedrawsOnceAtTheEnd) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    chart.SetSize(200, 150);
    chart.BeginUpdate();
    chart.SetShowLegend(true);
    EXPECT_TRUE(chart.Buffer.isNull()) << "the legend setter honours the bracket";
    chart.EndUpdate();
    EXPECT_FALSE(chart.Updating());
    EXPECT_EQ(chart.Buffer.size(), QSize(200, 150));
}
