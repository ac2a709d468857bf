/*
 * Tests ChartCore's mouse handling: the click-versus-zoom threshold, zoom rectangles, zooming out
 * with a drag towards the lower left, cancelling with shift, right-drag panning of the range and
 * of the picture on screen, clicks on the title icon, axes and corner, double clicks on the widget
 * and zooming out on a log axis. Tests feed MouseDown, MouseMove and MouseUp in screen pixels,
 * converting data values through the chart's map, and read back Range, the Mouse flags and the
 * Events callbacks. ClickSeries counts the releases a series receives, so a test can tell whether
 * a release reached the plot or was taken by a zoom or an area event.
 */
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;

namespace {

// Calls the base handler first so the line series behaves as usual, then counts.
class ClickSeries : public TKwLineSeries {
public:
    using TKwLineSeries::TKwLineSeries;
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override {
        TKwLineSeries::MouseUp(sender, button, shift, x, y);
        ++clicks;
    }
    int clicks = 0;
};

// A drawn 400 x 300 chart of data spanning X 0 .. 10, Y 0 .. 10, shown at a fixed range.
struct MouseFixture : ::testing::Test {
    // Drawn once with autoscaling, then given a fixed 0 .. 10 range on both axes and drawn again,
    // so Map() matches that range.
    void SetUp() override {
        chart.SetSize(400, 300);
        series = chart.AddSeries<ClickSeries>();
        series->AddXY(std::vector<float>{0, 10}, std::vector<float>{0, 10});
        chart.Draw();
        chart.SetXAutoScale(false);
        chart.SetYAutoScale(false);
        chart.Range.MinX = 0;
        chart.Range.MaxX = 10;
        chart.Range.MinY = 0;
        chart.Range.MaxY = 10;
        chart.Draw();
    }
    // Uses the map of the last draw, so positions must be taken again after any draw that changes
    // the range.
    QPointF At(double x, double y) const {
        return QPointF(chart.Map().XValueToScreen(x), chart.Map().YValueToScreen(y));
    }
    // Press, one move and release at the end point, with the same modifiers on all three.
    void Drag(Qt::MouseButton button, QPointF from, QPointF to, Qt::KeyboardModifiers shift = {}) {
        chart.MouseDown(button, shift, float(from.x()), float(from.y()));
        chart.MouseMove(shift, float(to.x()), float(to.y()));
        chart.MouseUp(button, shift, float(to.x()), float(to.y()));
    }

    // Declared before the chart, so the chart is built and destroyed while the fixed measurer is
    // installed.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    ChartCore chart;
    ClickSeries* series = nullptr;
};

} // namespace

TEST_F(MouseFixture, ThreePixelsIsAClickFourStartAZoom) {
    const QPointF p = At(5, 5);
    // An offset of (2, 1) stays a click: the series gets the release and the range is unchanged.
    Drag(Qt::LeftButton, p, p + QPointF(2, 1));
    EXPECT_EQ(series->clicks, 1);
    EXPECT_FLOAT_EQ(chart.Range.MaxX, 10);
    chart.MouseDown(Qt::LeftButton, {}, float(p.x()), float(p.y()));
    // One pixel more, (2, 2), already starts a zoom whose rectangle runs from the press to the
    // pointer.
    chart.MouseMove({}, float(p.x() + 2), float(p.y() + 2));
    EXPECT_TRUE(chart.Mouse.Zooming);
    EXPECT_EQ(chart.Mouse.ZoomRect, QRectF(p, p + QPointF(2, 2)));
    chart.MouseUp(Qt::LeftButton, {}, float(p.x() + 2), float(p.y() + 2));
    EXPECT_FALSE(chart.Mouse.Zooming);
    EXPECT_FALSE(chart.Mouse.LeftButtonDown);
    // The release that ends a zoom is not passed on as a click.
    EXPECT_EQ(series->clicks, 1);
}

TEST_F(MouseFixture, ZoomRectangleShowsExactlyItsArea) {
    int zooms = 0;
    chart.Events.OnZoom = [&](ChartCore*) { ++zooms; };
    const QPointF a = At(2, 8), b = At(6, 4);
    // The expected range is read back from the pixel positions, which are rounded, rather than
    // taken as exactly 2 .. 6 and 4 .. 8.
    const double x0 = chart.Map().XScreenToValue(float(a.x())),
                 x1 = chart.Map().XScreenToValue(float(b.x()));
    const double y1 = chart.Map().YScreenToValue(float(a.y())),
                 y0 = chart.Map().YScreenToValue(float(b.y()));
    Drag(Qt::LeftButton, a, b);
    EXPECT_EQ(zooms, 1);
    EXPECT_FLOAT_EQ(chart.Range.MinX, float(x0));
    EXPECT_FLOAT_EQ(chart.Range.MaxX, float(x1));
    EXPECT_FLOAT_EQ(chart.Range.MinY, float(y0));
    EXPECT_FLOAT_EQ(chart.Range.MaxY, float(y1));
    EXPECT_FALSE(chart.Range.XAutoScale);
}

TEST_F(MouseFixture, ZoomTowardsLowerLeftReturnsToDataThenDoublesTheRange) {
    chart.Range.MinX = 2;
    chart.Range.MaxX = 4;
    chart.Draw();
    // The range 2 .. 4 hides part of the data, so a drag towards the lower left returns to
    // autoscaling over the data.
    Drag(Qt::LeftButton, At(3.5, 8), At(2.5, 2));
    EXPECT_TRUE(chart.Range.XAutoScale);
    const float lo = chart.Range.MinX, hi = chart.Range.MaxX;
    EXPECT_LT(lo, 2);
    EXPECT_GT(hi, 4);
    chart.Draw();
    const float ylo = chart.Range.MinY, yhi = chart.Range.MaxY;
    // Now the data is shown, so the same drag widens by half the width on each side, e.g. 0 .. 10
    // would become -5 .. 15, on Y as well.
    Drag(Qt::LeftButton, At(lo + 0.8 * (hi - lo), 8), At(lo + 0.2 * (hi - lo), 2));
    EXPECT_FALSE(chart.Range.XAutoScale);
    EXPECT_FLOAT_EQ(chart.Range.MinX, lo - (hi - lo) / 2);
    EXPECT_FLOAT_EQ(chart.Range.MaxX, hi + (hi - lo) / 2);
    EXPECT_FLOAT_EQ(chart.Range.MinY, ylo - (yhi - ylo) / 2);
}

TEST_F(MouseFixture, ShiftDuringAZoomCancelsIt) {
    const QPointF a = At(2, 8), b = At(6, 4);
    chart.MouseDown(Qt::LeftButton, {}, float(a.x()), float(a.y()));
    chart.MouseMove({}, float(b.x()), float(b.y()));
    // Shift during the drag ends the zoom, so the release leaves the range at 0 .. 10.
    chart.MouseMove(Qt::ShiftModifier, float(b.x()), float(b.y()));
    EXPECT_FALSE(chart.Mouse.Zooming);
    chart.MouseUp(Qt::LeftButton, {}, float(b.x()), float(b.y()));
    EXPECT_FLOAT_EQ(chart.Range.MinX, 0);
    EXPECT_FLOAT_EQ(chart.Range.MaxX, 10);
}

TEST_F(MouseFixture, RightDragShiftsTheRangeByTheValueDistance) {
    int zooms = 0;
    chart.Events.OnZoom = [&](ChartCore*) { ++zooms; };
    // Sideways only: a vertical pan could change the width of the Y labels, and a panel that
    // changes size reports a zoom of its own.
    const QPointF a = At(5, 5), b = a + QPointF(40, 0);
    const double dx =
        chart.Map().XScreenToValue(float(b.x())) - chart.Map().XScreenToValue(float(a.x()));
    const double dy =
        chart.Map().YScreenToValue(float(b.y())) - chart.Map().YScreenToValue(float(a.y()));
    Drag(Qt::RightButton, a, b);
    EXPECT_EQ(zooms, 1);
    // The range moves opposite to the pointer by the value distance, so the data follows the
    // pointer; dy is near zero on a sideways drag.
    EXPECT_NEAR(chart.Range.MinX, -dx, 1e-5);
    EXPECT_NEAR(chart.Range.MaxX, 10 - dx, 1e-5);
    EXPECT_NEAR(chart.Range.MinY, -dy, 1e-5);
    EXPECT_FLOAT_EQ(chart.Range.MaxY, 10);
    EXPECT_FALSE(chart.Range.XAutoScale);
    EXPECT_FALSE(chart.Range.YAutoScale);
}

TEST_F(MouseFixture, UnassignedAreaEventsSwallowTheClick) {
    chart.Events.OnTopLeftClick = nullptr;
    const QPointF icon = chart.TopLeftRect().center();
    // A press outside the panel is ignored, but its release still counts as a click.
    chart.MouseUp(Qt::LeftButton, {}, float(icon.x()), float(icon.y()));
    // With no handler assigned the icon area still takes the click, and the series gets nothing.
    EXPECT_EQ(series->clicks, 0);
    int hits = 0;
    chart.Events.OnTopLeftClick = [&](ChartCore*, Qt::MouseButton, Qt::KeyboardModifiers, float,
                                      float) { ++hits; };
    chart.MouseUp(Qt::LeftButton, {}, float(icon.x()), float(icon.y()));
    EXPECT_EQ(hits, 1);
    const QPointF mid = At(5, 5);
    // A release inside the panel does reach the series.
    chart.MouseUp(Qt::LeftButton, {}, float(mid.x()), float(mid.y()));
    EXPECT_EQ(series->clicks, 1);
}

TEST(ChartWidgetMouse, DoubleClickFiresOnceAndItsPressIsIgnored) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    TKwChart chart;
    chart.resize(400, 300);
    chart.Draw();
    int doubles = 0;
    chart.Events.OnDblClick = [&](ChartCore*) { ++doubles; };
    const QPoint p = chart.PanelRect().center().toPoint();
    // Qt sends press, release, double click, release for a double click.
    QTest::mousePress(&chart, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, p);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, p);
    EXPECT_EQ(doubles, 1);
    // The double click sets the flag, and the press logic that follows clears it without starting
    // a drag.
    EXPECT_FALSE(chart.Mouse.DblClicked) << "the press logic ran and consumed the flag";
    EXPECT_FALSE(chart.Mouse.Dragging);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, p);
    EXPECT_FALSE(chart.Mouse.Zooming);
}

TEST_F(MouseFixture, ClicksOnTheAxesAndTheCornerFireTheirEvents) {
    std::vector<std::string> calls;
    auto record = [&](const char* name) {
        // Each lambda copies name, a string literal that stays valid, and records button and
        // position in call order.
        return [&calls, name](ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers,
                              float x, float y) {
            calls.push_back(std::string(name) + (button == Qt::RightButton ? " right" : " left") +
                            " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
    };
    chart.Events.OnXAxesClick = record("x");
    chart.Events.OnYAxesClick = record("y");
    chart.Events.OnXYCornerClick = record("corner");
    const QRectF panel = chart.PanelRect();
    const int cx = int(panel.center().x()), cy = int(panel.center().y());
    // Five pixels below the panel is the X axis and five pixels left of it the Y axis; half the
    // panel's left edge at that height is the corner.
    const int below = int(panel.bottom()) + 5, leftOf = int(panel.left()) - 5;
    const int cornerX = int(panel.left()) / 2;
    chart.MouseUp(Qt::RightButton, {}, float(cx), float(below));
    chart.MouseUp(Qt::LeftButton, {}, float(leftOf), float(cy));
    chart.MouseUp(Qt::LeftButton, {}, float(cornerX), float(below));
    const std::vector<std::string> expected{
        "x right " + std::to_string(cx) + "," + std::to_string(below),
        "y left " + std::to_string(leftOf) + "," + std::to_string(cy),
        "corner left " + std::to_string(cornerX) + "," + std::to_string(below)};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(series->clicks, 0) << "the areas took the clicks";
}

TEST_F(MouseFixture, PanningMovesThePlotPictureWithThePointer) {
    chart.SetBackColor(0xFFFFFFFFu);
    chart.Draw();
    // The plot as the screen shows it: green with one blue pixel.
    chart.ToolBitmap.fill(0xFF00FF00u);
    // Blue at (50, 40) marks where the picture has moved after the pan.
    chart.ToolBitmap.setPixel(50, 40, 0xFF0000FFu);
    const QPoint corner = chart.PanelCorner();
    const QPointF press = QPointF(corner) + QPointF(100, 100);
    chart.MouseDown(Qt::RightButton, {}, float(press.x()), float(press.y()));
    chart.MouseMove({}, float(press.x() + 20), float(press.y() + 10));
    ASSERT_TRUE(chart.Mouse.Moving);
    const QImage buffer = chart.Buffer.convertToFormat(QImage::Format_ARGB32);
    // The picture is copied shifted by the pointer's offset; the strips it uncovers at top and
    // left show the background.
    EXPECT_EQ(buffer.pixel(corner + QPoint(70, 50)), 0xFF0000FFu) << "moved by (20, 10)";
    EXPECT_EQ(buffer.pixel(corner + QPoint(50, 40)), 0xFF00FF00u);
    EXPECT_EQ(buffer.pixel(corner + QPoint(10, 5)), 0xFFFFFFFFu) << "uncovered: the background";
    EXPECT_EQ(buffer.pixel(corner + QPoint(30, 5)), 0xFFFFFFFFu);
    EXPECT_EQ(buffer.pixel(corner + QPoint(10, 50)), 0xFFFFFFFFu);
    // A further move shifts the same picture from the press point.
    chart.MouseMove({}, float(press.x() + 30), float(press.y() + 10));
    // Measured from the press, not from the last move: (30, 10) puts the blue pixel at (80, 50).
    EXPECT_EQ(chart.Buffer.convertToFormat(QImage::Format_ARGB32).pixel(corner + QPoint(80, 50)),
              0xFF0000FFu);
    chart.MouseUp(Qt::RightButton, {}, float(press.x() + 30), float(press.y() + 10));
    EXPECT_FALSE(chart.Mouse.Moving);
}

TEST(ChartMouseLog, ZoomOutOnALogAxisWidensByAFactorOfTwo) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    chart.SetSize(400, 300);
    chart.XAxes->SetLog(true); // the range is in log units: 1 .. 3 shows 10 .. 1000
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{1, 3}, std::vector<float>{1, 3});
    chart.Draw();
    ASSERT_FLOAT_EQ(chart.Range.MinX, 1);
    ASSERT_FLOAT_EQ(chart.Range.MaxX, 3);
    auto at = [&](double x, double y) {
        return QPointF(chart.Map().XValueToScreen(x), chart.Map().YValueToScreen(y));
    };
    // Drawn towards the lower left on a chart that shows its data already: it widens.
    const QPointF from = at(2.8, 2.8), to = at(1.2, 1.2);
    chart.MouseDown(Qt::LeftButton, {}, float(from.x()), float(from.y()));
    chart.MouseMove({}, float(to.x()), float(to.y()));
    chart.MouseUp(Qt::LeftButton, {}, float(to.x()), float(to.y()));
    // The range already shows all data, so the drag widens it and autoscaling is switched off.
    EXPECT_FALSE(chart.Range.XAutoScale);
    // log10(2) = 0.30103 on the log axis (a factor 2 in data), half the range on the linear one.
    EXPECT_FLOAT_EQ(chart.Range.MinX, 0.69897f);
    EXPECT_FLOAT_EQ(chart.Range.MaxX, 3.30103f);
    // Y is linear: the range 1 .. 3, of width 2, grows by 1 on each side to 0 .. 4.
    EXPECT_FLOAT_EQ(chart.Range.MinY, 0);
    EXPECT_FLOAT_EQ(chart.Range.MaxY, 4);
}
