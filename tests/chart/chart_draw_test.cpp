/*
 * Tests how the chart core draws: axes repainted only when something they show changes, panel
 * layout around the title and axes, where axis numbers land, exact pixels of background, axes,
 * grid, curve, legend and icons, the tool layer, the zoom rectangle, the widget that shows the
 * core's buffer and forwards the mouse, and odd data that must draw without failing. Most tests
 * install a FixedMeasurer so text has fixed sizes (7 pixels a character, 15-pixel lines) and
 * positions can be computed. BlackChart gives the dark look whose contrast colour is white.
 * AxesPaintCount counts real axis paints, so caching shows as an unchanged count.
 */
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart/kw_chart.h"
#include "chart_test_support.h"
#include "common/pixel_tools.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrid = 0xFF404040; // white at alpha 0x40 over black

// The main window's look: black background, grid, the range given.
void BlackChart(ChartCore& chart, int w, int h) {
    chart.SetSize(w, h);
    chart.SetBackColor(0xFF000000);
}

// Tools that paint a fixed mark and count their paints.
class MarkTool : public TKwTool {
public:
    explicit MarkTool(ChartCore* chart) : TKwTool(chart) {}
    // Counts each call, even when the scene cannot begin, and paints a 3 x 3 green square at the
    // tool canvas origin, which is the panel's corner in the Buffer.
    void Paint() override {
        ++paints;
        lumora::common::Canvas& canvas = chart_->ToolCanvas();
        if (!canvas.BeginScene())
            return;
        canvas.Fill().Color = 0xFF00FF00;
        canvas.FillRect(QRectF(0, 0, 3, 3), 1.0);
        canvas.EndScene();
    }
    // Every bound is 0.
    float MinXVal() const override { return 0; }
    float MaxXVal() const override { return 0; }
    float MinYVal() const override { return 0; }
    float MaxYVal() const override { return 0; }
    int paints = 0;
};

} // namespace

// A second draw with nothing changed must reuse the axis picture; new data and each change below
// must repaint exactly once and then be cached again.
TEST(ChartDraw, AxesArePaintedOnceWhileNothingTheyShowChanges) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 400, 300);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{400, 500}, std::vector<float>{0, 1});
    chart.Draw();
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), 1);
    s->AddXY(std::vector<float>{400, 500}, std::vector<float>{0.2f, 0.8f}); // new range
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), 2);

    int paints = chart.AxesPaintCount();
    const std::vector<std::function<void()>> changes{
        [&] { chart.Style.Title = QStringLiteral("Spectra"); },
        [&] { chart.SetBackColor(0xFF202020); },
        [&] { chart.SetShowGrid(false); },
        [&] {
            QFont f = chart.Font();
            f.setPixelSize(14);
            chart.SetFont(f);
        },
        [&] { chart.AddSeries<TKwLineSeries>(); },
        [&] { chart.XAxes->SetTitle(QStringLiteral("nm")); },
        [&] { chart.SetSize(420, 300); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        chart.Draw();
        EXPECT_EQ(chart.AxesPaintCount(), paints + 1) << "change " << i;
        paints = chart.AxesPaintCount();
        chart.Draw();
        EXPECT_EQ(chart.AxesPaintCount(), paints) << "then cached, change " << i;
    }
    // InvalidateAxes forces the next draw to repaint even with nothing changed.
    chart.InvalidateAxes();
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), paints + 1);
}

// A conversion that returns minus infinity for values at or below 0 leaves the axis state invalid,
// so the axes cannot be cached and each draw repaints.
TEST(ChartDraw, AnInfiniteAxisConversionRepaintsEveryTime) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 200);
    chart.YAxes->OnValueToLabel = [](double v) { return v <= 0 ? -INFINITY : v; };
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(std::vector<float>{0, 1}, std::vector<float>{0, 1});
    chart.Draw();
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), 2);
    EXPECT_FALSE(chart.CaptureAxesState().Valid);
}

TEST(ChartDraw, PanelTopFollowsTheTitle) {
    FixedMeasurer measurer; // line height 15
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 400, 300);
    chart.Draw();
    // Without a title the panel starts 7.5 pixels down, half of a 15-pixel line; a title moves it
    // to 30, two lines.
    EXPECT_EQ(chart.PanelRect().top(), 7.5);
    // Room right of the panel for half the widest X number, at least 5 px.
    EXPECT_GE(chart.XAxes->GetRightRoom(), 5);
    EXPECT_EQ(chart.PanelRect().right(), 400 - chart.XAxes->GetRightRoom());
    chart.Style.Title = QStringLiteral("Emission Spectra of Selected Dyes");
    chart.Draw();
    EXPECT_EQ(chart.PanelRect().top(), 30);
    // The title takes the contrast colour of the black background.
    EXPECT_EQ(chart.Style.TitleColor, 0xFFFFFFFFu) << "the contrast colour of black";
    // The panel pictures follow the panel.
    EXPECT_EQ(chart.SerBitmap.size(), chart.PanelRect().size().toSize());
    EXPECT_EQ(chart.Buffer.size(), QSize(400, 300));
    EXPECT_GE(chart.PanelRect().left(), chart.YAxes->GetWidth());
    EXPECT_EQ(chart.PanelRect().bottom(), 300 - chart.XAxes->GetHeight());
}

// The main window's spectra plot: every printed number lies whole inside the picture and clear
// of the camera icon, with and without a title, on a log axis too.
TEST(ChartDraw, AxisNumbersAreDrawnWholeAndClearOfTheCameraIcon) {
    // For each case, every shown X number is centred under its tick one mark below the panel and
    // must lie inside the picture, and the rightmost must stand within 2 pixels of the panel's
    // right edge. Every shown Y number is right-aligned 1.5 marks left of the panel, centred on
    // its rounded row, and must lie inside the picture and off the camera icon.
    FixedMeasurer measurer; // 7 px a character: "900" is 21 px wide
    ScopedTextMeasurer scope(measurer);
    struct Case {
        const char* name;
        QString title;
        float minX, maxX;
        bool xLog;
    };
    const Case cases[] = {
        {"spectra with a title", QStringLiteral("Emission Spectra of Selected Dyes"), 300, 900,
         false},
        {"spectra without a title", QString(), 300, 900, false},
        {"wide numbers", QString(), 0, 200000, false},
        {"log axis", QString(), 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartCore chart;
        BlackChart(chart, 400, 300);
        chart.Style.Title = c.title;
        chart.XAxes->SetLog(c.xLog);
        chart.SetXAutoScale(false);
        chart.SetYAutoScale(false);
        chart.Range.MinX = c.minX;
        chart.Range.MaxX = c.maxX;
        chart.Range.MinY = 0;
        chart.Range.MaxY = 1;
        chart.Draw();
        lumora::common::Canvas& canvas = chart.BufferCanvas();
        const QRectF picture(0, 0, chart.Buffer.width(), chart.Buffer.height());
        const QRectF icon(QPointF(0, 16), QSizeF(CameraIcon().size()));
        const float bottom = float(chart.PanelRect().bottom()) + float(chart.Style.MarkSize);
        int shown = 0;
        float rightmost = 0;
        for (const TKwLabel& label : chart.XAxes->labels) {
            if (!label.ShowText)
                continue;
            // On a log axis the printed number is the label's linvalue, not its axis value.
            const double v = chart.XAxes->labels.Log ? label.linvalue : label.value;
            const QSizeF size = NumberExtent(canvas, v, 2);
            const float x = chart.Map().XValueToScreen(label.value);
            const QRectF text(x - size.width() / 2, bottom, size.width(), size.height());
            EXPECT_TRUE(picture.contains(text)) << "X label " << v << " at " << x;
            rightmost = std::max(rightmost, x);
            ++shown;
        }
        EXPECT_GE(shown, 2);
        EXPECT_NEAR(rightmost, chart.PanelRect().right(), 2) << "a number stands at the right end";
        const float right = float(chart.PanelRect().left()) - 1.5f * float(chart.Style.MarkSize);
        for (const TKwLabel& label : chart.YAxes->labels) {
            if (!label.ShowText)
                continue;
            const QSizeF size = NumberExtent(canvas, label.value, 3);
            // Rounded because the numbers are drawn on whole rows.
            const float y = std::nearbyint(chart.Map().YValueToScreen(label.value));
            const QRectF text(right - size.width(), y - size.height() / 2, size.width(),
                              size.height());
            EXPECT_TRUE(picture.contains(text)) << "Y label " << label.value;
            EXPECT_FALSE(text.intersects(icon)) << "Y label " << label.value << " under the icon";
        }
    }
}

// OnZoom fires when the panel size changes: on the first draw, not on a repeat, and again after a
// resize.
TEST(ChartDraw, PanelSizeChangeFiresOnZoom) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 400, 300);
    int zooms = 0;
    chart.Events.OnZoom = [&](ChartCore*) { ++zooms; };
    chart.Draw();
    EXPECT_EQ(zooms, 1);
    chart.Draw();
    EXPECT_EQ(zooms, 1);
    chart.SetSize(500, 300);
    chart.Draw();
    EXPECT_EQ(zooms, 2);
}

TEST(ChartDraw, PixelsOfBackgroundAxisGridAndCurve) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 500, 400);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(0xFFFF0000);
    s->AddXY(std::vector<float>{0, 10}, std::vector<float>{0.5f, 0.5f});
    chart.Range.MinX = 0;
    chart.Range.MaxX = 10;
    chart.Range.MinY = 0;
    chart.Range.MaxY = 1;
    chart.Draw();
    SaveForLooking(chart.Buffer, "chart_pixels");
    const QRectF p = chart.PanelRect();
    const QImage& b = chart.Buffer;
    const int left = int(p.left());
    // Background inside the panel, away from grid lines and the curve.
    const float y05 = chart.Map().YValueToScreen(0.55);
    EXPECT_EQ(Pixel(b, left + 7, int(std::nearbyint(y05))), kBlack);
    // The vertical axis line one pixel left of the panel, in the contrast colour.
    EXPECT_EQ(Pixel(b, left - 1, int(p.center().y()) + 3), kWhite);
    // The horizontal axis line along the panel's bottom edge.
    EXPECT_EQ(Pixel(b, int(p.center().x()) + 3, int(p.bottom())), kWhite);
    // The curve at Y = 0.5 (its row may be half a pixel off the rounded grid row).
    const int yCurve = int(std::nearbyint(chart.Map().YValueToScreen(0.5)));
    // Three rows are searched because the curve's row may be half a pixel off the rounded grid
    // row.
    int curveRow = -1;
    for (int y = yCurve - 1; y <= yCurve + 1; ++y)
        if (Pixel(b, left + 37, y) == 0xFFFF0000u)
            curveRow = y;
    ASSERT_GE(curveRow, 0);
    // The grid lies over the data: a grid column crossing the curve tints it.
    const int x4 = int(chart.Map().XValueToScreen(4));
    const QRgb crossing = Pixel(b, x4, curveRow);
    EXPECT_EQ(qRed(crossing), 0xFF);
    EXPECT_EQ(qGreen(crossing), 0x40) << "white at alpha 0x40 over red";
    // A grid row without data: Y = 0.2.
    const int y02 = int(std::nearbyint(chart.Map().YValueToScreen(0.2)));
    EXPECT_EQ(Pixel(b, left + 37, y02), kGrid);
    // A grid column at X = 4, away from the curve.
    EXPECT_EQ(Pixel(b, x4, int(std::nearbyint(chart.Map().YValueToScreen(0.9))) + 2), kGrid);
    // Long tick left of the axis at a labelled value.
    EXPECT_EQ(Pixel(b, left - 3, y02), kWhite);
    // The camera icon at (0, 16).
    EXPECT_EQ(Pixel(b, 0, 16), kWhite);
    // Inside the icon's black part.
    EXPECT_EQ(Pixel(b, 6, 17), kBlack);
}

// A white background gets the black contrast colour for its axes and stays white inside the panel.
TEST(ChartDraw, LightBackgroundGetsBlackAxes) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    chart.SetSize(300, 200);
    chart.SetBackColor(0xFFFFFFFF);
    chart.Draw();
    const QRectF p = chart.PanelRect();
    EXPECT_EQ(Pixel(chart.Buffer, int(p.left()) - 1, int(p.center().y()) + 2), kBlack);
    EXPECT_EQ(Pixel(chart.Buffer, int(p.left()) + 5, int(p.top()) + 3), kWhite);
}

TEST(ChartDraw, LegendRowsSwatchesAndSize) {
    FixedMeasurer measurer; // 7 px per character, 15 px lines
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 500, 400);
    const std::vector<std::pair<const char*, TAlphaColor>> dyes{
        {"FITC", 0xFF00FF00}, {"PE-Cy7", 0xFFFF0000}, {"BV421", 0xFF0000FF}};
    for (const auto& [name, colour] : dyes) {
        auto* s = chart.AddSeries<TKwLineSeries>();
        s->SetTitle(QString::fromLatin1(name));
        s->SetColor(colour);
        s->AddXY(std::vector<float>{400, 700}, std::vector<float>{0, 1});
    }
    chart.SetShowLegend(true);
    // The widest title, PE-Cy7, is 6 x 7 = 42 pixels plus 20; three rows of 15 pixels plus 10.
    EXPECT_EQ(chart.Legend.size(), QSize(6 * 7 + 20, 3 * 15 + 10));
    const int x = chart.PanelCorner().x(), y = chart.PanelCorner().y();
    // Swatch of row i sits at x + 8, y + 5 + 15 i + 7, in the series colour.
    EXPECT_EQ(Pixel(chart.Buffer, x + 8, y + 5 + 7), 0xFF00FF00u);
    EXPECT_EQ(Pixel(chart.Buffer, x + 8, y + 5 + 15 + 7), 0xFFFF0000u);
    EXPECT_EQ(Pixel(chart.Buffer, x + 8, y + 5 + 30 + 7), 0xFF0000FFu);
    EXPECT_EQ(Pixel(chart.Buffer, x + 1, y + 2), kWhite) << "the legend's white ground";

    // A series without title adds a swatch row of at least 8 pixels.
    chart.AddSeries<TKwLineSeries>();
    chart.Draw();
    // The untitled fourth series adds a fourth row: 4 x 15 + 10 = 70.
    EXPECT_EQ(chart.Legend.height(), 4 * 15 + 10);
}

TEST(ChartDraw, LegendTallerThanTheChartShowsTheRowsThatFit) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 100);
    for (int i = 0; i < 10; ++i) {
        auto* s = chart.AddSeries<TKwLineSeries>();
        s->SetTitle(QStringLiteral("Dye %1").arg(i));
        s->SetColor(0xFF000000u + uint32_t(i + 1) * 0x101010u);
    }
    chart.SetShowLegend(true);
    // The legend is clipped to the chart's height of 100.
    EXPECT_EQ(chart.Legend.height(), 100);
    // (100 - 10) div 15 = 6 rows; the 7th swatch is not painted.
    const QImage& l = chart.Legend;
    // The sixth row belongs to series 5, whose colour is 0xFF000000 + 6 x 0x101010 = 0xFF606060.
    EXPECT_EQ(Pixel(l, 5, 5 + 5 * 15 + 2), 0xFF606060u);
    EXPECT_EQ(Pixel(l, 5, 5 + 6 * 15 + 2), kWhite);
}

TEST(ChartDraw, IconsFollowCameraModeAndTheCornerEvent) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 200);
    chart.Style.ForCamera = true;
    chart.Draw();
    // Camera mode leaves the icon out.
    EXPECT_EQ(Pixel(chart.Buffer, 0, 16), kBlack) << "no camera icon";
    chart.Style.ForCamera = false;
    chart.Draw();
    EXPECT_EQ(Pixel(chart.Buffer, 0, 16), kWhite);
    // The 16 x 16 bottom-left corner of the 200-high picture starts at row 184.
    const QImage noCorner = chart.Buffer.copy(0, 184, 16, 16);
    chart.Events.OnXYCornerClick = [](ChartCore*, Qt::MouseButton, Qt::KeyboardModifiers, float,
                                      float) {};
    chart.Draw();
    // Setting a corner click handler makes the corner icon appear there, matching CornerIcon.
    EXPECT_NE(chart.Buffer.copy(0, 184, 16, 16), noCorner);
    EXPECT_EQ(chart.Buffer.copy(0, 184, 16, 16).convertToFormat(QImage::Format_ARGB32),
              CornerIcon().convertToFormat(QImage::Format_ARGB32));
}

TEST(ChartDraw, ToolsPaintOverTheSeriesLayer) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 200);
    auto* tool = chart.AddTool<MarkTool>();
    chart.Draw();
    EXPECT_EQ(tool->paints, 1);
    const QPoint corner = chart.PanelCorner();
    // The tool's square lands in the composed Buffer offset by the panel corner, while the series
    // layer stays unpainted there.
    EXPECT_EQ(Pixel(chart.Buffer, corner.x() + 1, corner.y() + 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(chart.SerBitmap, 1, 1), kBlack) << "the series layer stays clean";
    chart.PaintTools();
    // PaintTools repaints the tools without a full Draw.
    EXPECT_EQ(tool->paints, 2);
}

TEST(ChartDraw, ZoomRectangleIsOutlinedInTheContrastColour) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 200);
    chart.Draw();
    chart.Mouse.Zooming = true;
    chart.Mouse.ZoomRect = QRectF(100, 50, 60, 40);
    QImage screen = lumora::common::CreateBitmap(300, 200);
    lumora::common::Canvas canvas(&screen);
    // ChartPaint copies the Buffer to the given canvas and outlines the zoom rectangle on top: its
    // left and top edges are white, its inside is left as the Buffer has it.
    chart.ChartPaint(canvas);
    EXPECT_EQ(Pixel(screen, 100, 70), kWhite);
    EXPECT_EQ(Pixel(screen, 130, 50), kWhite);
    EXPECT_EQ(Pixel(screen, 130, 70), Pixel(chart.Buffer, 130, 70)) << "not filled";
}

TEST(ChartDraw, PaintRedrawsWhenTheSizeChanged) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 300, 200);
    QImage screen = lumora::common::CreateBitmap(300, 200);
    lumora::common::Canvas canvas(&screen);
    // A chart never drawn is drawn by its first paint, so the buffer gets the chart's size and the
    // screen shows it.
    chart.ChartPaint(canvas);
    EXPECT_EQ(chart.Buffer.size(), QSize(300, 200));
    EXPECT_EQ(Pixel(screen, 150, 100), Pixel(chart.Buffer, 150, 100));
}

TEST(ChartWidget, ShowsTheCoreBuffer) {
    TKwChart widget;
    widget.resize(320, 240);
    widget.SetBackColor(0xFF000000);
    auto* s = widget.AddSeries<TKwLineSeries>();
    s->SetColor(0xFFFFFF00);
    s->AddXY(std::vector<float>{0, 1}, std::vector<float>{0, 1});
    widget.Style.Title = QStringLiteral("Widget");
    const QImage shot = widget.grab().toImage();
    SaveForLooking(shot, "chart_widget");
    EXPECT_EQ(widget.Buffer.size(), QSize(320, 240));
    EXPECT_EQ(Pixel(shot, 150, 10), Pixel(widget.Buffer, 150, 10));
    const QRectF p = widget.PanelRect();
    EXPECT_EQ(Pixel(shot, int(p.left()) - 1, int(p.center().y()) + 2), kWhite);
    // For this widget with no parent the point comes back unchanged.
    EXPECT_EQ(widget.ControlToAbsolute(QPointF(3, 4)), QPointF(3, 4));
}

namespace {

// Records what the widget hands to the core's mouse handlers.
class RecordingChart : public TKwChart {
public:
    // Each override records the button as its integer value (LeftButton is 1) and the coordinates,
    // without calling the core, so only the forwarding is tested.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) override {
        events.push_back(QStringLiteral("down %1 %2,%3").arg(int(button)).arg(x).arg(y));
    }
    void MouseMove(Qt::KeyboardModifiers, float x, float y) override {
        events.push_back(QStringLiteral("move %1,%2").arg(x).arg(y));
    }
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) override {
        events.push_back(QStringLiteral("up %1 %2,%3").arg(int(button)).arg(x).arg(y));
    }
    void DoubleClick(float x, float y) override {
        events.push_back(QStringLiteral("double %1,%2").arg(x).arg(y));
    }
    QStringList events;
};

} // namespace

TEST(ChartWidget, ForwardsMouseEventsToTheCore) {
    RecordingChart widget;
    widget.resize(200, 150);
    widget.show();
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(&widget, QPoint(30, 40));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, QPoint(5, 6));
    ASSERT_GE(widget.events.size(), 4);
    // The press comes first; the other events are looked up by content because Qt may send extra
    // moves or presses around the double click.
    EXPECT_EQ(widget.events[0], QStringLiteral("down 1 10,20"));
    EXPECT_TRUE(widget.events.contains(QStringLiteral("move 30,40")));
    EXPECT_TRUE(widget.events.contains(QStringLiteral("up 1 30,40")));
    EXPECT_TRUE(widget.events.contains(QStringLiteral("double 5,6")));
    // A default top-left click handler is set by the widget.
    EXPECT_TRUE(bool(widget.Events.OnTopLeftClick)) << "the snapshot handler is the default";
}

TEST(ChartDraw, ChangedCategoriesRepaintTheAxes) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 400, 300);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->AddXY(QStringLiteral("FITC"), 1);
    s->AddXY(QStringLiteral("PE"), 2);
    chart.Draw();
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), 1);
    // Renaming a category changes the X labels, so the axes must repaint.
    s->SetXLabel(1, QStringLiteral("APC"));
    chart.Draw();
    EXPECT_EQ(chart.AxesPaintCount(), 2);
}

struct OddData {
    const char* name;
    int width, height;
    std::vector<float> x, y;
};

class ChartOddDataTest : public ::testing::TestWithParam<OddData> {};

// Each case draws line, area and point series of the same data with a legend, twice so cached
// state is used too; the buffer size is checked only for a positive size.
TEST_P(ChartOddDataTest, DrawsWithoutFailing) {
    const OddData& d = GetParam();
    ChartCore chart;
    BlackChart(chart, d.width, d.height);
    auto* line = chart.AddSeries<TKwLineSeries>();
    line->AddXY(d.x, d.y);
    auto* area = chart.AddSeries<TKwAreaSeries>();
    area->AddXY(d.x, d.y);
    auto* points = chart.AddSeries<TKwPointSeries>();
    points->AddXY(d.x, d.y);
    chart.SetShowLegend(true);
    chart.Draw();
    chart.Draw();
    if (d.width > 0 && d.height > 0) {
        EXPECT_EQ(chart.Buffer.size(), QSize(d.width, d.height)) << d.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartOddDataTest,
    ::testing::Values(OddData{"nan", 300, 200, {0, 1, 2}, {0, NAN, 1}},
                      OddData{"inf", 300, 200, {0, INFINITY, 2}, {-INFINITY, 1, 2}},
                      OddData{"huge", 300, 200, {-3e38f, 3e38f}, {-3e38f, 3e38f}},
                      OddData{"tiny range", 300, 200, {1, 1.0000001f}, {5, 5.0000005f}},
                      OddData{"negative", 300, 200, {-900, -300}, {-1, -0.5f}},
                      OddData{"one point", 300, 200, {450}, {0.5f}},
                      OddData{"no size", 0, 0, {0, 1}, {0, 1}},
                      OddData{"tiny chart", 5, 5, {0, 1}, {0, 1}}),
    [](const ::testing::TestParamInfo<OddData>& info) {
        // Test parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

TEST(ChartDraw, VerticalAxisDrawsZeroFirstAndNoNumberOverIt) {
    FixedMeasurer measurer; // "0" is 7 x 15 pixels
    ScopedTextMeasurer scope(measurer);
    ChartCore chart;
    BlackChart(chart, 400, 400);
    // Printed values from -250 to 50 on a logarithmic axis whose units are the printed values:
    // labels -100, -10, -1, 0, 1 and 10 with text, the 0 one marked as the zero.
    chart.YAxes->SetLog(true);
    chart.YAxes->OnValueToLabel = [](double v) { return v; };
    chart.YAxes->OnLabelToValue = [](double v) { return v; };
    chart.SetYAutoScale(false);
    chart.Range.MinY = -250;
    chart.Range.MaxY = 50;
    chart.Draw();
    const QImage b = chart.Buffer.convertToFormat(QImage::Format_ARGB32);
    // The numbers end at round(panel left - 1.5 marks); look at the 30 columns before that.
    const int right = int(std::nearbyint(chart.PanelRect().left() - 1.5 * chart.Style.MarkSize));
    // Any pixel that is not black in those columns and rows counts as ink from a number.
    auto inkInRows = [&](int from, int to) {
        for (int y = from; y <= to; ++y)
            for (int x = right - 30; x < right; ++x)
                if (b.pixel(x, y) != kBlack)
                    return true;
        return false;
    };
    const int y0 = int(std::nearbyint(chart.Map().YValueToScreen(0)));
    const int y100 = int(std::nearbyint(chart.Map().YValueToScreen(-100)));
    // More than 60 pixels between 0 and -100 shows the 300 units span about a pixel each on this
    // 400-pixel chart, so -100's box cannot reach the zero's.
    ASSERT_GT(y100 - y0, 60) << "about a pixel a unit";
    EXPECT_TRUE(inkInRows(y0 - 3, y0 + 3)) << "the zero";
    EXPECT_TRUE(inkInRows(y100 - 3, y100 + 3)) << "-100, clear of it";
    // -10 and 10 stand about 10 pixels from the zero: their boxes (15 high) overlap its box, so
    // neither is drawn (their glyphs would reach these rows).
    EXPECT_FALSE(inkInRows(y0 + 8, y0 + 13)) << "-10 is left out";
    EXPECT_FALSE(inkInRows(y0 - 13, y0 - 8)) << "10 is left out";
}
