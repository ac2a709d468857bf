/*
 * Tests the chart export and quick-plot helpers: copying to the clipboard at a scale, drawing into
 * a given bitmap, saving to a picture file, the QuickPlot and Plot shortcuts, and the contour
 * tools with their mapping to screen. Most tests fill a ChartCore, call one helper and compare its
 * pixels or state with a second chart drawn directly at the expected size, so a scaled export must
 * equal a plain draw pixel for pixel. The fixture installs a FixedMeasurer for each test, so text
 * widths and the layout that depends on them are the same in both charts. The last test draws a
 * band, a polygon and contours together and can save the picture.
 */
#include "chart/chart_band_tool.h"
#include "chart/chart_core.h"
#include "chart/chart_export.h"
#include "chart/chart_quick_plot.h"
#include "chart/chart_select_tool.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"
#include "common/error.h"
#include "support/shots.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <vector>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::chart::testing::ShowFixedRange;

namespace {

// QImage equality also compares formats, so both sides are converted to one format before pixels
// are compared.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A chart of the given size with a title, a line and a few points.
void FillChart(ChartCore& chart, int w, int h) {
    chart.Style.Title = QStringLiteral("Emission");
    auto* line = chart.AddSeries<TKwLineSeries>();
    line->AddXY(std::vector<float>{0, 25, 50, 75, 100}, std::vector<float>{1, 6, 9, 4, 2});
    // The title and series are set first, so the buffer read afterwards already holds them.
    ShowFixedRange(chart, w, h);
}

// The chart of FillChart drawn as CopyToClipboard(2, ...) draws it: twice the size, font, marks
// and stroke.
void FillDoubleChart(ChartCore& big) {
    // Each value is twice a default the first test checks on the original chart: pixel size 12,
    // mark size 6, stroke thickness 1.
    QFont font = big.Font();
    font.setPixelSize(24);
    big.SetFont(font);
    big.Style.MarkSize = 12;
    big.BufferCanvas().Stroke().Thickness = 2;
    FillChart(big, 600, 400);
}

// Members are built in declaration order, so the measurer exists before the scope takes it and
// outlives it on teardown.
struct ExportFixture : ::testing::Test {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope{measurer};
};

// Points of the level line f = level of the cone f(x, y) = sqrt(x^2 + y^2): a circle.
void ConeLevel(double level, int n, std::vector<float>& xv, std::vector<float>& yv) {
    xv.clear();
    yv.clear();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        xv.push_back(float(level * std::cos(a)));
        yv.push_back(float(level * std::sin(a)));
    }
}

} // namespace

TEST_F(ExportFixture, ClipboardCopyAtTwiceTheScaleMatchesAChartDrawnAtThatSize) {
    ChartCore chart;
    FillChart(chart, 300, 200);
    // Kept to show that the copy leaves the screen picture as it was.
    const QImage before = Argb(chart.Buffer);
    // With false the whole chart is drawn again at scale 2, so the copy must equal a chart built
    // directly at 600 x 400.
    CopyToClipboard(chart, 2, false);
    const QImage copied = Argb(QGuiApplication::clipboard()->image());
    ASSERT_EQ(copied.size(), QSize(600, 400));

    ChartCore big;
    FillDoubleChart(big);
    EXPECT_EQ(copied, Argb(big.Buffer))
        << "text, marks and strokes twice as large, the icons as the chart shows them";

    // Everything the copy enlarged must be back: size, font, marks, stroke, camera flag and
    // pixels.
    EXPECT_EQ(chart.Buffer.size(), QSize(300, 200));
    EXPECT_EQ(chart.Font().pixelSize(), 12);
    EXPECT_EQ(chart.Style.MarkSize, 6);
    EXPECT_FLOAT_EQ(chart.BufferCanvas().Stroke().Thickness, 1);
    EXPECT_FALSE(chart.Style.ForCamera);
    EXPECT_EQ(Argb(chart.Buffer), before);
}

TEST_F(ExportFixture, ClipboardCopyKeepsCameraModeAndAPointSizedFont) {
    ChartCore chart;
    QFont font = chart.Font();
    // A point-sized font has pixelSize -1 in Qt, so scaling it has to go through the point size.
    font.setPointSize(10);
    chart.SetFont(font);
    FillChart(chart, 300, 200);
    // Set after FillChart and drawn again, so the buffer shows camera mode before the copy.
    chart.Style.ForCamera = true;
    chart.Draw();
    CopyToClipboard(chart, 2, false);
    EXPECT_TRUE(chart.Style.ForCamera) << "restored, not switched off";
    EXPECT_EQ(chart.Font().pointSize(), 10) << "a point size stays a point size";
    EXPECT_EQ(chart.Font().pixelSize(), -1);
    const QImage copied = Argb(QGuiApplication::clipboard()->image());
    ASSERT_EQ(copied.size(), QSize(600, 400));
    // The save test finds the icon pixel black at this place; here it stays white.
    EXPECT_EQ(copied.pixel(1, 24), 0xFFFFFFFFu) << "in camera mode without the icon";
}

TEST_F(ExportFixture, StretchedCopyKeepsThePlotAsTheScreenShowsIt) {
    ChartCore chart;
    FillChart(chart, 300, 200);
    // One colour across the screen's plot layer makes any pixel taken from it recognisable in the
    // copy.
    chart.ToolBitmap.fill(0xFF00FF00u); // what the screen shows in the plot area
    // With true the plot area is stretched from ToolBitmap rather than drawn again; the rest of
    // the chart is still drawn at double size.
    CopyToClipboard(chart, 2, true);
    const QImage copied = Argb(QGuiApplication::clipboard()->image());
    ASSERT_EQ(copied.size(), QSize(600, 400));
    // The enlarged panel, found on a chart drawn at that size.
    ChartCore big;
    FillDoubleChart(big);
    // The enlarged panel's place and size are read from a chart really drawn at 600 x 400 instead
    // of being computed.
    const QRect panel(big.PanelCorner(), big.ToolBitmap.size());
    EXPECT_EQ(copied.pixel(panel.center()), 0xFF00FF00u);
    // Two pixels in from each corner, so the border pixels where the panel meets the axes are not
    // tested.
    EXPECT_EQ(copied.pixel(panel.topLeft() + QPoint(2, 2)), 0xFF00FF00u);
    EXPECT_EQ(copied.pixel(panel.bottomRight() - QPoint(2, 2)), 0xFF00FF00u);
    // Three pixels left of the panel lies in the axis area, which must not be filled from the
    // stretched plot.
    EXPECT_NE(copied.pixel(panel.left() - 3, panel.center().y()), 0xFF00FF00u)
        << "the axes are drawn afresh";
    EXPECT_EQ(chart.Buffer.size(), QSize(300, 200));
}

TEST_F(ExportFixture, CopyToBitmapDrawsAtTheBitmapsSize) {
    ChartCore chart;
    FillChart(chart, 400, 300);
    QImage bmp(250, 160, QImage::Format_ARGB32_Premultiplied);
    // The chart is drawn at the bitmap's 250 x 160, like a chart filled at that size, while its
    // own buffer keeps 400 x 300.
    CopyToBitmap(chart, bmp);
    ChartCore small;
    FillChart(small, 250, 160);
    EXPECT_EQ(Argb(bmp), Argb(small.Buffer));
    EXPECT_EQ(chart.Buffer.size(), QSize(400, 300));
    QImage none;
    // A null bitmap is left null without an error.
    CopyToBitmap(chart, none);
    EXPECT_TRUE(none.isNull());
}

TEST_F(ExportFixture, SaveToFileWritesAPictureThatReadsBackTheSame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChartCore chart;
    FillChart(chart, 320, 240);
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    SaveToFile(chart, png);
    QImage back(png);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(Argb(back), Argb(chart.Buffer)) << "the picture as the screen shows it";
    EXPECT_EQ(Pixel(back, 1, 24), 0xFF000000u) << "with the camera icon";

    // Failures raise and leave what was there.
    const QString unknown = dir.filePath(QStringLiteral("chart.nopicture"));
    // An unknown suffix raises lumora::Error and creates no file.
    EXPECT_THROW(SaveToFile(chart, unknown), lumora::Error);
    EXPECT_FALSE(QFile::exists(unknown));
    // A folder that does not exist also raises.
    EXPECT_THROW(SaveToFile(chart, dir.filePath(QStringLiteral("missing/chart.png"))),
                 lumora::Error);
    // Changes the chart, so any later write would differ from the picture already saved, which the
    // final comparison relies on.
    chart.Style.Title = QStringLiteral("Changed");
    // A name ending in a dot, with an empty suffix, raises too.
    EXPECT_THROW(SaveToFile(chart, dir.filePath(QStringLiteral("chart")) + QStringLiteral(".")),
                 lumora::Error);
    EXPECT_EQ(Argb(QImage(png)), Argb(back));
}

TEST_F(ExportFixture, QuickPlotsReplaceOrAddSeries) {
    ChartCore chart;
    chart.SetSize(400, 300);
    // One int array replaces all series with one red area series whose X is the index, so element
    // 4 (value 5) is the point (4, 5).
    QuickPlot(chart, std::vector<int32_t>{3, 1, 4, 1, 5});
    ASSERT_EQ(chart.Series.Count(), 1);
    auto* area = dynamic_cast<TKwAreaSeries*>(chart.Series[0]);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Color(), 0xFFFF0000u);
    EXPECT_EQ(area->Count(), 5);
    EXPECT_FLOAT_EQ(area->GetXValue(4), 4);
    EXPECT_FLOAT_EQ(area->GetYValue(4), 5);

    // One line series per inner array, again replacing; {3, 4, 5} gives three points with X 0, 1,
    // 2.
    QuickPlot(chart, std::vector<std::vector<float>>{{1, 2}, {3, 4, 5}, {6}});
    ASSERT_EQ(chart.Series.Count(), 3);
    for (const auto& s : chart.Series)
        EXPECT_NE(dynamic_cast<TKwLineSeries*>(s.get()), nullptr);
    EXPECT_EQ(chart.Series[1]->Count(), 3);
    EXPECT_FLOAT_EQ(chart.Series[1]->GetXValue(2), 2);

    // Plot adds instead of replacing: the count goes from 3 to 4, in the colour given.
    Plot(chart, std::vector<double>{1, 2, 3}, 0xFF0000FFu);
    EXPECT_EQ(chart.Series.Count(), 4);
    EXPECT_EQ(chart.Series[3]->Color(), 0xFF0000FFu);

    // Arrays of two lengths are read up to the shorter one.
    QuickPlot(chart, std::vector<double>{1, 2, 3}, std::vector<double>{7, 8}, 5, 0xFF008000u);
    // This QuickPlot replaces again: one point series of min(3, 2) = 2 points with point size 5.
    ASSERT_EQ(chart.Series.Count(), 1);
    auto* points = dynamic_cast<TKwPointSeries*>(chart.Series[0]);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->Count(), 2);
    EXPECT_EQ(points->PointSize, 5);
    // Four X values and one Y value give a single point; the series is added as the second.
    Plot(chart, std::vector<double>{1, 2, 3, 4}, std::vector<double>{1}, 0xFF000000u);
    EXPECT_EQ(chart.Series[1]->Count(), 1);
    // This overload adds rather than replaces (2 to 3 series), and autoscaling on both axes makes
    // Y cover at least 1 .. 9.
    QuickPlot(chart, std::vector<QPointF>{{1, 1}, {2, 9}}, 3, 0xFF0000FFu);
    EXPECT_EQ(chart.Series.Count(), 3);
    EXPECT_TRUE(chart.Range.XAutoScale);
    EXPECT_TRUE(chart.Range.YAutoScale);
    EXPECT_LE(chart.Range.MinY, 1);
    EXPECT_GE(chart.Range.MaxY, 9);
}

TEST_F(ExportFixture, QuickPlotWithAFixedYRangeAutoScalesXOnly) {
    ChartCore chart;
    chart.SetSize(400, 300);
    // The -1 and 2 fix the Y range and turn Y autoscaling off; X autoscales over the indexes 0 ..
    // 2.
    QuickPlot(chart, std::vector<double>{5, 50, 500}, -1, 2);
    EXPECT_FLOAT_EQ(chart.Range.MinY, -1);
    EXPECT_FLOAT_EQ(chart.Range.MaxY, 2);
    EXPECT_TRUE(chart.Range.XAutoScale);
    EXPECT_FALSE(chart.Range.YAutoScale);
    EXPECT_LE(chart.Range.MinX, 0);
    EXPECT_GE(chart.Range.MaxX, 2);
    EXPECT_EQ(chart.Series[0]->Color(), 0xFFFF0000u);
}

TEST_F(ExportFixture, OneContourPerObject) {
    ChartCore chart;
    ShowFixedRange(chart);
    int object = 0;
    const std::vector<float> xv{10, 50, 90}, yv{1, 9, 1};
    AddContour(chart, xv, yv, &object, 0xFF0000FFu);
    // Same object pointer as before: no second tool is made, and the first call's colour and
    // vertices stay.
    AddContour(chart, std::vector<float>{1, 2, 3}, std::vector<float>{1, 2, 1}, &object,
               0xFFFF0000u);
    ASSERT_EQ(chart.Tools.Count(), 1);
    auto* t = dynamic_cast<TKwSelectTool*>(chart.Tools[0]);
    ASSERT_NE(t, nullptr);
    // The tool holds the pointer passed in, the first colour and is not sticky.
    EXPECT_EQ(t->anObject, &object);
    EXPECT_EQ(t->Color(), 0xFF0000FFu);
    EXPECT_FALSE(t->Sticky);
    ASSERT_EQ(t->Count(), 3);
    EXPECT_NEAR(t->Vertex(1)->x, 50, 1e-4);
    EXPECT_NEAR(t->Vertex(1)->y, 9, 1e-4);
}

TEST_F(ExportFixture, ConeLevelLinesAreCirclesInsideAndOnScreen) {
    ChartCore chart;
    chart.SetSize(400, 400);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.Range.MinX = chart.Range.MinY = -10;
    chart.Range.MaxX = chart.Range.MaxY = 10;
    chart.Draw();
    const std::vector<double> levels{2, 4, 6, 8};
    std::vector<float> xv, yv;
    for (const double& level : levels) {
        ConeLevel(level, 180, xv, yv);
        // Each element of levels has its own address, and the vector is never changed, so each
        // level gets its own tool and four tools result.
        AddContour(chart, xv, yv, const_cast<double*>(&level), 0xFF000000u);
    }
    ASSERT_EQ(chart.Tools.Count(), 4);
    for (size_t k = 0; k < levels.size(); ++k) {
        SCOPED_TRACE(levels[k]);
        TKwTool* t = chart.Tools[int(k)];
        // Inside exactly where the cone is below the level (away from the line itself).
        for (double x = -9.75; x < 10; x += 0.5)
            for (double y = -9.75; y < 10; y += 0.5) {
                const double f = std::hypot(x, y);
                if (std::abs(f - levels[k]) > 0.01)
                    ASSERT_EQ(t->IsValueIn(float(x), float(y)), f < levels[k]) << x << " " << y;
            }
        // On screen the circle's box spans the level on both axes, centred on the origin.
        QRectF box;
        const QPolygonF screen =
            ContourToScreen(chart, static_cast<TKwSelectTool*>(t)->AsPolygon(), box);
        EXPECT_EQ(screen.size(), 180);
        const double w =
            chart.Map().XValueToScreenF(levels[k]) - chart.Map().XValueToScreenF(-levels[k]);
        const double h =
            chart.Map().YValueToScreenF(-levels[k]) - chart.Map().YValueToScreenF(levels[k]);
        // A tolerance of about a pixel allows for rounding in the mapping.
        EXPECT_NEAR(box.width(), w, 1.01);
        EXPECT_NEAR(box.height(), h, 1.01);
        EXPECT_NEAR(box.center().x(), chart.Map().XValueToScreenF(0), 1.01);
        EXPECT_NEAR(box.center().y(), chart.Map().YValueToScreenF(0), 1.01);
    }
}

TEST_F(ExportFixture, ContourToScreenAndIntoARectangle) {
    ChartCore chart;
    ShowFixedRange(chart);
    QRectF untouched(1, 2, 3, 4);
    // An empty polygon gives an empty result and leaves the box untouched.
    EXPECT_TRUE(ContourToScreen(chart, QPolygonF(), untouched).isEmpty());
    EXPECT_EQ(untouched, QRectF(1, 2, 3, 4));
    // A screen box of 200 x 100 pixels.
    const QPointF origin = chart.Map().ValueToScreen(QPointF(20, 2));
    auto value = [&](double dx, double dy) {
        return QPointF(chart.Map().XScreenToValueF(origin.x() + dx),
                       chart.Map().YScreenToValueF(origin.y() + dy));
    };
    const QPolygonF p{value(0, 0), value(200, -100), value(100, -50)};
    QRectF box;
    const QPolygonF screen = ContourToScreen(chart, p, box);
    EXPECT_EQ(screen[1], origin + QPointF(200, -100));
    EXPECT_EQ(box, QRectF(origin + QPointF(0, -100), QSizeF(200, 100)));
    QRectF maxr(0, 0, 100, 100);
    // The 200 x 100 box is scaled by 0.5 to fit 100 x 100, keeping its aspect, and moved to (0,
    // 0): screen offsets (0, 100), (200, 0), (100, 50) from the box corner become (0, 50), (100,
    // 0), (50, 25), and maxr shrinks to 100 x 50.
    const QPolygonF fitted = ContourToCircumscribedRectangle(chart, p, maxr);
    EXPECT_EQ(fitted, QPolygonF({QPointF(0, 50), QPointF(100, 0), QPointF(50, 25)}));
    EXPECT_DOUBLE_EQ(maxr.width(), 100);
    EXPECT_DOUBLE_EQ(maxr.height(), 50);
    // A box that fits already is only moved to the origin.
    QRectF roomy(0, 0, 1000, 1000);
    // No scaling, only the shift: (200, 0) from the box corner stays (200, 0).
    EXPECT_EQ(ContourToCircumscribedRectangle(chart, p, roomy)[1], QPointF(200, 0));
}

// A band, a cluster polygon and a contour plot on one chart: checked by its pixels and, with
// LUMORA_SCREENSHOT_DIR set to a folder, written there as tools.png to look at.
TEST(ChartToolsPicture, BandPolygonAndContoursTogether) {
    ChartCore chart;
    chart.SetSize(500, 400);
    chart.Style.Title = QStringLiteral("Tools");
    // A white background makes the inside of the band read as white.
    chart.SetBackColor(0xFFFFFFFFu);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.Range.MinX = chart.Range.MinY = -10;
    chart.Range.MaxX = chart.Range.MaxY = 10;
    chart.Draw();
    std::vector<float> xv, yv;
    const std::vector<double> levels{2, 4, 6, 8};
    for (const double& level : levels) {
        ConeLevel(level, 90, xv, yv);
        AddContour(chart, xv, yv, const_cast<double*>(&level), 0xFF2060C0u);
    }
    auto* band = chart.AddTool<TKwBandTool>();
    band->XLeft = -9;
    band->XRight = -5;
    band->Caption = QStringLiteral("B1");
    auto* polygon = chart.AddTool<TKwSelectTool>();
    // Vertices (3, -9), (9, -8), (8, -3), (5, -5); the first is checked below for its mark colour.
    polygon->AddVertices(std::vector<double>{3, 9, 8, 5}, std::vector<double>{-9, -8, -3, -5});
    polygon->SetColor(0xFFC02020u);
    polygon->Caption = QStringLiteral("Gate");
    polygon->SetActive(true);
    chart.Draw();
    // The tool layer, before the grid lines go over it.
    const QImage shot = Argb(chart.ToolBitmap);
    // X is truncated to a pixel while Y is rounded to the nearest one.
    auto at = [&](double x, double y) {
        return shot.pixel(int(chart.Map().XValueToBitmap(x)),
                          int(std::nearbyint(chart.Map().YValueToBitmap(y))));
    };
    EXPECT_EQ(at(-7, 0), 0xFFFFFFFFu) << "inside the band the plot shows through";
    EXPECT_EQ(at(-9, 0), 0xFF000000u) << "band edge";
    EXPECT_EQ(at(6, 0), 0xFF2060C0u) << "the level-6 circle crosses the X axis at 6";
    EXPECT_EQ(at(0, 4), 0xFF2060C0u) << "and the level-4 one the Y axis at 4";
    EXPECT_EQ(at(3, -9), 0xFFC02020u) << "polygon vertex mark";
    // Saved only when ShotFolder gives a folder name.
    if (const QString dir = lumora::support::ShotFolder(); !dir.isEmpty())
        SaveToFile(chart, QDir(dir).filePath(QStringLiteral("tools.png")));
}
