// Tools removed by their own event handlers while the chart is still handling the mouse event
// that fired them (run under AddressSanitizer to see a use after free).
#include "chart/chart_core.h"
#include "chart/chart_cursor_tool.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::ShowFixedRange;

namespace {

// A horizontal cursor tool at X 40 on a fixed-range chart. Each test makes the tool remove itself,
// or be removed, from within one of its own mouse handlers.
struct RemovalFixture : ::testing::Test {
    void SetUp() override {
        ShowFixedRange(chart);
        cursor = chart.AddTool<TKwHorCursorTool>();
        cursor->XValue = 40;
        chart.Draw();
    }
    // Presses on the cursor's line in the middle of the panel. The assertion is the precondition
    // for every test: the cursor must hold the mouse capture.
    void Grab() {
        x = chart.Map().XValueToScreen(cursor->XValue);
        y = float(chart.PanelRect().center().y());
        chart.MouseMove({}, x, y);
        chart.MouseDown(Qt::LeftButton, {}, x, y);
        ASSERT_EQ(chart.Mouse.CaptureControl, cursor);
    }

    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    ChartCore chart;
    TKwHorCursorTool* cursor = nullptr;
    // The grab point, kept so that later moves can be made relative to it.
    float x = 0, y = 0;
};

} // namespace

TEST_F(RemovalFixture, ToolDeletedInItsOwnMoveHandlerIsNotUsedAfterwards) {
    int moves = 0;
    cursor->OnMove = [&](int64_t, int64_t, double, double) {
        ++moves;
        // Deleting the tool inside its own move handler takes it off the list at once and clears
        // the capture.
        chart.DeleteTool(cursor);
    };
    Grab();
    chart.MouseMove({}, x + 10, y);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(chart.Tools.Count(), 0);
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    int changes = 0;
    // This handler is set after the deletion, so any change event from the next moves would be
    // about a tool that is gone.
    chart.Events.OnCursorToolChange = [&](TKwCommon*) { ++changes; };
    chart.MouseMove({}, x + 20, y);
    chart.MouseUp(Qt::LeftButton, {}, x + 20, y);
    EXPECT_EQ(moves, 1) << "the deleted tool gets no further event";
    EXPECT_EQ(changes, 0);
}

TEST_F(RemovalFixture, ToolDeletedInItsReleaseHandlerFiresNoChartEventWithIt) {
    int changes = 0;
    chart.Events.OnCursorToolChange = [&](TKwCommon*) { ++changes; };
    // Three ways to remove the tool: the single tool, the whole list, and every tool of this type.
    const std::vector<std::function<void()>> removals = {
        [&] { chart.DeleteTool(cursor); },
        [&] { chart.Tools.Clear(); },
        [&] { chart.DeleteTools<TKwHorCursorTool>(); },
    };
    for (size_t i = 0; i < removals.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round starts from an empty list with one new cursor, since the previous round
        // removed its tool.
        chart.Tools.Clear();
        cursor = chart.AddTool<TKwHorCursorTool>();
        cursor->XValue = 40;
        chart.Draw();
        // Each handler holds its own copy of its round's removal.
        cursor->OnEndMove = [&, remove = removals[i]](int64_t, int64_t, double, double) {
            remove();
        };
        // If this fires after the removal, it must still get the tool that was grabbed.
        cursor->OnEndMoveEx = [&](TKwHorCursorTool* c) { EXPECT_EQ(c, cursor); };
        Grab();
        chart.MouseMove({}, x + 10, y);
        chart.MouseUp(Qt::LeftButton, {}, x + 10, y);
        EXPECT_EQ(chart.Tools.Count(), 0);
        EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
        // A further move after the removal must not reach the deleted tool.
        chart.MouseMove({}, x + 10, y);
    }
    EXPECT_EQ(changes, 0) << "no chart event about a tool that has left the chart";
}

TEST_F(RemovalFixture, ToolDeletedOutsideAMouseEventIsFreedAtOnce) {
    // Nothing is kept back when no mouse event runs: the list is empty and a new tool can take
    // the place at once.
    chart.DeleteTool(cursor);
    EXPECT_EQ(chart.Tools.Count(), 0);
    auto* next = chart.AddTool<TKwHorCursorTool>();
    next->XValue = 10;
    chart.Draw();
    // Only the new tool's position, 10, is listed.
    EXPECT_EQ(GetHorCursorPositions(chart.Tools), std::vector<float>({10}));
}
