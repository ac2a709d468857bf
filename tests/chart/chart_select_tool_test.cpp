/*
 * Tests the polygon select tool and its point-in-polygon test. CreateNew puts the chart into tool
 * creation with the new tool capturing the mouse. Each left click fixes the vertex that follows
 * the mouse and starts the next one. A click near the first vertex, or a right release, finishes
 * the polygon and fires end-capture before create. A finished polygon reacts to a click on its
 * body, vertex drags, body drags (recorded by DragRecordingChart), right drags that scale and turn
 * it about its centre, and caption drags. The rest cover painting, inside tests, linked cluster
 * tools, active-tool lookup and removal of a capturing tool.
 */
#include "chart/chart_band_tool.h"
#include "chart/chart_core.h"
#include "chart/chart_select_tool.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::DragRecordingChart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::ShowFixedRange;

// The cases pin down the boundary rule. Every vertex tested counts as inside, and so do points on
// left edges. Points on right edges count as outside, as do points on the notch floor, which is an
// upper edge of the filled base.
TEST(PointInPolygon, HandComputedCases) {
    const QPolygonF square{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    // A U: the notch between x = 1 and 2 reaches down to y = 1.
    const QPolygonF u{QPointF(0, 0), QPointF(3, 0), QPointF(3, 3), QPointF(2, 3),
                      QPointF(2, 1), QPointF(1, 1), QPointF(1, 3), QPointF(0, 3)};
    // Polygons are held by pointer so the table can share the two shapes.
    struct Case {
        const char* name;
        const QPolygonF* polygon;
        QPointF p;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"square centre", &square, {0.5, 0.5}, true},
        {"right of the square", &square, {1.5, 0.5}, false},
        {"square vertex", &square, {0, 0}, true},
        {"far vertex", &square, {1, 1}, true},
        {"square right side", &square, {1, 0.5}, false},
        {"square left side", &square, {0, 0.5}, true},
        {"in the notch", &u, {1.5, 2}, false},
        {"left arm", &u, {0.5, 2}, true},
        {"right arm", &u, {2.5, 2}, true},
        {"base under the notch", &u, {1.5, 0.5}, true},
        {"notch floor (an edge)", &u, {1.5, 1}, false},
        {"left side (an edge)", &u, {0, 1.5}, true},
        {"right side (an edge)", &u, {3, 1.5}, false},
        {"inner corner (a vertex)", &u, {2, 1}, true},
        {"arm tip (a vertex)", &u, {1, 3}, true},
        {"above the notch", &u, {1.5, 3.5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.p, *c.polygon), c.inside) << c.name;
    // An empty polygon contains nothing, not even the origin.
    EXPECT_FALSE(PointInPolygon(QPointF(0, 0), QPolygonF()));
}

namespace {

// A drawn 400 x 300 chart showing X 0 .. 100 and Y 0 .. 10.
struct SelectFixture : ::testing::Test {
    // Every test starts from the fixed 400 x 300 chart that shows X 0 .. 100 and Y 0 .. 10.
    void SetUp() override { ShowFixedRange(chart); }
    // On a whole pixel, where vertices land: the panel's edges may lie between pixels.
    QPointF Centre() const {
        const QPointF c = chart.PanelRect().center();
        return QPointF(std::round(c.x()), std::round(c.y()));
    }
    // The vertex's screen position, so it can be compared with click points.
    QPointF At(const TKwVertex* v) const { return QPointF(v->CalcXPos(), v->CalcYPos()); }
    // A finished polygon with vertices at whole-pixel offsets from the panel's centre.
    TKwSelectTool* Polygon(const std::vector<QPointF>& offsets) {
        // The vertices are given in screen coordinates. The chart is drawn so the tool's positions
        // are up to date for hit tests.
        auto* t = chart.AddTool<TKwSelectTool>();
        const QPointF c(std::round(Centre().x()), std::round(Centre().y()));
        for (const QPointF& o : offsets)
            t->AddVertex(c + o);
        chart.Draw();
        return t;
    }
    void Click(Qt::MouseButton button, QPointF p) {
        // A press and a release at the same point, with no modifiers.
        chart.MouseDown(button, {}, float(p.x()), float(p.y()));
        chart.MouseUp(button, {}, float(p.x()), float(p.y()));
    }
    void Move(QPointF p) { chart.MouseMove({}, float(p.x()), float(p.y())); }

    // Declared before the chart, so the measurer outlives it.
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    DragRecordingChart chart;
};

} // namespace

TEST_F(SelectFixture, ClosingOnTheFirstVertexDropsTheOneFollowingTheMouse) {
    std::vector<std::string> fired;
    chart.Events.OnEndCapture = [&](TKwCommon*) { fired.push_back("end"); };
    chart.Events.OnSelectToolCreate = [&](TKwCommon*) { fired.push_back("create"); };
    // Creation makes the tool sticky and hands it the mouse capture at once.
    auto* t = TKwSelectTool::CreateNew(&chart);
    EXPECT_TRUE(t->Sticky);
    EXPECT_TRUE(chart.Mouse.ToolCreation);
    EXPECT_EQ(chart.Mouse.CaptureControl, t);
    const QPointF c = Centre();
    const std::vector<QPointF> clicks = {c + QPointF(-60, -40), c + QPointF(60, -40),
                                         c + QPointF(60, 40), c + QPointF(0, 60),
                                         c + QPointF(-60, 40)};
    // The vertex of each click follows the mouse until the next click fixes it.
    for (const QPointF& p : clicks) {
        Move(p);
        Click(Qt::LeftButton, p);
    }
    // Trace: vertex i sits at click i + 1, and vertex 4 still follows the mouse, so there are five
    // vertices and no event has fired yet.
    ASSERT_EQ(t->Count(), 5);
    EXPECT_EQ(At(t->Vertex(0)), clicks[1]);
    EXPECT_EQ(At(t->Vertex(3)), clicks[4]);
    EXPECT_TRUE(fired.empty());
    // Coming within a pixel of the first vertex already marks end-capture as pending before the
    // click.
    Move(At(t->Vertex(0)) + QPointF(1, 1));
    EXPECT_TRUE(chart.Mouse.PendingToolEvents & kweEndCapture);
    Click(Qt::LeftButton, At(t->Vertex(0)) + QPointF(1, 1));
    // Closing drops the vertex that followed the mouse, leaving four. It also ends creation and
    // releases the capture.
    EXPECT_EQ(t->Count(), 4);
    EXPECT_FALSE(t->Sticky);
    EXPECT_FALSE(chart.Mouse.ToolCreation);
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    EXPECT_EQ(fired, std::vector<std::string>({"end", "create"}));
    EXPECT_EQ(chart.Mouse.PendingToolEvents, 0u);
}

TEST_F(SelectFixture, ARightReleaseFinishesAndKeepsTheVertexAtTheMouse) {
    int created = 0;
    chart.Events.OnSelectToolCreate = [&](TKwCommon*) { ++created; };
    auto* t = TKwSelectTool::CreateNew(&chart);
    const QPointF c = Centre();
    for (const QPointF& p : {c + QPointF(-50, 0), c + QPointF(0, -50), c + QPointF(50, 0)}) {
        Move(p);
        Click(Qt::LeftButton, p);
    }
    Move(c + QPointF(0, 50));
    // Unlike closing on the first vertex, a right release keeps the following vertex where the
    // mouse is. Three left clicks plus this release give three vertices, with vertex 2 at the
    // release point.
    Click(Qt::RightButton, c + QPointF(0, 50));
    ASSERT_EQ(t->Count(), 3);
    EXPECT_EQ(At(t->Vertex(2)), c + QPointF(0, 50));
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(t->Sticky);
}

TEST_F(SelectFixture, ANewDrawingRemovesTheUnfinishedOne) {
    int unfinished = 0;
    // anObject tags the unfinished tool so its removal can be checked by tag rather than by
    // address.
    TKwSelectTool::CreateNew(&chart)->anObject = &unfinished;
    Click(Qt::LeftButton, Centre());
    chart.MouseMove({}, float(Centre().x()), float(Centre().y()));
    auto* finished = Polygon({{-10, -10}, {10, -10}, {0, 10}});
    // Starting a new drawing removes only the unfinished tool. The finished polygon keeps index 0
    // and the new tool takes the capture.
    auto* second = TKwSelectTool::CreateNew(&chart);
    EXPECT_EQ(chart.Tools.IndexOfObject(&unfinished), -1);
    ASSERT_EQ(chart.Tools.Count(), 2);
    EXPECT_EQ(chart.Tools[0], finished);
    EXPECT_EQ(chart.Mouse.CaptureControl, second);
}

TEST_F(SelectFixture, ClickOnTheBodyAndDragOfAVertex) {
    auto* t = Polygon({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}});
    std::vector<std::string> fired;
    chart.Events.OnSelectToolClick = [&](TKwCommon* c, Qt::KeyboardModifiers, float, float) {
        EXPECT_EQ(c, t);
        fired.push_back("click");
    };
    chart.Events.OnSelectToolChange = [&](TKwCommon*) { fired.push_back("change"); };
    const QPointF inside = At(t->Vertex(0)) + QPointF(20, 20);
    // Hovering inside the body is enough to make this tool the active one.
    Move(inside);
    EXPECT_EQ(ActiveSelectTool(chart.MouseControls), t);
    EXPECT_TRUE(t->Active());
    Click(Qt::LeftButton, inside);
    EXPECT_EQ(fired, std::vector<std::string>({"click"}));
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    // A click on the body fires only the click event and takes no capture.
    EXPECT_FALSE(chart.Range.XAutoScale) << "a press on a polygon freezes the range";

    const QPointF v2 = At(t->Vertex(2));
    Move(v2);
    // A press on a vertex picks that vertex for moving. Only the release fires the change event.
    chart.MouseDown(Qt::LeftButton, {}, float(v2.x()), float(v2.y()));
    EXPECT_EQ(t->MovingVertex, 2);
    Move(v2 + QPointF(15, -5));
    chart.MouseUp(Qt::LeftButton, {}, float(v2.x() + 15), float(v2.y() - 5));
    EXPECT_EQ(At(t->Vertex(2)), v2 + QPointF(15, -5));
    EXPECT_EQ(fired, std::vector<std::string>({"click", "change"}));
    EXPECT_FALSE(t->Moving);
    // A vertex drag must not start a body drag.
    EXPECT_TRUE(chart.drags.empty());
}

TEST_F(SelectFixture, DraggingTheBodyStartsADragWithTheFittedOutline) {
    auto* t = Polygon({{-40, -30}, {40, -30}, {0, 30}});
    const QPointF inside = Centre() + QPointF(0, -10);
    Move(inside);
    // A press inside followed by a move starts a body drag; the tool itself is not moved.
    chart.MouseDown(Qt::LeftButton, {}, float(inside.x()), float(inside.y()));
    Move(inside + QPointF(5, 0));
    ASSERT_EQ(chart.drags.size(), 1u);
    const auto& d = chart.drags[0];
    EXPECT_EQ(d.tool, t);
    EXPECT_FALSE(t->Moving);
    QRectF bounds = chart.PanelRect();
    // The outline is given relative to the fitted rectangle, whose first point is (0, 0). The
    // rectangle is the polygon's bounding box, 80 x 60 for vertices from -40 .. 40 and -30 .. 30.
    EXPECT_EQ(d.outline, ContourToCircumscribedRectangle(chart, t->AsPolygon(), bounds));
    EXPECT_EQ(d.rect, bounds);
    EXPECT_EQ(d.outline[0], QPointF(0, 0));
    EXPECT_EQ(d.rect.size(), QSizeF(80, 60));
    // The grab point is where the mouse was when the drag started, not where it was pressed.
    EXPECT_EQ(d.grab, inside + QPointF(5, 0));
    Move(inside + QPointF(9, 0));
    EXPECT_EQ(chart.drags.size(), 1u) << "one drag per press";
}

TEST_F(SelectFixture, RightDragFromFiftyToAHundredPixelsDoublesThePolygon) {
    auto* t = Polygon({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});
    const QPointF c(std::round(Centre().x()), std::round(Centre().y()));
    Move(c);
    // A right press 50 pixels from the polygon's centre starts rotation about the mean of the
    // vertices.
    chart.MouseDown(Qt::RightButton, {}, float(c.x() + 50), float(c.y()));
    EXPECT_TRUE(t->Rotating);
    EXPECT_DOUBLE_EQ(t->CenterX, c.x());
    Move(c + QPointF(100, 0));
    chart.MouseUp(Qt::RightButton, {}, float(c.x() + 100), float(c.y()));
    // The release is 100 pixels out along the same direction: a ratio of 100 / 50 = 2 with no
    // turn. Each offset of 20 therefore becomes 40.
    const std::vector<QPointF> expected = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(t->Vertex(i)), c + expected[size_t(i)]) << i;
    EXPECT_FALSE(t->Rotating);
}

TEST_F(SelectFixture, QuarterTurnAboutAVertexAtTheCentre) {
    // A concave pinwheel whose vertex 0 is the mean of all five.
    auto* t = Polygon({{0, 0}, {40, 20}, {-20, 40}, {-40, -20}, {20, -40}});
    const QPointF c(std::round(Centre().x()), std::round(Centre().y()));
    // Called directly, without mouse events. Both points are 50 pixels from the centre, so there
    // is no scaling. With y pointing down, (40, 20) turns to (-20, 40), so each vertex lands where
    // the next one was.
    t->StartRotation(float(c.x() + 50), float(c.y()));
    t->Rotate(float(c.x()), float(c.y() + 50)); // a quarter turn: (x, y) -> (-y, x)
    const std::vector<QPointF> expected = {{0, 0}, {-20, 40}, {-40, -20}, {20, -40}, {40, 20}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(At(t->Vertex(i)), c + expected[size_t(i)]) << i;
}

TEST_F(SelectFixture, CaptionStaysInsideTheToolBitmapAndHitTests) {
    auto* t = chart.AddTool<TKwSelectTool>();
    // These vertices lie at X 95 .. 99, near the right edge, so an unclamped caption would run out
    // of the panel.
    t->AddVertices(std::vector<double>{95, 99, 97}, std::vector<double>{5, 5, 8});
    t->Caption = QStringLiteral("A long caption");
    t->ShowStat = true;
    t->Stat = QStringLiteral("12.5 %");
    chart.Draw();
    const QRectF panel = chart.PanelRect();
    ASSERT_FALSE(t->CaptionRect.isEmpty());
    EXPECT_LE(t->CaptionRect.right(), panel.right() + 0.01);
    EXPECT_GE(t->CaptionRect.top(), panel.top());
    EXPECT_DOUBLE_EQ(t->CaptionRect.height(), 15 + 15) << "caption and statistics lines";
    const QPointF inCaption = t->CaptionRect.center();
    // The caption counts for mouse hits but not as part of the polygon.
    EXPECT_FALSE(t->IsXYIn(float(inCaption.x()), float(inCaption.y())));
    EXPECT_TRUE(t->MouseIn(float(inCaption.x()), float(inCaption.y())));
    // Dragging the caption shifts it.
    Move(inCaption);
    chart.MouseDown(Qt::LeftButton, {}, float(inCaption.x()), float(inCaption.y()));
    EXPECT_TRUE(t->MovingCaption);
    Move(inCaption + QPointF(-30, 20));
    chart.MouseUp(Qt::LeftButton, {}, float(inCaption.x() - 30), float(inCaption.y() + 20));
    // The caption's shift follows the drag, (-30, 20).
    EXPECT_NEAR(t->CaptionShift.x(), -30, 1e-4);
    EXPECT_NEAR(t->CaptionShift.y(), 20, 1e-4);
}

TEST_F(SelectFixture, OutlineIsAThinToolColourLineOnAThickComplement) {
    auto* t = Polygon({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}});
    t->SetColor(0xFF0000FFu);
    // Tools paint into ToolBitmap, whose origin is the panel corner, so screen points are shifted
    // by it.
    chart.PaintTools();
    const QPoint corner = chart.PanelCorner();
    const QPointF top = At(t->Vertex(0)) + QPointF(40, 0) - QPointF(corner);
    const QImage& tb = chart.ToolBitmap;
    // The middle of the top edge carries the tool colour. The pixel below it carries the colour's
    // RGB complement, 0xFFFF00 for blue. Three pixels down lies beyond the complement.
    EXPECT_EQ(Pixel(tb, int(top.x()), int(top.y())), 0xFF0000FFu);
    EXPECT_EQ(Pixel(tb, int(top.x()), int(top.y()) + 1), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(tb, int(top.x()), int(top.y()) + 3), 0xFFFFFFFFu);
    EXPECT_EQ(t->Vertex(0)->Color, 0xFF0000FFu) << "vertices take the tool colour";
}

TEST_F(SelectFixture, InsideTestsInValuesAndControlCoordinates) {
    // A tool without vertices contains no point.
    auto* empty = chart.AddTool<TKwSelectTool>();
    EXPECT_FALSE(empty->IsValueIn(50, 5));
    EXPECT_FALSE(empty->IsXYIn(200, 150));
    auto* t = chart.AddTool<TKwSelectTool>();
    t->AddVertices(std::vector<double>{20, 80, 80, 20}, std::vector<double>{2, 2, 8, 8});
    EXPECT_TRUE(t->IsValueIn(50, 5));
    EXPECT_FALSE(t->IsValueIn(90, 5));
    // IsXYIn takes screen coordinates, so value points are mapped through the chart first.
    EXPECT_TRUE(t->IsXYIn(chart.Map().XValueToScreen(50), chart.Map().YValueToScreen(5)));
    EXPECT_FALSE(t->IsXYIn(chart.Map().XValueToScreen(10), chart.Map().YValueToScreen(5)));
    // Growing the count adds empty places, and the inside test ignores them.
    t->SetCount(6); // empty places are skipped
    EXPECT_TRUE(t->IsValueIn(50, 5));
    EXPECT_FALSE(t->IsValueIn(90, 5));
}

TEST_F(SelectFixture, MovingAsAWholeMovesLinkedClusterTools) {
    auto* t = Polygon({{-20, -20}, {20, -20}, {0, 20}});
    auto* other = chart.AddTool<TKwClusterTool>();
    other->AddVertex(QPointF(100, 100));
    t->Link(other);
    const QPointF before = At(other->Vertex(0)), mine = At(t->Vertex(0));
    // MoveBy moves the linked cluster tool by the same pixels and flags its vertex as moved on
    // both axes.
    t->MoveBy(10, -4);
    EXPECT_EQ(At(other->Vertex(0)), before + QPointF(10, -4));
    EXPECT_EQ(At(t->Vertex(0)), mine + QPointF(10, -4));
    EXPECT_TRUE(other->Vertex(0)->xmoved);
    EXPECT_TRUE(other->Vertex(0)->ymoved);
}

TEST_F(SelectFixture, ActiveSelectToolIsNullOverAnotherTool) {
    auto* band = chart.AddTool<TKwBandTool>();
    band->XLeft = 10;
    band->XRight = 30;
    chart.Draw();
    EXPECT_EQ(ActiveSelectTool(chart.MouseControls), nullptr);
    // Over the band the mouse list holds exactly one control, the band, so no select tool is
    // active.
    Move(QPointF(chart.Map().XValueToScreen(20), Centre().y()));
    EXPECT_EQ(chart.MouseControls.Count(), 1);
    EXPECT_EQ(ActiveSelectTool(chart.MouseControls), nullptr);
}

TEST_F(SelectFixture, EveryRemovalPathForgetsTheCapturedPolygon) {
    int owner = 0;
    // Each path removes the capturing tool in a different way: directly, by type, by tag, by a new
    // creation, or by clearing the list.
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"DeleteTool", [&] { chart.DeleteTool(chart.Tools[0]); }},
        {"DeleteTools", [&] { chart.DeleteTools<TKwClusterTool>(); }},
        {"DeleteToolByObject", [&] { chart.Tools.DeleteByObject(&owner); }},
        {"CreateNew", [&] { TKwSelectTool::CreateNew(&chart)->Sticky = false; }},
        {"Tools.Clear", [&] { chart.Tools.Clear(); }},
    };
    for (const auto& [name, removeIt] : paths) {
        SCOPED_TRACE(name);
        // Each round starts from an empty tool list with a tagged tool that has taken the capture
        // after one click.
        chart.Tools.Clear();
        auto* t = TKwSelectTool::CreateNew(&chart);
        t->anObject = &owner;
        Click(Qt::LeftButton, Centre());
        ASSERT_EQ(chart.Mouse.CaptureControl, t);
        removeIt();
        // (A new tool may reuse the freed one's address: it is told apart by its object.)
        EXPECT_TRUE(chart.Mouse.CaptureControl == nullptr ||
                    chart.Mouse.CaptureControl->anObject != &owner);
        EXPECT_EQ(chart.Tools.IndexOfObject(&owner), -1);
        // The capture is reset, then the mouse is used again after the removal.
        chart.Mouse.CaptureControl = nullptr;
        Move(Centre() + QPointF(3, 3));
        Click(Qt::LeftButton, Centre() + QPointF(3, 3));
    }
}
