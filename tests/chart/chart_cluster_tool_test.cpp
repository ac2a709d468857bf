/*
 * Tests the cluster tool, whose vertices are placed from values, drawn as square marks into the
 * tool bitmap, hit-tested in screen coordinates and linked to each other through sibling records
 * that carry X and Y locks. Placed vertices read back only to within one pixel's worth of value.
 * The movement tests check that MoveBy follows links, passes only the locked axis, reaches each
 * vertex of a cycle once and combines the axes reached along different paths. Other tests cover
 * one-sided unlinking, tool deletion, empty vertex slots, bounds widened by the vertex size,
 * copying and the error-log path of a vertex without an owner.
 */
#include "chart/chart_cluster_tool.h"
#include "chart/chart_core.h"
#include "chart_test_support.h"
#include "common/error_log.h"
#include "support/recording_ui_scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::ShowFixedRange;

namespace {

// A drawn 400 x 300 chart showing X 0 .. 100 and Y 0 .. 10 with one empty cluster tool.
struct ClusterFixture : ::testing::Test {
    void SetUp() override {
        ShowFixedRange(chart);
        tool = chart.AddTool<TKwClusterTool>();
    }
    // Screen position of a vertex.
    QPointF At(const TKwVertex* v) const { return QPointF(v->CalcXPos(), v->CalcYPos()); }
    // Vertices at the given values.
    std::vector<TKwVertex*> Place(const std::vector<QPointF>& values) {
        // Appends vertices given as values and returns pointers to just the new ones, by indexing
        // from the count taken before the call.
        QPolygonF p;
        for (const QPointF& q : values)
            p.append(q);
        const int first = tool->Count();
        tool->AddVertices(p);
        std::vector<TKwVertex*> result;
        for (int i = first; i < tool->Count(); ++i)
            result.push_back(tool->Vertex(i));
        return result;
    }

    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
    ChartCore chart;
    TKwClusterTool* tool = nullptr;
};

} // namespace

// Swop on a record created with locks (true, false) exchanges them, leaving X unlocked and Y
// locked.
TEST(ClusterTool, NewToolHasBothAxesACrossAndVertexSizeTen) {
    ChartCore chart;
    auto* t = chart.AddTool<TKwClusterTool>();
    EXPECT_TRUE(t->HasX);
    EXPECT_TRUE(t->HasY);
    EXPECT_EQ(t->Shape(), TKwShapeType::stCross);
    EXPECT_EQ(t->VertexSize(), 10);
    EXPECT_EQ(t->Count(), 0);
    TSibling s = TSibling::Create(true, false);
    s.Swop();
    EXPECT_FALSE(s.XLock);
    EXPECT_TRUE(s.YLock);
}

TEST_F(ClusterFixture, AddVerticesFromValuesLandOnThoseValues) {
    tool->AddVertices(std::vector<double>{10, 50.5, 90}, std::vector<double>{1, 5.25, 9});
    ASSERT_EQ(tool->Count(), 3);
    // px and py are the value width of one pixel: the visible span divided by the bitmap size
    // minus one.
    const double px = 100.0 / (chart.SerBitmap.width() - 1); // value of one pixel
    const double py = 10.0 / (chart.SerBitmap.height() - 1);
    EXPECT_NEAR(tool->Vertex(1)->x, 50.5, px);
    EXPECT_NEAR(tool->Vertex(1)->y, 5.25, py);
    EXPECT_NEAR(tool->Vertex(2)->x, 90, px);
    // Adding from arrays leaves the tool finished, not under construction. Each vertex takes the
    // tool's colour, owner and size unless a colour list is passed, as in the call below.
    EXPECT_FALSE(tool->UnderConstruction);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool->Vertex(i)->Color, tool->Color());
        EXPECT_EQ(tool->Vertex(i)->Owner, tool);
        EXPECT_EQ(tool->Vertex(i)->Size, 10);
    }
    tool->AddVertices(std::vector<float>{20}, std::vector<float>{2}, {0xFF00FF00u});
    EXPECT_EQ(tool->Vertex(3)->Color, 0xFF00FF00u);
}

// Copy-constructing through AddTool keeps the vertex polygon, the anObject pointer (compared by
// address) and the caption.
TEST_F(ClusterFixture, CopyConstructorCopiesPolygonObjectAndCaption) {
    Place({{10, 1}, {40, 8}, {70, 2}});
    int owner = 0;
    tool->anObject = &owner;
    tool->Caption = QStringLiteral("CD4+");
    auto* copy = chart.AddTool<TKwClusterTool>(*tool);
    EXPECT_EQ(copy->AsPolygon(), tool->AsPolygon());
    EXPECT_EQ(copy->anObject, &owner);
    EXPECT_EQ(copy->Caption, QStringLiteral("CD4+"));
}

// The bounds reach 10 pixels, the vertex size, past the outer vertices, converted to value with
// XAddPointSize. A size of -10 widens the low side.
TEST_F(ClusterFixture, BoundsWidenByTheVertexSizeInPixels) {
    Place({{2, 3}, {5, 7}});
    EXPECT_FLOAT_EQ(tool->MinXVal(), float(chart.Map().XAddPointSize(tool->Vertex(0)->x, -10)));
    EXPECT_FLOAT_EQ(tool->MaxXVal(), float(chart.Map().XAddPointSize(tool->Vertex(1)->x, 10)));
    EXPECT_LT(tool->MinXVal(), 2);
    EXPECT_LT(tool->MinYVal(), 3);
    EXPECT_GT(tool->MaxYVal(), 7);
}

// A size-10 mark around the rounded position (a, b) covers a - 5 .. a + 4 on each axis, 10 pixels,
// so a + 5 and a - 6 fall outside. The hit test uses the unrounded screen position with the same
// half-open span: c - 5 is inside and c + 5 is outside.
TEST_F(ClusterFixture, VertexMarkIsASquareAroundItsRoundedPosition) {
    auto v = Place({{50, 5}})[0];
    v->Color = 0xFF0000FFu;
    chart.PaintTools();
    const int a = int(std::nearbyint(chart.Map().XValueToBitmap(v->x)));
    const int b = int(std::nearbyint(chart.Map().YValueToBitmap(v->y)));
    const QImage& tb = chart.ToolBitmap;
    EXPECT_EQ(Pixel(tb, a - 5, b - 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(tb, a + 4, b + 4), 0xFF0000FFu);
    EXPECT_NE(Pixel(tb, a + 5, b), 0xFF0000FFu);
    EXPECT_NE(Pixel(tb, a - 6, b), 0xFF0000FFu);
    // Hit test: left and top edges inside, right and bottom outside.
    const QPointF c = At(v);
    EXPECT_TRUE(v->MouseIn(c.x() - 5, c.y() - 5));
    EXPECT_TRUE(v->MouseIn(c.x() + 4.9, c.y() + 4.9));
    EXPECT_FALSE(v->MouseIn(c.x() + 5, c.y()));
    EXPECT_FALSE(v->MouseIn(c.x(), c.y() - 5.1));
}

// The master record locks X only and the slave record locks nothing. Moving v[0] by (10, 5) pixels
// moves v[0] fully and v[1] only along X. The 0.51 tolerance allows for rounding to pixels.
TEST_F(ClusterFixture, MasterLockedOnXOnlyPassesTheXPart) {
    auto v = Place({{20, 2}, {60, 6}});
    v[0]->Link(v[1], TSibling::Create(true, false), TSibling::Create(false, false));
    const QPointF a0 = At(v[0]), b0 = At(v[1]);
    v[0]->MoveBy(10.0, 5.0, true);
    EXPECT_NEAR(At(v[0]).x() - a0.x(), 10, 0.51);
    EXPECT_NEAR(At(v[0]).y() - a0.y(), 5, 0.51);
    EXPECT_NEAR(At(v[1]).x() - b0.x(), 10, 0.51);
    EXPECT_NEAR(At(v[1]).y() - b0.y(), 0, 0.51);
    // The slave record has no locks: moving the second leaves the first alone.
    const QPointF a1 = At(v[0]);
    v[1]->MoveBy(7.0, 7.0, true);
    EXPECT_EQ(At(v[0]), a1);
}

// The links form the cycle v0 → v1 → v2 → v0 on both axes. Moving v1 must shift each vertex by
// (20, -10) exactly once and never again through the loop.
TEST_F(ClusterFixture, ARingOfLinksMovesEachVertexOnce) {
    auto v = Place({{20, 2}, {50, 5}, {80, 8}});
    const TSibling both = TSibling::Create(true, true);
    v[0]->Link(v[1], both, both);
    v[1]->Link(v[2], both, both);
    v[2]->Link(v[0], both, both);
    std::vector<QPointF> before;
    for (auto* x : v)
        before.push_back(At(x));
    v[1]->MoveBy(20.0, -10.0, true);
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(At(v[i]).x() - before[i].x(), 20, 0.51);
        EXPECT_NEAR(At(v[i]).y() - before[i].y(), -10, 0.51);
    }
}

// a reaches d along X through b and along Y through c, so d gets both parts of (12, 8). b, linked
// on X only, keeps its Y, and c, linked on Y only, keeps its X.
TEST_F(ClusterFixture, AVertexReachedAlongXAndAlongYGetsBothParts) {
    auto v = Place({{10, 1}, {30, 3}, {50, 5}, {70, 7}});
    TKwVertex *a = v[0], *b = v[1], *c = v[2], *d = v[3];
    const TSibling none = TSibling::Create(false, false);
    a->Link(b, TSibling::Create(true, false), none);
    a->Link(c, TSibling::Create(false, true), none);
    b->Link(d, TSibling::Create(true, false), none);
    c->Link(d, TSibling::Create(false, true), none);
    const QPointF d0 = At(d), b0 = At(b), c0 = At(c);
    a->MoveBy(12.0, 8.0, true);
    EXPECT_NEAR(At(d).x() - d0.x(), 12, 0.51);
    EXPECT_NEAR(At(d).y() - d0.y(), 8, 0.51);
    EXPECT_NEAR(At(b).y() - b0.y(), 0, 0.51);
    EXPECT_NEAR(At(c).x() - c0.x(), 0, 0.51);
}

// v[0] and w in a second tool are linked both ways, then only w's side is removed. The tool-level
// link is likewise made and removed from one side before the second tool is deleted.
TEST_F(ClusterFixture, LinksNeverOutliveAVertexOrATool) {
    auto v = Place({{20, 2}, {60, 6}});
    auto* other = chart.AddTool<TKwClusterTool>();
    QPolygonF p{QPointF(40, 4)};
    other->AddVertices(p);
    TKwVertex* w = other->Vertex(0);
    const TSibling both = TSibling::Create(true, true);
    v[0]->Link(w, both, both);
    // One-sided: w no longer drags v[0], but v[0] still drags w.
    w->UnLink(v[0]);
    EXPECT_TRUE(w->Siblings().empty());
    ASSERT_EQ(v[0]->Siblings().size(), 1u);
    tool->Link(other);
    other->UnLink(tool);
    // Freeing the other tool must leave no reference behind (AddressSanitizer sees a stale one
    // on the move below).
    chart.DeleteTool(other);
    EXPECT_TRUE(v[0]->Siblings().empty());
    EXPECT_TRUE(tool->Siblings().empty());
    // MoveBy walks v[0]'s links and SetCount drops its second vertex, so both steps would reach
    // any reference into the deleted tool.
    v[0]->MoveBy(3.0, 3.0, true);
    tool->SetCount(1);
    EXPECT_EQ(tool->Count(), 1);
}

// SetCount grows the tool to three slots with empty (null) places, which are left out of the
// polygon and out of painting until SetVertex fills one.
TEST_F(ClusterFixture, EmptyPlacesAreSkippedUntilFilled) {
    Place({{20, 2}});
    tool->SetCount(3);
    EXPECT_EQ(tool->Vertex(1), nullptr);
    chart.PaintTools();
    EXPECT_EQ(tool->AsPolygon().size(), 1);
    auto v = std::make_unique<TKwVertex>(tool);
    // MoveTo takes screen coordinates, so the values 80 and 8 are mapped to screen first.
    v->MoveTo(chart.Map().XValueToScreen(80), chart.Map().YValueToScreen(8));
    tool->SetVertex(2, std::move(v));
    EXPECT_EQ(tool->AsPolygon().size(), 2);
    EXPECT_GT(tool->MaxXVal(), 80);
}

// Center and TopCenter are bitmap coordinates. The centre X is the bitmap position of the mean
// vertex X, and the top is the bitmap Y of MaxYVal, which includes the vertex-size margin.
TEST_F(ClusterFixture, CenterAndTopCenterInBitmapCoordinates) {
    Place({{20, 2}, {60, 6}});
    const QPointF c = tool->Center();
    EXPECT_FLOAT_EQ(float(c.x()),
                    chart.Map().XValueToBitmap((tool->Vertex(0)->x + tool->Vertex(1)->x) / 2));
    const QPointF t = tool->TopCenter();
    EXPECT_FLOAT_EQ(float(t.y()), chart.Map().YValueToBitmap(tool->MaxYVal()));
}

// A vertex without an owner misses every hit test and adds exactly one line, ending in the shown
// text, to the error log opened here. The recording UI scope must see no call at all.
TEST(ClusterToolNoChart, VertexWithoutOwnerSaysSoAndMisses) {
    // The hit test reports through the error log and never through a message box.
    lumora::support::RecordingUiScope ui;
    lumora::common::InitErrorLog();
    const int before = lumora::common::LogLines()->Count();
    TKwVertex v(nullptr);
    EXPECT_FALSE(v.MouseIn(0, 0));
    const QString log = lumora::common::LogLines()->GetText();
    ASSERT_EQ(lumora::common::LogLines()->Count(), before + 1);
    EXPECT_TRUE(log.endsWith(QStringLiteral("ERROR: EOB\r\n"))) << log.toStdString();
    EXPECT_TRUE(ui->Calls().empty());
    lumora::common::DoneErrorLog();
}
