/*
 * Tests the horizontal cursor tool on a chart core: its defaults, its share in auto-scaling, its
 * hit band, what it paints on the tool layer, a mouse drag with its callbacks, how the chart
 * forgets it on removal, and axis markers built from cursors. Most tests use CursorFixture, which
 * fixes the range at X 0 .. 100, tags the chart 7 and the tool 3 so callbacks can be matched, puts
 * the cursor at 40 and draws once so the value maps and bitmaps exist before any mouse call. Mouse
 * tests follow the chart's order: a hover move fills the hover list, a press captures the tool,
 * then moves and a release.
 */
#include "chart/chart_core.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::ShowFixedRange;

namespace {

// A drawn 400 x 300 chart showing X 0 .. 100 and Y 0 .. 10.
struct CursorFixture : ::testing::Test {
    // Draw comes last so the cursor's value of 40 is mapped with the fixed range and the tool
    // layer holds its picture before the tests read pixels or send mouse events.
    void SetUp() override {
        ShowFixedRange(chart);
        // The chart tag comes back as the first argument of OnMove and the tool tag as the second,
        // so distinct values show they are not swapped.
        chart.Events.Tag = 7;
        cursor = chart.AddTool<TKwHorCursorTool>();
        cursor->Tag = 3;
        cursor->XValue = 40;
        chart.Draw();
    }
    // Screen coordinates, as the mouse handlers take them; pixel checks on ToolBitmap use
    // XValueToBitmap instead.
    float LineX() const { return chart.Map().XValueToScreen(cursor->XValue); }
    // A row at the panel's middle lies on the line but well below the flags at the top.
    float MidY() const { return float(chart.PanelRect().center().y()); }

    // The measurer and its scope are declared before the chart, so they are built before it and
    // destroyed after it.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    ChartCore chart;
    TKwHorCursorTool* cursor = nullptr;
};

} // namespace

// A tool added to an undrawn chart, with no fixture, so these are the constructor's values.
TEST(CursorTool, NewToolIsABlackLineAtHalfWithTwoRedFlags) {
    ChartCore chart;
    auto* c = chart.AddTool<TKwHorCursorTool>();
    EXPECT_FLOAT_EQ(c->XValue, 0.5f);
    EXPECT_EQ(c->Color(), 0xFF000000u);
    EXPECT_EQ(c->LeftColor(), 0xFFFF0000u);
    EXPECT_EQ(c->RightColor(), 0xFFFF0000u);
    EXPECT_TRUE(c->DrawFlag);
    EXPECT_TRUE(c->HasX);
    EXPECT_FALSE(c->HasY);
    EXPECT_FALSE(c->Marker);
    EXPECT_FALSE(c->Sticky);
    EXPECT_TRUE(c->AutoScale);
    EXPECT_EQ(c->VertexSize(), 10);
    EXPECT_EQ(c->Cursors[0], TCursorKind(Qt::SplitHCursor));
    // The tool's X minimum reads back the default XValue of 0.5, and the Y maximum is 0 for this
    // X-only cursor.
    EXPECT_FLOAT_EQ(c->MinXVal(), 0.5f);
    EXPECT_FLOAT_EQ(c->MaxYVal(), 0.0f);
}

// The series alone spans X 400 .. 500; with auto-scale on, the cursor at 350 pulls the chart
// minimum down to 350 while the maximum stays at the series's 500.
TEST(CursorTool, AutoScaledRangeIncludesTheCursor) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{400, 500}, std::vector<float>{0, 1});
    chart.AddTool<TKwHorCursorTool>()->XValue = 350;
    EXPECT_FLOAT_EQ(chart.MinXVal(), 350);
    EXPECT_FLOAT_EQ(chart.MaxXVal(), 500);
}

// The band is inclusive: exactly 5 pixels from the line hits, 5.5 misses. Vertically a point at
// the tool bitmap's height still hits and one pixel lower misses.
TEST_F(CursorFixture, HitBandIsFivePixelsEitherSideAndInsideTheToolBitmap) {
    const float x = LineX();
    EXPECT_TRUE(cursor->MouseIn(x + 5, 10));
    EXPECT_TRUE(cursor->MouseIn(x - 5, 10));
    EXPECT_FALSE(cursor->MouseIn(x + 5.5f, 10));
    EXPECT_FALSE(cursor->MouseIn(x - 5.5f, 10));
    EXPECT_TRUE(cursor->MouseIn(x, float(chart.ToolBitmap.height())));
    EXPECT_FALSE(cursor->MouseIn(x, float(chart.ToolBitmap.height()) + 1));
}

TEST_F(CursorFixture, PaintsALineAndTwoFlagsOnTheToolLayer) {
    // Bitmap coordinates, because the pixels are read from ToolBitmap, whose column 0 is the
    // panel's left edge.
    const int x = int(chart.Map().XValueToBitmap(cursor->XValue));
    constexpr QRgb red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u, white = 0xFFFFFFFFu;
    auto at = [&](int px, int py) { return Pixel(chart.ToolBitmap, px, py); };
    EXPECT_EQ(at(x, chart.ToolBitmap.height() / 2), black) << "the line";
    EXPECT_EQ(at(x, 5), black) << "the line runs between the flags";
    // Flags from (x - 5, 0) to (x, 11) and from (x + 1, 0) to (x + 5, 11): columns x - 5 .. x - 1
    // and x + 1 .. x + 4, rows 0 .. 10.
    EXPECT_EQ(at(x - 5, 0), red) << "left flag";
    EXPECT_EQ(at(x - 1, 10), red);
    // One column left of the left flag's first column.
    EXPECT_EQ(at(x - 6, 5), white);
    EXPECT_EQ(at(x - 3, 11), white) << "flags are 11 pixels high";
    EXPECT_EQ(at(x + 1, 0), red) << "right flag";
    EXPECT_EQ(at(x + 4, 10), red);
    // One column right of the right flag's last column x + 4.
    EXPECT_EQ(at(x + 5, 5), white);
    // Each flag has its own colour.
    cursor->SetLeftColor(blue);
    // Repainting the tool layer alone is enough for the new colour to show in ToolBitmap.
    chart.PaintTools();
    EXPECT_EQ(at(x - 3, 5), blue);
    EXPECT_EQ(at(x + 3, 5), red);
    // Without flags only the line is left.
    cursor->DrawFlag = false;
    chart.PaintTools();
    EXPECT_EQ(at(x - 3, 5), white);
    EXPECT_EQ(at(x + 3, 5), white);
    EXPECT_EQ(at(x, 5), black);
}

// The press is 2 pixels right of the line and the move 10 pixels further, so the expected value is
// the line's screen position plus 10 mapped back: the line keeps the grab offset and moves by the
// mouse's travel, not to the mouse.
TEST_F(CursorFixture, DragReportsEveryMoveAndTheRelease) {
    std::vector<std::string> calls;
    // moveY starts at -1 so a reported 0 proves the callback wrote it.
    double moveX = 0, moveY = -1;
    int64_t chartTag = 0, toolTag = 0;
    cursor->OnMove = [&](int64_t ct, int64_t tt, double x, double y) {
        calls.push_back("move");
        chartTag = ct;
        toolTag = tt;
        moveX = x;
        moveY = y;
    };
    double endX = 0;
    cursor->OnEndMove = [&](int64_t, int64_t, double x, double) {
        calls.push_back("end");
        endX = x;
    };
    cursor->OnEndMoveEx = [&](TKwHorCursorTool* c) {
        EXPECT_EQ(c, cursor);
        calls.push_back("endEx");
    };
    chart.Events.OnCursorToolChange = [&](TKwCommon* c) {
        EXPECT_EQ(c, cursor);
        calls.push_back("change");
    };
    const float x0 = LineX(), y = MidY();
    const double expected = chart.Map().XScreenToValue(chart.Map().XValueToScreen(40) + 10);
    chart.MouseMove({}, x0 + 2, y); // hover picks the tool
    // The hover move must have put exactly this tool in the hover list before the press can
    // capture it.
    ASSERT_EQ(chart.MouseControls.Count(), 1);
    chart.MouseDown(Qt::LeftButton, {}, x0 + 2, y);
    EXPECT_EQ(chart.Mouse.CaptureControl, cursor);
    chart.MouseMove({}, x0 + 12, y);
    EXPECT_FLOAT_EQ(cursor->XValue, float(expected));
    // Only the move callback has fired while the button is still down.
    EXPECT_EQ(calls, std::vector<std::string>({"move"}));
    EXPECT_EQ(chartTag, 7);
    EXPECT_EQ(toolTag, 3);
    EXPECT_DOUBLE_EQ(moveY, 0);
    EXPECT_FLOAT_EQ(float(moveX), float(expected));
    chart.MouseUp(Qt::LeftButton, {}, x0 + 12, y);
    // The release reports the end with values, then with the tool itself, then the chart-wide
    // change event, in that order and without another move.
    EXPECT_EQ(calls, std::vector<std::string>({"move", "end", "endEx", "change"}));
    EXPECT_FLOAT_EQ(float(endX), float(expected));
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    // No tool event is left queued once the release is done.
    EXPECT_EQ(chart.Mouse.PendingToolEvents, 0u);
    EXPECT_FALSE(cursor->MouseIsDown);
    // The new position is on the screen picture.
    const int bx = int(chart.Map().XValueToBitmap(cursor->XValue)) + chart.PanelCorner().x();
    EXPECT_EQ(Pixel(chart.Buffer, bx, int(y)), 0xFF000000u);
}

// A right press with Shift over the tool goes to panning: the tool is not captured and the chart
// is dragging.
TEST_F(CursorFixture, ShiftPressOverTheToolPansInstead) {
    const float x0 = LineX(), y = MidY();
    chart.MouseMove({}, x0, y);
    chart.MouseDown(Qt::RightButton, Qt::ShiftModifier, x0, y);
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    EXPECT_TRUE(chart.Mouse.Dragging);
}

TEST(CursorToolList, ClearCallsBeforeClearFirstAndIndexOfObjectMissesIsMinusOne) {
    ChartCore chart;
    auto* c = chart.AddTool<TKwHorCursorTool>();
    int owner = 0, other = 0;
    // anObject ties the tool to an owner pointer; IndexOfObject finds tools by that pointer and
    // gives -1 for one no tool holds.
    c->anObject = &owner;
    EXPECT_EQ(chart.Tools.IndexOfObject(&owner), 0);
    EXPECT_EQ(chart.Tools.IndexOfObject(&other), -1);
    int seen = -1;
    // The chart's own handler is kept and called from the wrapper so the chart's clean-up on Clear
    // still runs.
    auto chartHandler = chart.Tools.OnBeforeClear;
    chart.Tools.OnBeforeClear = [&](TKwToolList* list) {
        seen = list->Count();
        chartHandler(list);
    };
    chart.Tools.Clear();
    EXPECT_EQ(seen, 1) << "the tools still exist when the handler runs";
    EXPECT_EQ(chart.Tools.Count(), 0);
}

// Every way a tool can leave the chart while it is hovered and holds the capture: afterwards
// no mouse event may reach it (run under AddressSanitizer to see a stale pointer).
TEST_F(CursorFixture, EveryRemovalPathForgetsTheHoveredAndCapturedTool) {
    // The owner pointer given to each new cursor, so DeleteByObject can find it.
    int owner = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"DeleteTool", [&] { chart.DeleteTool(cursor); }},
        {"DeleteTools", [&] { chart.DeleteTools<TKwHorCursorTool>(); }},
        {"DeleteToolByObject", [&] { chart.Tools.DeleteByObject(&owner); }},
        {"DeleteBlackMarked",
         [&] {
             cursor->BlackMarked = true;
             chart.DeleteBlackMarked();
         }},
        {"Tools.Delete", [&] { chart.Tools.Delete(0); }},
        {"Tools.Clear", [&] { chart.Tools.Clear(); }},
        {"SetChart(nullptr)", [&] { auto owned = cursor->SetChart(nullptr); }},
        {"SetMarkers",
         [&] {
             // With Marker set the cursor counts as one of the axis markers; two values against
             // one marker is a different count, so SetMarkers replaces it and this tool leaves the
             // chart.
             cursor->Marker = true;
             const std::vector<double> values{1, 2};
             chart.XAxes->SetMarkers(&values);
         }},
    };
    for (const auto& [name, removeIt] : paths) {
        SCOPED_TRACE(name);
        // Each round starts from an empty list and a fresh, drawn, hovered and captured cursor,
        // since the last path removed the previous one.
        chart.Tools.Clear();
        cursor = chart.AddTool<TKwHorCursorTool>();
        cursor->XValue = 40;
        cursor->anObject = &owner;
        chart.Draw();
        const float x0 = LineX(), y = MidY();
        chart.MouseMove({}, x0, y);
        chart.MouseDown(Qt::LeftButton, {}, x0, y);
        ASSERT_EQ(chart.Mouse.CaptureControl, cursor);
        removeIt();
        EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
        EXPECT_EQ(chart.MouseControls.IndexOf(cursor), -1);
        // After the removal the same move, release and move must reach no tool; a stale pointer
        // here would be freed memory.
        chart.MouseMove({}, x0 + 3, y);
        chart.MouseUp(Qt::LeftButton, {}, x0 + 3, y);
        chart.MouseMove({}, x0, y);
    }
}

TEST_F(CursorFixture, MarkersOfTheSameCountMoveAnotherCountReplaces) {
    const std::vector<double> two{10, 20};
    chart.XAxes->SetMarkers(&two);
    // The plain cursor plus two markers.
    ASSERT_EQ(chart.Tools.Count(), 3);
    auto* m = dynamic_cast<TKwHorCursorTool*>(chart.Tools[1]);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Marker);
    // Markers are green, flagless and left out of auto-scaling, unlike a plain cursor.
    EXPECT_FALSE(m->DrawFlag);
    EXPECT_FALSE(m->AutoScale);
    EXPECT_EQ(m->Color(), 0xFF008000u);
    EXPECT_FLOAT_EQ(m->XValue, 10);
    const std::vector<double> moved{30, 60};
    chart.XAxes->SetMarkers(&moved);
    ASSERT_EQ(chart.Tools.Count(), 3);
    // The same count of values moves the existing marker tools to the new positions.
    EXPECT_EQ(chart.Tools[1], m) << "moved, not replaced";
    EXPECT_FLOAT_EQ(m->XValue, 30);
    const std::vector<double> three{1, 2, 3};
    chart.XAxes->SetMarkers(&three);
    // A different count replaces the markers: the plain cursor plus three new ones.
    ASSERT_EQ(chart.Tools.Count(), 4);
    EXPECT_EQ(chart.Tools[0], cursor) << "the plain cursor stays";
    m = dynamic_cast<TKwHorCursorTool*>(chart.Tools[3]);
    m->XValue = 5;
    // GetMarkers reads the markers' current positions, so moving the third marker to 5 turns {1,
    // 2, 3} into {1, 2, 5}.
    EXPECT_EQ(*chart.XAxes->GetMarkers(), std::vector<double>({1, 2, 5}));
    // A null list removes every marker and leaves only the plain cursor at 40.
    chart.XAxes->SetMarkers(nullptr);
    EXPECT_EQ(chart.Tools.Count(), 1);
    EXPECT_EQ(GetHorCursorPositions(chart.Tools), std::vector<float>({40}));
}
