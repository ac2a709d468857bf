/*
 * Tests the chart element classes on a bare ChartCore with no window. The cases cover line-series
 * adders and the value range each keeps; per-point colours, tags, labels, objects and histograms;
 * the round trip through a data point array; moving series between charts; default tool dragging
 * and clearing; and label comparison and category labels. BoxTool gives TKwTool fixed bounds and
 * records each move and paint, so the base class's mouse handling can be checked by its effect.
 * Most checks pin behaviour at the edges: indexes past Count, unequal array lengths, infinities
 * and Clear.
 */
#include "chart/chart_core.h"
#include "chart/chart_element.h"
#include "chart/chart_series.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>
#include <limits>

using namespace lumora::chart;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A tool with fixed value bounds, standing in for the concrete tools.
class BoxTool : public TKwTool {
public:
    explicit BoxTool(ChartCore* chart) : TKwTool(chart) {}
    void Paint() override { ++paints; }
    // Each move adds its offsets, so movedX and movedY hold the net drag the base class asked for.
    void MoveBy(float dx, float dy) override {
        movedX += dx;
        movedY += dy;
    }
    float MinXVal() const override { return minX; }
    float MaxXVal() const override { return maxX; }
    float MinYVal() const override { return minY; }
    float MaxYVal() const override { return maxY; }
    // These are the bounds returned by the overrides; tests set them directly.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    float movedX = 0, movedY = 0;
    int paints = 0;
};

} // namespace

TEST(ChartElement, NewElementsTakeTheirDefaults) {
    ChartCore chart;
    // Dot size is set before the series is added, and the new series takes it as its PointSize.
    chart.SetDotSize(3);
    auto* series = chart.AddSeries<TKwLineSeries>();
    EXPECT_EQ(series->Chart(), &chart);
    EXPECT_EQ(chart.Series.Count(), 1);
    // New series start with colour 0xFFFF0000, no highlighted point, full opacity, thickness 1,
    // and both visibility and autoscale on.
    EXPECT_EQ(series->Color(), 0xFFFF0000u);
    EXPECT_EQ(series->Highlighted(), -1);
    EXPECT_EQ(series->Opacity(), 1.0f);
    EXPECT_EQ(series->Thickness, 1.0f);
    EXPECT_EQ(series->PointSize, 3);
    EXPECT_TRUE(series->Visible);
    EXPECT_TRUE(series->AutoScale);
    EXPECT_FALSE(series->IncludeXZero);
    auto* tool = chart.AddTool<BoxTool>();
    EXPECT_EQ(tool->Color(), 0xFF000000u);
    EXPECT_EQ(tool->VertexSize(), 10);
    EXPECT_EQ(chart.Tools.Count(), 1);
}

TEST(ChartElement, ArrayAdderReplacesWithTheShorterLength) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    for (int i = 0; i < 10; ++i)
        s->AddY(float(i));
    // With lengths 5 and 3 the shorter wins: all ten earlier points are replaced by three, and the
    // range is rebuilt from those three alone.
    s->AddXY(std::vector<float>{1, 2, 3, 4, 5}, std::vector<float>{7, 9, 8});
    EXPECT_EQ(s->Count(), 3);
    EXPECT_EQ(s->GetXValue(2), 3);
    EXPECT_EQ(s->GetYValue(1), 9);
    EXPECT_EQ(s->MinXVal, 1);
    EXPECT_EQ(s->MaxXVal, 3);
    EXPECT_EQ(s->MinYVal, 7);
    EXPECT_EQ(s->MaxYVal, 9);
    // Index 3, past the new Count, reads 0 even though ten points were stored before.
    EXPECT_EQ(s->GetYValue(3), 0) << "past Count";
    // Empty arrays leave the series with no points.
    s->AddXY(std::vector<float>{}, std::vector<float>{});
    EXPECT_EQ(s->Count(), 0);
}

TEST(ChartElement, AppendingAddersAndTheRangeTheyStart) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    // AddY uses the point's index as its X, so the first two X values are 0 and 1.
    s->AddY(2.5f);
    s->AddY(4);
    EXPECT_EQ(s->GetXValue(0), 0);
    EXPECT_EQ(s->GetYValue(0), 2.5f);
    EXPECT_EQ(s->GetXValue(1), 1);

    auto* z = chart.AddSeries<TKwLineSeries>();
    // IncludeYZero pulls the Y range to 0, so a single point at y 5 gives MinYVal 0.
    z->IncludeYZero = true;
    z->AddXY(3, 5);
    EXPECT_EQ(z->MinYVal, 0);
    EXPECT_EQ(z->MaxYVal, 5);
    EXPECT_EQ(z->MinXVal, 3);
    z->IncludeYZero = false;
    z->Clear();
    // With IncludeYZero off again, the point at y 5 sets both ends of the range to 5 only because
    // Clear dropped the earlier one.
    z->AddXY(3, 5);
    EXPECT_EQ(z->MinYVal, 5) << "Clear starts a new range";
    EXPECT_EQ(z->MaxYVal, 5);

    auto* inf = chart.AddSeries<TKwLineSeries>();
    // An infinite X is stored as 0, while Y keeps -infinity.
    inf->AddXY(kInf, -kInf);
    EXPECT_EQ(inf->GetXValue(0), 0);
    EXPECT_EQ(inf->GetYValue(0), -kInf);

    auto* labelled = chart.AddSeries<TKwLineSeries>();
    // Adding with a label still records the Y value; the label is fetched by the point's index.
    labelled->AddXY(QStringLiteral("FITC"), 3);
    EXPECT_EQ(labelled->GetXLabel(0), QStringLiteral("FITC"));
    EXPECT_EQ(labelled->XLabelCount(), 1);
    int object = 0;
    // The pointer is kept as given and comes back through GetObjects at index 1.
    labelled->AddXY(1, 1, &object);
    EXPECT_EQ(labelled->GetObjects(1), &object);
}

TEST(ChartElement, ManyPointsGrowInSteps) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    for (int i = 0; i < 1000; ++i)
        s->AddXY(float(i), float(i * i));
    EXPECT_EQ(s->Count(), 1000);
    // The backing array may be larger than Count, since it grows in steps; SetCount(1000) cuts it
    // to exactly Count.
    EXPECT_GE(s->XValues().size(), 1000u);
    // 999 squared is 998001, which a float holds exactly.
    EXPECT_EQ(s->GetYValue(999), 998001.0f);
    EXPECT_EQ(s->MaxYVal, 998001.0f);
    s->SetCount(1000);
    EXPECT_EQ(s->XValues().size(), 1000u) << "setting Count trims the arrays";
}

TEST(ChartElement, IntegerAndDoubleAdders) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    // A single integer array is taken as Y values, with X as the index: 4, 6 and 5 sit at X 0, 1
    // and 2.
    s->AddXY(std::vector<int32_t>{4, 6, 5});
    EXPECT_EQ(s->Count(), 3);
    EXPECT_EQ(s->GetXValue(2), 2);
    EXPECT_EQ(s->GetYValue(1), 6);
    // An X array of length 2 and a Y array of length 3 replace the series with 2 points.
    s->AddXY(std::vector<int32_t>{10, 20}, std::vector<int32_t>{1, 2, 3});
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(s->GetXValue(1), 20);
    // Double arrays also replace the series rather than append to it.
    s->AddXYarray({0.5, 1.5}, {2.5, 3.5});
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(s->MaxYVal, 3.5f);
    // AddY with an array appends: Count goes from 2 to 4, and the new points get X 2 and 3 from
    // their indexes.
    s->AddY(std::vector<double>{7, 8});
    EXPECT_EQ(s->Count(), 4);
    EXPECT_EQ(s->GetXValue(3), 3);
}

TEST(ChartElement, SetXValueOnlyWidensTheRange) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{0, 5, 10}, std::vector<float>{1, 2, 3});
    // Lowering the last X from 10 to 7 leaves MaxXVal at 10, while moving the first X below 0
    // widens MinXVal to -3.
    s->SetXValue(2, 7);
    EXPECT_EQ(s->MaxXVal, 10) << "the range never shrinks here";
    s->SetXValue(0, -3);
    EXPECT_EQ(s->MinXVal, -3);
    // An infinite X is stored as 0, as it is with AddXY.
    s->SetXValue(1, kInf);
    EXPECT_EQ(s->GetXValue(1), 0);
    // Index 5 is past Count 3, so nothing is written.
    s->SetXValue(5, 100);
    EXPECT_EQ(s->MaxXVal, 10) << "outside the points nothing happens";
    s->SetYValue(1, kInf);
    EXPECT_EQ(s->GetYValue(1), kInf) << "Y keeps +inf";
}

TEST(ChartElement, PointColours) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    // A colour passed with the point becomes that point's own colour; the next point, added
    // without one, reads the series colour.
    s->AddXY(0, 0, 0xFF00FF00);
    s->AddXY(1, 1);
    EXPECT_EQ(s->GetColors(0), 0xFF00FF00u);
    EXPECT_EQ(s->GetColors(1), 0xFFFF0000u);
    EXPECT_EQ(s->GetColors(7), 0xFFFF0000u) << "past Count: the series colour";
    // Setting the series colour recolours every point, including the one that had its own colour.
    s->SetColor(0xFF0000FF);
    EXPECT_EQ(s->GetColors(0), 0xFF0000FFu);
    EXPECT_EQ(s->GetColors(1), 0xFF0000FFu);
    // AddColors replaces the per-point colours only when it gets exactly Count entries: two fit
    // here, and a single one is ignored.
    s->AddColors(std::vector<TAlphaColor>{0xFF111111, 0xFF222222});
    EXPECT_EQ(s->GetColors(1), 0xFF222222u);
    s->AddColors(std::vector<TAlphaColor>{0xFF333333});
    EXPECT_EQ(s->GetColors(0), 0xFF111111u) << "a count other than Count changes nothing";
    // Index 300 lies past Count, so the write is dropped and the read falls back to the series
    // colour.
    s->SetColors(300, 0xFF444444);
    EXPECT_EQ(s->GetColors(300), 0xFF0000FFu) << "beyond Count reads the series colour";
}

TEST(ChartElement, PopColorsKeepsPointColoursWhenTheLengthsDiffer) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{0, 1}, std::vector<float>{0, 1});
    s->SetColors(0, 0xFF123456);
    // PushColors saves the series colour and the point colours, and PopColors brings both back
    // after SetColor overwrote them.
    s->PushColors();
    s->SetColor(0xFF00FF00);
    s->PopColors();
    EXPECT_EQ(s->Color(), 0xFFFF0000u);
    EXPECT_EQ(s->GetColors(0), 0xFF123456u);
    // Here the colours are pushed with two points and popped after Clear has left none, so the
    // saved point colours no longer match Count. The series colour still returns, and the series
    // stays empty.
    s->PushColors();
    s->Clear();
    s->SetColor(0xFF00FF00);
    s->PopColors();
    EXPECT_EQ(s->Color(), 0xFFFF0000u) << "the series colour comes back";
    EXPECT_EQ(s->Count(), 0);
}

TEST(ChartElement, LabelsAndTagsOutliveClear) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    // Before any point exists, GetTag answers -1; once a tag is set, the unset slots inside the
    // array read 0.
    EXPECT_EQ(s->GetTag(0), -1) << "never set";
    s->AddY(1);
    s->AddY(2);
    s->SetXLabel(0, QStringLiteral("PE"));
    s->SetTag(1, 42);
    EXPECT_EQ(s->GetTag(1), 42);
    EXPECT_EQ(s->GetTag(0), 0) << "inside the tag array, never set";
    // Asking at XLabelCount, one past the last label, gives an empty string.
    EXPECT_EQ(s->GetXLabel(s->XLabelCount()), QString());
    // Clear empties the points but keeps the labels, and tags set past the new Count of 0 are
    // ignored.
    s->Clear();
    EXPECT_EQ(s->GetXLabel(0), QStringLiteral("PE"));
    EXPECT_EQ(s->XLabelCount(), 1);
    s->SetTag(0, 5);
    EXPECT_EQ(s->GetTag(0), 0) << "no tag past Count";
}

TEST(ChartElement, DataPointArrayRoundTrip) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    int a = 0, b = 0;
    s->AddXY(1, 10, &a);
    s->AddXY(2, 20, &b);
    s->SetColors(1, 0xFF00FF00);
    s->SetTag(0, 7);
    s->SetXLabel(0, QStringLiteral("x0"));
    s->SetXLabel(1, QStringLiteral("x1"));
    // Each record carries X, Y, object, colour, tag and label together, so swapping two records
    // and writing them back swaps all six.
    auto points = s->AsDataPointArray();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].Color, 0xFF00FF00u);
    EXPECT_EQ(points[0].Tag, 7);
    EXPECT_EQ(points[1].XLabel, QStringLiteral("x1"));
    std::swap(points[0], points[1]);
    s->FromDataPointArray(points);
    EXPECT_EQ(s->GetXValue(0), 2);
    EXPECT_EQ(s->GetYValue(1), 10);
    EXPECT_EQ(s->GetObjects(0), &b);
    EXPECT_EQ(s->GetColors(0), 0xFF00FF00u);
    EXPECT_EQ(s->GetTag(1), 7);
    EXPECT_EQ(s->GetXLabel(0), QStringLiteral("x1"));
}

TEST(ChartElement, HistogramsMoveWithTheirPointsAndAShortListIsDropped) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddY(1);
    s->AddY(2);
    // There are two histograms, one for each point, held by the series through ZValues.
    s->ZValues() = std::make_unique<THistogramList>();
    s->ZValues()->push_back(std::make_unique<TSimplehistogram>(0.0f, 1.0f, 8));
    s->ZValues()->push_back(std::make_unique<TSimplehistogram>(0.0f, 2.0f, 8));
    TSimplehistogram* first = s->ZValue(0);
    TSimplehistogram* second = s->ZValue(1);
    auto points = s->AsDataPointArray();
    std::swap(points[0], points[1]);
    // Writing the swapped records back moves the histograms with their points: the same objects,
    // in swapped order.
    s->FromDataPointArray(points);
    EXPECT_EQ(s->ZValue(0), second);
    EXPECT_EQ(s->ZValue(1), first);
    s->AddY(3);
    // With three points and only two histograms, taking the array drops the whole list.
    s->AsDataPointArray();
    EXPECT_EQ(s->ZValues(), nullptr) << "fewer histograms than points";
    EXPECT_EQ(s->ZValue(0), nullptr);
}

TEST(ChartElement, SeriesListMaxCountAndMovingBetweenCharts) {
    ChartCore chart, other;
    // MaxCount is the largest point count among the series: 0 with none, and 3 once b has three
    // points.
    EXPECT_EQ(chart.Series.MaxCount(), 0);
    auto* a = chart.AddSeries<TKwLineSeries>();
    auto* b = chart.AddSeries<TKwLineSeries>();
    a->AddY(1);
    b->AddY(std::vector<float>{1, 2, 3});
    EXPECT_EQ(chart.Series.MaxCount(), 3);
    // Moving a series to another chart hands ownership to that chart, so nothing is returned, and
    // the series leaves the first chart's list.
    EXPECT_EQ(b->SetChart(&other), nullptr);
    EXPECT_EQ(chart.Series.Count(), 1);
    EXPECT_EQ(other.Series.Count(), 1);
    EXPECT_EQ(b->Chart(), &other);
    // With no new chart, the caller receives the owner and frees a when it goes out of scope.
    auto released = a->SetChart(nullptr);
    EXPECT_EQ(released.get(), a) << "leaving without a new chart hands the owner back";
    EXPECT_TRUE(chart.Series.IsEmpty());
}

TEST(ChartElement, DefaultMouseHandlingDragsByScreenPixels) {
    ChartCore chart;
    auto* tool = chart.AddTool<BoxTool>();
    // Pressing records the press point as Pickup. Each move then calls MoveBy with the step from
    // the previous position: (5, -2) and then (2, 0), for a net of (7, -2).
    tool->MouseDown(&chart, Qt::LeftButton, {}, 10, 20);
    EXPECT_TRUE(tool->MouseIsDown);
    EXPECT_EQ(tool->Pickup, QPointF(10, 20));
    tool->MouseMove(&chart, {}, 15, 18);
    tool->MouseMove(&chart, {}, 17, 18);
    EXPECT_EQ(tool->movedX, 7);
    EXPECT_EQ(tool->movedY, -2);
    tool->MouseUp(&chart, Qt::LeftButton, {}, 17, 18);
    tool->MouseMove(&chart, {}, 40, 40);
    EXPECT_EQ(tool->movedX, 7) << "no drag after the release";
    // MoveTo adds (2, 5), which is the target minus the press point (10, 20).
    tool->MoveTo(QPointF(12, 25));
    EXPECT_EQ(tool->movedX, 9);
    EXPECT_EQ(tool->movedY, 3);
    // CaptureMouse makes the tool the chart's capture control.
    tool->CaptureMouse();
    EXPECT_EQ(chart.Mouse.CaptureControl, tool);
}

TEST(ChartElement, ToolListClearCallsBeforeClearFirst) {
    ChartCore chart;
    auto* tool = chart.AddTool<BoxTool>();
    int object = 0;
    tool->anObject = &object;
    // IndexOfObject finds a tool by its anObject pointer and gives -1 when none matches.
    EXPECT_EQ(chart.Tools.IndexOfObject(&object), 0);
    EXPECT_EQ(chart.Tools.IndexOfObject(&chart), -1);
    // The tool is both the capture control and a mouse control, so Clear has to drop both
    // references as it removes the tool.
    chart.Mouse.CaptureControl = tool;
    chart.MouseControls.AddRef(tool);
    chart.Tools.Clear();
    EXPECT_EQ(chart.Mouse.CaptureControl, nullptr);
    EXPECT_TRUE(chart.MouseControls.IsEmpty());
    EXPECT_TRUE(chart.Tools.IsEmpty());
}

TEST(ChartElement, LabelsCompareWithARelativeTolerance) {
    TKwLabel a, b;
    a.value = 1000;
    b.value = 1000.05f;
    // 1000 and 1000.05 differ by 5e-5 of the value and compare equal, while 1000.2 differs by 2e-4
    // and does not. Near 0, a gap of 0.00005 still counts as equal.
    EXPECT_TRUE(a == b);
    b.value = 1000.2f;
    EXPECT_FALSE(a == b);
    a.value = 0;
    b.value = 0.00005f;
    EXPECT_TRUE(a == b);
}

TEST(ChartElement, CategoryLabelsWithinTheRange) {
    ChartCore chart;
    TKwLabelList list;
    // Text labels need a series whose X values are categorical; a plain AddY point does not
    // qualify.
    EXPECT_FALSE(list.GetTextLabels(chart)) << "no series";
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddY(1);
    EXPECT_FALSE(list.GetTextLabels(chart)) << "not categorical";
    for (const char* name : {"BV421", "FITC", "PE", "APC"})
        s->AddXY(QString::fromLatin1(name), 1);
    // Labels were set from index 1 on; index 0 has an empty label.
    chart.Range.MinX = 1;
    // With the range 1 to 3, the three labels inside it are returned, starting with BV421 at value
    // 1.
    chart.Range.MaxX = 3;
    ASSERT_TRUE(list.GetTextLabels(chart));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].value, 1);
    EXPECT_EQ(list[0].Text, QStringLiteral("BV421"));
    EXPECT_TRUE(list[2].ShowText);
}

TEST(ChartElement, AddersNeverReadPastTheirArrays) {
    ChartCore chart;
    auto* s = chart.AddSeries<TKwLineSeries>();
    // The count of 10 exceeds both arrays, so only the two points both arrays can supply are
    // taken, and MaxXVal is 2.
    s->AddXY(std::vector<float>{1, 2, 3}, std::vector<float>{4, 5}, 10);
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(s->MaxXVal, 2);
    s->AddXYarray({1, 2, 3}, {7});
    EXPECT_EQ(s->Count(), 1);
    EXPECT_EQ(s->GetYValue(0), 7);
    s->AddXY(std::vector<int32_t>{1, 2}, std::vector<int32_t>{3});
    EXPECT_EQ(s->Count(), 1);
    // AddY appends two points, bringing the series to three.
    s->AddY(std::vector<float>{8, 9});
    auto points = s->AsDataPointArray();
    // With only two records for three points, FromDataPointArray leaves the series as it was, so
    // index 2 still reads 9.
    points.pop_back();
    s->FromDataPointArray(points);
    EXPECT_EQ(s->GetYValue(2), 9) << "too few records change nothing";
}
