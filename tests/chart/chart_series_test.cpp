/*
 * Tests how point, line and area series paint into the chart's series picture and how positions,
 * ranges and hit tests follow from that. Panel101 gives a one-pixel-per-unit mapping on a black
 * picture, so any non-black pixel came from Paint and can be checked by exact value. CountColour
 * counts exact matches of one colour. The tests check default drawing styles, mark size, segment
 * colouring, opacity and thickness, range widening, area fill, Visible handling, point hit tests,
 * agreement with the chart's mapping, clipping of far and undefined values, and alpha blending.
 */
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"

#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::Pixel;

namespace {

// The colour the picture is filled with, so it marks unpainted pixels.
constexpr QRgb kBlack = 0xFF000000;

// A chart with a 101 x 101 panel at (10, 10), a black series picture and the range 0..100 on
// both axes: value v lies at bitmap x = v and bitmap y = 100 - v.
void Panel101(ChartCore& chart) {
    // A panel 101 pixels wide over the range 0 .. 100 gives exactly one pixel per unit.
    chart.SetBackColor(0xFF000000);
    chart.SetPanelRect(QRectF(10, 10, 101, 101));
    chart.SerBitmap.fill(Qt::black);
    chart.Range.MinX = 0;
    chart.Range.MaxX = 100;
    chart.Range.MinY = 0;
    chart.Range.MaxY = 100;
}

int CountColour(const QImage& image, QRgb colour) {
    // Converted first, so comparisons with ARGB values hold whatever format the picture has.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            n += argb.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST(PointSeries, MarksOnPointsLinesOnLineSeries) {
    ChartCore chart;
    auto* points = chart.AddSeries<TKwPointSeries>();
    auto* line = chart.AddSeries<TKwLineSeries>();
    EXPECT_TRUE(points->ShowPoints);
    EXPECT_FALSE(line->ShowPoints);
    EXPECT_TRUE(line->ShowLines);
}

TEST(PointSeries, EachMarkIsTwoByTwoPixelsAtTheDefaultSize) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwPointSeries>();
    // The first point uses the series colour; the second carries its own.
    s->SetColor(0xFF00FF00);
    s->AddXY(20, 30);
    s->AddXY(60, 70, 0xFFFF00FF);
    s->Paint();
    EXPECT_EQ(CountColour(chart.SerBitmap, 0xFF00FF00), 4);
    EXPECT_EQ(CountColour(chart.SerBitmap, 0xFFFF00FF), 4);
    // The mark's top-left pixel is the point itself: value (20, 30) gives bitmap (20, 70), and the
    // mark covers (20, 70) .. (21, 71).
    EXPECT_EQ(Pixel(chart.SerBitmap, 20, 70), 0xFF00FF00u);
    EXPECT_EQ(Pixel(chart.SerBitmap, 21, 71), 0xFF00FF00u);
    EXPECT_EQ(s->Points.size(), 2u);
    // Points keeps bitmap positions: value (60, 70) becomes (60, 30).
    EXPECT_EQ(s->Points[1], QPointF(60, 30));
}

TEST(LineSeries, SegmentsTakeTheColourOfTheirEndPoint) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(0, 50, 0xFF111111);
    s->AddXY(40, 50, 0xFFFF0000);
    s->AddXY(80, 50, 0xFF00FF00);
    s->Paint();
    const QImage& b = chart.SerBitmap;
    // The segment from point 0 to point 1 takes point 1's red, and the next segment takes green.
    // Past X 80 nothing is drawn.
    EXPECT_EQ(Pixel(b, 20, 50), 0xFFFF0000u);
    EXPECT_EQ(Pixel(b, 60, 50), 0xFF00FF00u);
    EXPECT_EQ(Pixel(b, 90, 50), kBlack);
    EXPECT_EQ(CountColour(b, 0xFF111111), 0) << "no marks, the first point colours nothing";
    EXPECT_EQ(Pixel(b, 20, 49), kBlack) << "one pixel thick";
}

TEST(LineSeries, OpacityAndThickness) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(0xFFFFFFFF);
    s->SetOpacity(0.5f);
    s->Thickness = 3;
    s->AddXY(std::vector<float>{0, 100}, std::vector<float>{50, 50});
    s->Paint();
    const QRgb mid = Pixel(chart.SerBitmap, 50, 50);
    // Half-opaque white over black blends to about 128 in each channel.
    EXPECT_NEAR(qRed(mid), 128, 2);
    // Thickness 3 covers rows 49 .. 51 with the same blend.
    EXPECT_EQ(Pixel(chart.SerBitmap, 50, 49), mid);
    EXPECT_EQ(Pixel(chart.SerBitmap, 50, 51), mid);
}

TEST(PointSeries, OnePointOnAnEmptyRangeWidensTheRange) {
    ChartCore chart;
    Panel101(chart);
    chart.Range.MinX = chart.Range.MaxX = 3;
    chart.Range.MinY = chart.Range.MaxY = 4;
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(3, 4);
    // An empty range is widened by 0.5 on each side: X 3 gives 2.5 .. 3.5 and Y 4 gives 3.5 ..
    // 4.5.
    s->Paint();
    EXPECT_EQ(chart.Range.MinX, 2.5f);
    EXPECT_EQ(chart.Range.MaxX, 3.5f);
    EXPECT_EQ(chart.Range.MinY, 3.5f);
    EXPECT_EQ(chart.Range.MaxY, 4.5f);
    EXPECT_EQ(s->Points[0], QPointF(50, 50.5)) << "taken before the widening";
}

TEST(AreaSeries, FillsDownToZero) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwAreaSeries>();
    s->SetColor(0xFF0000FF);
    s->AddXY(std::vector<float>{20, 60}, std::vector<float>{40, 40});
    s->Paint();
    const QImage& b = chart.SerBitmap;
    // The curve at value 40 is bitmap row 60 and Y = 0 is row 100, so row 80 lies in the fill.
    EXPECT_EQ(Pixel(b, 40, 80), 0xFF0000FFu) << "between the curve and Y = 0";
    EXPECT_EQ(Pixel(b, 40, 40), kBlack) << "above the curve";
    EXPECT_EQ(Pixel(b, 70, 80), kBlack) << "right of the last point";
}

TEST(AreaSeries, DrawsNothingWhenInvisibleSinglePointOrEmptyRange) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwAreaSeries>();
    s->AddXY(std::vector<float>{20, 60}, std::vector<float>{40, 40});
    s->Visible = false;
    s->Paint();
    // None of these cases changes a pixel: not Visible, then an empty Y range, then a series given
    // one point.
    EXPECT_EQ(CountColour(chart.SerBitmap, kBlack), 101 * 101);
    s->Visible = true;
    chart.Range.MinY = chart.Range.MaxY = 40;
    s->Paint();
    EXPECT_EQ(CountColour(chart.SerBitmap, kBlack), 101 * 101);
    chart.Range.MaxY = 100;
    chart.Range.MinY = 0;
    s->AddXY(std::vector<float>{20}, std::vector<float>{40});
    s->Paint();
    EXPECT_EQ(CountColour(chart.SerBitmap, kBlack), 101 * 101);
    // Point and line series draw whatever Visible says.
    auto* line = chart.AddSeries<TKwLineSeries>();
    line->Visible = false;
    line->AddXY(std::vector<float>{0, 100}, std::vector<float>{10, 10});
    line->Paint();
    // The line series ignores Visible and still paints.
    EXPECT_LT(CountColour(chart.SerBitmap, kBlack), 101 * 101);
}

TEST(PointSeries, MouseInFindsTheLowestIndexAndReportsOnce) {
    ChartCore chart;
    Panel101(chart);
    std::vector<int> reported;
    chart.Events.OnSerPoint = [&](TKwSeries*, int n) { reported.push_back(n); };
    auto* s = chart.AddSeries<TKwPointSeries>();
    s->AddXY(50, 50);
    s->AddXY(51, 50);
    // Hit tests use positions taken at drawing, so nothing matches before Paint.
    EXPECT_FALSE(s->MouseIn(60, 60)) << "not drawn yet";
    s->Paint();
    // Bitmap (50.5, 50) = screen (60.5, 60): within 2 pixels of both points.
    EXPECT_TRUE(s->MouseIn(60.5f, 60));
    EXPECT_EQ(s->Highlighted(), 0);
    EXPECT_TRUE(s->MouseIn(60.5f, 60));
    EXPECT_EQ(reported, std::vector<int>{0}) << "the same point is not reported again";
    // Screen 62.5 is bitmap 52.5, which is 1.5 pixels from point 1 and 2.5 from point 0, so point
    // 1 is picked and reported.
    EXPECT_TRUE(s->MouseIn(62.5f, 60));
    EXPECT_EQ(s->Highlighted(), 1);
    EXPECT_EQ(reported, (std::vector<int>{0, 1}));
    EXPECT_FALSE(s->MouseIn(70, 60));
    EXPECT_EQ(s->Highlighted(), 1) << "a miss keeps the highlight";
    s->AddXY(10, 10);
    EXPECT_FALSE(s->MouseIn(60.5f, 60)) << "changed since the last drawing";
}

TEST(LineSeries, PositionsAreTheChartsMapping) {
    ChartCore chart;
    // Odd panel sizes and ranges, with points starting below MinX, check that stored positions
    // equal the chart's mapping exactly.
    chart.SetPanelRect(QRectF(0, 0, 333, 217));
    chart.Range.MinX = 351.5f;
    chart.Range.MaxX = 842.25f;
    chart.Range.MinY = -0.125f;
    chart.Range.MaxY = 1.75f;
    auto* s = chart.AddSeries<TKwLineSeries>();
    for (int i = 0; i < 200; ++i)
        s->AddXY(340.0f + float(i) * 2.7f, std::sin(float(i) * 0.1f));
    s->Paint();
    for (int i = 0; i < s->Count(); ++i) {
        EXPECT_EQ(s->Points[size_t(i)].x(), chart.Map().XValueToBitmap(s->GetXValue(i))) << i;
        EXPECT_EQ(s->Points[size_t(i)].y(), chart.Map().YValueToBitmap(s->GetYValue(i))) << i;
    }
}

TEST(LineSeries, SegmentsLeavingThePanelAreCutAtItsEdge) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(0xFFFFFFFF);
    // Up far beyond the top, a gap of undefined values, then a line crossing the panel.
    s->AddXY(std::vector<float>{10, 10, 30, 30, 0, 100},
             std::vector<float>{50, 1e30f, NAN, 20, -1e6f, 1e6f});
    s->Paint();
    const QImage& b = chart.SerBitmap;
    // The first segment rises to 1e30, so it is cut at the top edge and fills column 10 from row 0
    // down to row 50.
    EXPECT_EQ(Pixel(b, 10, 0), 0xFFFFFFFFu) << "the column up to the top edge";
    EXPECT_EQ(Pixel(b, 10, 50), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(b, 10, 51), kBlack);
    EXPECT_EQ(Pixel(b, 20, 80), kBlack) << "segments with an undefined end are skipped";
    // The line from -1e6 to 1e6 reaches value 50 at X of about 50.0025, so it crosses pixel (50,
    // 50).
    EXPECT_EQ(Pixel(b, 50, 50), 0xFFFFFFFFu) << "the steep line through the middle";
}

TEST(LineSeries, TranslucentColoursAreBlended) {
    ChartCore chart;
    Panel101(chart);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(0x80FFFFFF);
    s->AddXY(std::vector<float>{0, 100}, std::vector<float>{50, 50});
    s->Paint();
    // An alpha of 0x80 on white over black blends to about 128.
    EXPECT_NEAR(qRed(Pixel(chart.SerBitmap, 50, 50)), 128, 2);
}
