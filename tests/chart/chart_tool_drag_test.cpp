/*
 * Tests tools dragged out of a chart and run as drags. DragServiceScope installs a
 * RecordingDragService and restores the previous service at the end. The service's whileDragging
 * callback runs inside StartDrag, so a test can count the outline widgets (TDragControl children)
 * or drop on the chart while the drag is still going on. Press and Move feed mouse events straight
 * to the chart. TearDown frees any outline a test left behind.
 */
#include "chart/chart_band_tool.h"
#include "chart/chart_drag_drop.h"
#include "chart/chart_select_tool.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::DragServiceScope;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::ShowFixedRange;

namespace {

// A chart on a shown window, showing X 0 .. 100 and Y 0 .. 10, with drags recorded.
struct ToolDragFixture : ::testing::Test {
    void SetUp() override {
        window.resize(400, 300);
        chart = new TKwChart(&window);
        chart->setGeometry(0, 0, 400, 300);
        window.show();
        // The fixed range (X 0 .. 100, Y 0 .. 10) makes value-to-screen positions the same on
        // every run.
        ShowFixedRange(*chart);
    }
    void TearDown() override { FreeCurrentDragControl(); }
    // Each TDragControl child of the chart is one outline on screen.
    int Outlines() const { return int(chart->findChildren<TDragControl*>().size()); }
    // A move comes before the press, as with a real pointer, so the press happens at a point the
    // chart has already seen.
    void Press(QPointF p) {
        chart->MouseMove({}, float(p.x()), float(p.y()));
        chart->MouseDown(Qt::LeftButton, {}, float(p.x()), float(p.y()));
    }
    void Move(QPointF p) { chart->MouseMove({}, float(p.x()), float(p.y())); }

    // The drag service is installed before the window and chart exist and restored after them.
    // Destroying the window deletes the chart, its child.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    DragServiceScope drags;
    QWidget window;
    TKwChart* chart = nullptr;
};

} // namespace

TEST_F(ToolDragFixture, ABandDraggedOutRunsADragWithItsOutline) {
    auto* band = chart->AddTool<TKwBandTool>();
    band->XLeft = 20;
    band->XRight = 60;
    chart->Draw();
    chart->Events.OnToolDragOut = [](ChartCore*, TKwTool*, float, float, bool&) {};
    QRect during;
    int outlinesDuring = 0;
    // This runs while StartDrag is active, so the outline it sees is the one belonging to this
    // drag.
    drags.service->whileDragging = [&] {
        outlinesDuring = Outlines();
        if (CurrentDragControl() != nullptr)
            during = CurrentDragControl()->geometry();
    };
    // The press lands midway between the band's edges, in the middle of the panel.
    const float mid = (chart->Map().XValueToScreen(20) + chart->Map().XValueToScreen(60)) / 2;
    const float y = float(chart->PanelRect().center().y());
    Press(QPointF(mid, y));
    Move(QPointF(mid, -10));
    ASSERT_EQ(drags.service->drags, 1);
    EXPECT_EQ(drags.service->lastSource, chart);
    EXPECT_EQ(drags.service->lastData.Tool, band);
    EXPECT_EQ(outlinesDuring, 1);
    const QRectF panel = chart->PanelRect();
    // The outline covers the band's screen span, with the x values truncated to int. Its top meets
    // the panel's top within half a pixel of rounding.
    EXPECT_EQ(during.left(), int(chart->Map().XValueToScreen(20)));
    EXPECT_EQ(during.width(),
              int(chart->Map().XValueToScreen(60) - chart->Map().XValueToScreen(20)));
    EXPECT_NEAR(during.top(), panel.top(), 0.51);
    // Once StartDrag has returned, the outline is gone and the mouse is no longer captured.
    EXPECT_EQ(Outlines(), 0) << "the drag's end frees the outline";
    EXPECT_EQ(chart->Mouse.CaptureControl, nullptr);
    // Nothing was dropped, so the band keeps its position.
    EXPECT_FLOAT_EQ(band->XLeft, 20);
}

TEST_F(ToolDragFixture, APolygonDroppedOnItsOwnChartMovesAndReportsTheChange) {
    auto* t = chart->AddTool<TKwSelectTool>();
    t->AddVertices(std::vector<double>{20, 60, 40}, std::vector<double>{2, 2, 8});
    chart->Draw();
    std::vector<std::string> fired;
    chart->Events.OnSelectToolChange = [&](TKwCommon* c) {
        EXPECT_EQ(c, t);
        fired.push_back("change");
    };
    // The point (40, 4) lies inside the triangle (20, 2), (60, 2), (40, 8).
    const QPointF press(chart->Map().XValueToScreen(40), chart->Map().YValueToScreen(4));
    const QPointF before(t->Vertex(0)->CalcXPos(), t->Vertex(0)->CalcYPos());
    drags.service->whileDragging = [&] {
        const TDragData& data = drags.service->lastData;
        // The drop 30 pixels right and 20 up must move every vertex by that screen offset and fire
        // OnSelectToolChange once.
        EXPECT_EQ(chart->ChartDragOver(data, press + QPointF(30, -20)), Qt::MoveAction);
        chart->ChartDragDrop(data, press + QPointF(30, -20));
    };
    Press(press);
    // A move of 2 pixels is already enough to start the drag.
    Move(press + QPointF(2, 0));
    ASSERT_EQ(drags.service->drags, 1);
    EXPECT_EQ(drags.service->lastData.Tool, t);
    EXPECT_EQ(QPointF(t->Vertex(0)->CalcXPos(), t->Vertex(0)->CalcYPos()),
              before + QPointF(30, -20));
    EXPECT_EQ(fired, std::vector<std::string>({"change"}));
    EXPECT_EQ(chart->Mouse.CaptureControl, nullptr);
    EXPECT_FALSE(t->Moving);
    EXPECT_EQ(Outlines(), 0);
}

// An outline left over from an earlier drag must be replaced, so that only one outline exists
// while each new drag runs.
TEST_F(ToolDragFixture, OneOutlineAtATime) {
    auto* t = chart->AddTool<TKwSelectTool>();
    t->AddVertices(std::vector<double>{20, 60, 40}, std::vector<double>{2, 2, 8});
    chart->Draw();
    // An outline whose drag never reported its end.
    SetCurrentDragControl(new TDragControl(chart, QPolygonF(), QRectF(0, 0, 10, 10), 0, 0));
    int outlinesDuring = 0;
    drags.service->whileDragging = [&] { outlinesDuring = Outlines(); };
    const QPointF press(chart->Map().XValueToScreen(40), chart->Map().YValueToScreen(4));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Press(press);
        Move(press + QPointF(2, 0));
        Move(press + QPointF(4, 0));
        EXPECT_EQ(outlinesDuring, 1);
        // The release ends this press, so the next iteration starts a fresh one.
        chart->MouseUp(Qt::LeftButton, {}, float(press.x() + 4), float(press.y()));
    }
    EXPECT_EQ(drags.service->drags, 3) << "one drag per press";
}
