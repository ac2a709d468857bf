/*
 * Checks the band tool, a span from XLeft to XRight drawn over the panel with a coloured strip
 * along its top. The tool is driven through the chart's mouse handling the way a widget would
 * drive it. BandFixture draws a chart with one band and replays hover, press, moves and release
 * through ChartCore, so hit tests, capture, events and the drag-out path all go through the chart
 * and not the tool alone. Other tests check the defaults, the painted pixels, NormalizeBandTools
 * and the list helpers, and that every way of removing a tool drops the chart's hold on a band
 * being dragged.
 */
#include "chart/chart_band_tool.h"
#include "chart/chart_core.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::DragRecordingChart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::ShowFixedRange;

namespace {

// A band 20 .. 60 on a drawn 400 x 300 chart showing X 0 .. 100.
struct BandFixture : ::testing::Test {
    // The band's positions are set before ShowFixedRange, so the first drawing already shows the
    // band at 20 .. 60.
    void SetUp() override {
        band = chart.AddTool<TKwBandTool>();
        band->XLeft = 20;
        band->XRight = 60;
        ShowFixedRange(chart);
    }
    // Mouse positions are worked out from values through the chart's own mapping, so the tests do
    // not rely on the exact scale.
    float Sx(double x) const { return chart.Map().XValueToScreen(x); }
    float Top() const { return float(chart.PanelRect().top()); }
    float MidY() const { return float(chart.PanelRect().center().y()); }
    // Hover, press, moves and release through the chart, as the widget would.
    void Drag(Qt::MouseButton button, QPointF from, const std::vector<QPointF>& moves) {
        // The hover move comes first, as a widget sends one before the press.
        chart.MouseMove({}, float(from.x()), float(from.y()));
        chart.MouseDown(button, {}, float(from.x()), float(from.y()));
        for (const QPointF& p : moves)
            chart.MouseMove({}, float(p.x()), float(p.y()));
        // With no moves, the release happens at the press point.
        const QPointF end = moves.empty() ? from : moves.back();
        chart.MouseUp(button, {}, float(end.x()), float(end.y()));
    }

    // Members are built in the order they are declared and destroyed in reverse. The measurer is
    // therefore installed before the chart exists and stays installed until the chart is gone.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    DragRecordingChart chart;
    TKwBandTool* band = nullptr;
};

} // namespace

TEST(BandTool, NewBandSpansAQuarterToThreeQuartersWithARedTopStrip) {
    ChartCore chart;
    auto* b = chart.AddTool<TKwBandTool>();
    // A new band spans 0.25 .. 0.75, has a red top strip and black edges, and has five cursors.
    EXPECT_FLOAT_EQ(b->XLeft, 0.25f);
    EXPECT_FLOAT_EQ(b->XRight, 0.75f);
    EXPECT_EQ(b->TopColor(), 0xFFFF0000u);
    EXPECT_EQ(b->Color(), 0xFF000000u);
    EXPECT_TRUE(b->HasX);
    EXPECT_FALSE(b->HasY);
    EXPECT_TRUE(b->AutoScale);
    ASSERT_EQ(b->Cursors.size(), 5u);
    EXPECT_FLOAT_EQ(b->MinXVal(), 0.25f);
    EXPECT_FLOAT_EQ(b->MaxXVal(), 0.75f);
}

TEST_F(BandFixture, HitTestNamesThePartUnderTheMouse) {
    struct Case {
        const char* name;
        float x, dy; // dy below the panel top
        bool hit;
        int part;
    };
    // The edge zone reaches 5 pixels outside the edge and less than 5 pixels inside it. At 5
    // pixels inside, the body takes over, and 5.5 pixels outside misses the band. The strip is hit
    // up to 11 pixels below the panel top; at 11.5 the point is in the body.
    const float xl = Sx(20), xr = Sx(60);
    const std::vector<Case> cases = {
        {"left edge", xl - 5, 100, true, TKwBandTool::kLeftEdge},
        {"inner side of the left edge", xl + 4, 100, true, TKwBandTool::kLeftEdge},
        {"body wins from 5 pixels inside", xl + 5, 100, true, TKwBandTool::kBody},
        {"right edge", xr - 5, 100, true, TKwBandTool::kRightEdge},
        {"body", (xl + xr) / 2, 100, true, TKwBandTool::kBody},
        {"top strip", (xl + xr) / 2, 11, true, TKwBandTool::kTopStrip},
        {"below the strip", (xl + xr) / 2, 11.5f, true, TKwBandTool::kBody},
        {"outside", xr + 5.5f, 100, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CursorInd is reset before each case, so a value left over from the previous case cannot
        // satisfy the check.
        band->CursorInd = -1;
        EXPECT_EQ(band->MouseIn(c.x, Top() + c.dy), c.hit);
        if (c.hit) {
            EXPECT_EQ(band->CursorInd, c.part);
        }
    }
    // Points above the panel top, or more than the tool bitmap's height below it, miss the band.
    EXPECT_FALSE(band->MouseIn(xl, Top() - 1)) << "above the panel";
    EXPECT_FALSE(band->MouseIn(xl, Top() + float(chart.ToolBitmap.height()) + 1));
}

TEST_F(BandFixture, ANarrowBandsRightEdgeWinsOverItsLeftEdge) {
    band->XLeft = 20;
    // The band is 8 pixels wide, so the point 4 pixels in lies inside both edge zones, and the
    // right edge must win.
    band->XRight = float(chart.Map().XScreenToValue(Sx(20) + 8));
    const float between = Sx(20) + 4;
    ASSERT_TRUE(band->MouseIn(between, MidY()));
    EXPECT_EQ(band->CursorInd, TKwBandTool::kRightEdge);
}

TEST_F(BandFixture, DraggingAnEdgeOrTheBodyMovesByThePixelDistance) {
    // pixel is the value width of 10 screen pixels, used as the expected shift.
    const double pixel = chart.Map().XScreenToValue(Sx(20) + 10) - 20; // value of 10 pixels
    // Dragging the left edge 10 pixels right moves only XLeft. Dragging the body 10 pixels left
    // then moves both edges back by that width.
    Drag(Qt::LeftButton, QPointF(Sx(20), MidY()), {QPointF(Sx(20) + 10, MidY())});
    EXPECT_NEAR(band->XLeft, 20 + pixel, 1e-4);
    EXPECT_FLOAT_EQ(band->XRight, 60);
    const float body = (Sx(band->XLeft) + Sx(60)) / 2;
    Drag(Qt::LeftButton, QPointF(body, MidY()), {QPointF(body - 10, MidY())});
    // Each edge moves from its own whole pixel: within a pixel of the exact value.
    EXPECT_NEAR(band->XLeft, 20, pixel / 10);
    EXPECT_NEAR(band->XRight, 60 - pixel, pixel / 10);
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
}

TEST_F(BandFixture, LeftEdgeDraggedPastTheRightEdgeSwapsAtTheNextPaint) {
    const float xl = Sx(20);
    // Dragging the left edge to 80 puts it past the right edge at 60. The order is put right only
    // by PaintTools, so the new left is 60 and the new right is about 80, within pixel rounding.
    Drag(Qt::LeftButton, QPointF(xl, MidY()), {QPointF(Sx(80), MidY())});
    chart.PaintTools();
    EXPECT_LT(band->XLeft, band->XRight);
    EXPECT_FLOAT_EQ(band->MinXVal(), 60);
    EXPECT_NEAR(band->MaxXVal(), 80, 0.2);
}

TEST_F(BandFixture, ReleaseEventsDependOnButtonAndStrip) {
    std::vector<std::string> fired;
    chart.Events.OnBandToolChange = [&](TKwCommon* c) {
        EXPECT_EQ(c, band);
        fired.push_back("change");
    };
    chart.Events.OnBandToolClick = [&](TKwCommon* c) {
        EXPECT_EQ(c, band);
        fired.push_back("click");
    };
    int ended = 0;
    band->OnEndMoveEx = [&](TKwBandTool* b) {
        EXPECT_EQ(b, band);
        ++ended;
    };
    // Top() + 5 lies inside the 11 pixel strip. A right click on the strip gives click, a right
    // click in the body gives change, and a left click on the strip also gives change. Each
    // release calls OnEndMoveEx, and no tool events are left pending.
    const float mid = (Sx(20) + Sx(60)) / 2;
    Drag(Qt::RightButton, QPointF(mid, Top() + 5), {});
    Drag(Qt::RightButton, QPointF(mid, MidY()), {});
    Drag(Qt::LeftButton, QPointF(mid, Top() + 5), {});
    EXPECT_EQ(fired, std::vector<std::string>({"click", "change", "change"}));
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(chart.Mouse.PendingToolEvents, 0u);
}

TEST_F(BandFixture, WithoutADragOutHandlerTheBodyKeepsMovingBeyondTheChart) {
    const float mid = (Sx(20) + Sx(60)) / 2;
    // With no OnToolDragOut set, leaving the chart upward or sideways starts no drag, and the body
    // keeps following the mouse.
    Drag(Qt::LeftButton, QPointF(mid, MidY()), {QPointF(mid, -40)});
    EXPECT_TRUE(chart.drags.empty());
    Drag(Qt::LeftButton, QPointF(mid, MidY()), {QPointF(mid + 500, MidY())});
    EXPECT_TRUE(chart.drags.empty());
    EXPECT_GT(band->XLeft, 20);
}

TEST_F(BandFixture, BodyDraggedOutStartsADragAndPutsTheBandBack) {
    std::vector<TKwTool*> asked;
    chart.Events.OnToolDragOut = [&](ChartCore*, TKwTool* t, float, float, bool&) {
        asked.push_back(t);
    };
    const float mid = (Sx(20) + Sx(60)) / 2, y = MidY();
    chart.MouseMove({}, mid, y);
    chart.MouseDown(Qt::LeftButton, {}, mid, y);
    // While the mouse is inside the panel, the body just moves and no drag is recorded.
    chart.MouseMove({}, mid + 10, y); // still inside: moves
    EXPECT_TRUE(chart.drags.empty());
    chart.MouseMove({}, mid + 10, -5); // outside: the drag starts
    ASSERT_EQ(chart.drags.size(), 1u);
    EXPECT_EQ(asked.size(), 2u);
    // Once the drag starts, the band is back at 20 .. 60, the mouse is no longer down on it and
    // capture is released. The recorded drag carries the band's screen rect over the panel height,
    // the same rect as a polygon starting at the origin, and the press point as the grab point.
    EXPECT_FLOAT_EQ(band->XLeft, 20) << "the move in progress is undone";
    EXPECT_FLOAT_EQ(band->XRight, 60);
    EXPECT_FALSE(band->MouseIsDown);
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    const auto& d = chart.drags[0];
    EXPECT_EQ(d.tool, band);
    const QRectF panel = chart.PanelRect();
    EXPECT_EQ(d.rect, QRectF(QPointF(Sx(20), panel.top()), QPointF(Sx(60), panel.bottom())));
    EXPECT_EQ(d.outline,
              QPolygonF({QPointF(0, 0), QPointF(d.rect.width(), 0),
                         QPointF(d.rect.width(), d.rect.height()), QPointF(0, d.rect.height())}));
    EXPECT_EQ(d.grab, QPointF(mid, y));
}

TEST_F(BandFixture, PaintsEdgesStripAndCaption) {
    band->SetTopColor(0xFF0000FFu);
    // Bitmap coordinates, not screen ones, because the pixels are read from ToolBitmap.
    const int xl = int(chart.Map().XValueToBitmap(20)), xr = int(chart.Map().XValueToBitmap(60));
    const QImage& tb = chart.ToolBitmap;
    const int mid = tb.height() / 2;
    EXPECT_EQ(Pixel(tb, xl, mid), 0xFF000000u);
    EXPECT_EQ(Pixel(tb, xr, mid), 0xFF000000u);
    EXPECT_EQ(Pixel(tb, xl + 3, 5), 0xFF0000FFu) << "top strip";
    // Row 12 is white because the strip ends after 11 rows.
    EXPECT_EQ(Pixel(tb, xl + 3, 12), 0xFFFFFFFFu) << "the strip is 11 pixels high";
    band->Caption = QStringLiteral("FITC");
    chart.PaintTools();
    const int cx = (xl + xr) / 2;
    bool dark = false;
    // Some pixel within 14 pixels of the band's centre, in the strip rows, must be black from the
    // caption text.
    for (int x = cx - 14; x <= cx + 14; ++x)
        for (int y = 0; y < 11; ++y)
            dark = dark || Pixel(tb, x, y) == 0xFF000000u;
    EXPECT_TRUE(dark) << "caption in the complement of the white background";
}

TEST(BandTools, NormalizeMakesOverlappingBandsShareTheirJointSpan) {
    struct Case {
        std::vector<std::pair<float, float>> bands;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {{{0, 20}, {10, 30}}, {0, 15, 15, 30}},
        {{{0, 10}, {5, 35}}, {0, 8.75f, 8.75f, 35}},
        {{{10, 30}, {0, 20}}, {15, 30, 0, 15}}, // list order kept, sorted by XLeft inside
        {{{0, 10}, {20, 30}}, {0, 10, 20, 30}}, // apart: unchanged
    };
    for (const Case& c : cases) {
        ChartCore chart;
        for (const auto& [l, r] : c.bands) {
            auto* b = chart.AddTool<TKwBandTool>();
            b->XLeft = l;
            b->XRight = r;
        }
        NormalizeBandTools(chart.Tools);
        const std::vector<float> got = GetBandPositions(chart.Tools);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5) << i;
    }
}

TEST(BandTools, PositionsAndNamesInListOrder) {
    ChartCore chart;
    auto* a = chart.AddTool<TKwBandTool>();
    a->SetTitle(QStringLiteral("A"));
    a->XLeft = 5;
    a->XRight = 6;
    chart.AddTool<TKwHorCursorTool>();
    auto* b = chart.AddTool<TKwBandTool>();
    b->SetTitle(QStringLiteral("B"));
    // Each band adds its left and right in list order, and tools that are not bands add nothing.
    // Band B keeps the defaults 0.25 and 0.75.
    EXPECT_EQ(GetBandPositions(chart.Tools), std::vector<float>({5, 6, 0.25f, 0.75f}));
    EXPECT_EQ(GetBandNames(chart.Tools), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(BandFixture, EveryRemovalPathForgetsTheHeldBand) {
    int owner = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"DeleteTool", [&] { chart.DeleteTool(band); }},
        {"DeleteTools", [&] { chart.DeleteTools<TKwBandTool>(); }},
        {"DeleteToolByObject", [&] { chart.Tools.DeleteByObject(&owner); }},
        {"Tools.Clear", [&] { chart.Tools.Clear(); }},
    };
    for (const auto& [name, removeIt] : paths) {
        SCOPED_TRACE(name);
        // The list is cleared each round, so the bands from earlier rounds do not pile up.
        chart.Tools.Clear();
        band = chart.AddTool<TKwBandTool>();
        band->XLeft = 20;
        band->XRight = 60;
        // anObject links the band to owner, so that DeleteByObject has a way to remove it.
        band->anObject = &owner;
        chart.Draw();
        const float x = Sx(20), y = MidY();
        chart.MouseMove({}, x, y);
        chart.MouseDown(Qt::LeftButton, {}, x, y);
        // The band must hold the mouse capture before it is removed, or the path would test
        // nothing.
        ASSERT_EQ(chart.Mouse.CaptureControl, band);
        removeIt();
        EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
        EXPECT_EQ(chart.MouseControls.Count(), 0);
        // The move and release after removal must find no capture, so nothing reaches the deleted
        // band.
        chart.MouseMove({}, x + 3, y);
        chart.MouseUp(Qt::LeftButton, {}, x + 3, y);
    }
}
