// The chart with the curves of real dyes of the sample library, drawn the way the main window
// plots them. Set LUMORA_SCREENSHOT_DIR to a folder to get the pictures for looking at.
#include "chart/chart_core.h"
#include "chart/chart_series.h"
#include "chart_test_support.h"
#include "common/colour_tools.h"
#include "common/pixel_tools.h"
#include "dyelib/dye_curves.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::chart;
using lumora::chart::testing::Pixel;

namespace {

// The file path is built from the LUMORA_SOURCE_DIR environment variable, so these tests can only
// find the dye table when that variable points at the source tree.
std::vector<dyelib::DyeFacts> SampleDyes() {
    return dyelib::ReadDyeTable(qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                                "/data/sources/dyes.csv");
}

// Linear search that returns the first dye whose name or one of its synonyms matches exactly. The
// pointer points into the caller's vector, so it is valid only while that vector lives. It is
// nullptr when nothing matches.
const dyelib::DyeFacts* Find(const std::vector<dyelib::DyeFacts>& dyes, const QString& name) {
    for (const auto& d : dyes)
        if (d.name == name || d.synonyms.contains(name))
            return &d;
    return nullptr;
}

// AddXY takes separate X and Y arrays, so the points are split into two parallel vectors in their
// original order.
void AddCurve(TKwLineSeries& s, const std::vector<common::TPointF>& curve) {
    std::vector<float> x, y;
    for (const auto& p : curve) {
        x.push_back(p.X);
        y.push_back(p.Y);
    }
    s.AddXY(x, y);
}

// The column (in Buffer) of the topmost pixel of a colour: where a curve peaks.
int PeakColumn(const QImage& image, QRgb colour, const QRect& area) {
    // Converting to ARGB32 makes pixel() return QRgb values that compare exactly, whatever format
    // the buffer has. Rows are scanned from the top, so the first hit is the highest pixel of that
    // colour; within that row the leftmost column wins.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (argb.pixel(x, y) == colour)
                return x;
    return -1;
}

} // namespace

TEST(SampleSpectra, EmissionOfFiveDyesWithLegend) {
    const auto dyes = SampleDyes();
    ChartCore chart;
    chart.SetSize(1000, 560);
    chart.SetBackColor(0xFF000000);
    // BeginUpdate and EndUpdate bracket all settings and series, and the buffer is read only after
    // EndUpdate. Auto scaling is off so the X range stays fixed at 300 to 900.
    chart.BeginUpdate();
    chart.SetShowLegend(true);
    chart.SetXAutoScale(false);
    chart.Range.MinX = 300;
    chart.Range.MaxX = 900;
    chart.Style.Title = QStringLiteral("Emission Spectra of Selected Dyes");
    chart.XAxes->SetTitle(QStringLiteral("Wavelength (nm)"));
    struct Plotted {
        QString name;
        QRgb colour;
        double peak;
    };
    std::vector<Plotted> plotted;
    for (const QString name : {"BV421", "FITC", "PE", "PE-Cy7", "APC"}) {
        const dyelib::DyeFacts* facts = Find(dyes, name);
        ASSERT_NE(facts, nullptr) << name.toStdString();
        auto* s = chart.AddSeries<TKwLineSeries>();
        const auto em = dyelib::EmissionCurve(*facts);
        // The series colour comes from the spectrum colour of the dye's emission curve, made
        // opaque.
        s->SetColor(common::OpaqueColor(common::SpectrumColor(em)));
        s->SetTitle(name);
        AddCurve(*s, em);
        // The colour is read back from the series rather than recomputed, so the peak search looks
        // for exactly the colour the series was drawn in.
        plotted.push_back({name, s->Color(), facts->em.peak});
    }
    chart.EndUpdate();
    SaveForLooking(chart.Buffer, "sample_emission_spectra");

    // Every dye's curve peaks where its published emission maximum lies.
    const QPoint corner = chart.PanelCorner();
    const QRect panel(corner, chart.SerBitmap.size());
    // The left edge is moved past the legend width plus 2, so the legend swatches, drawn in the
    // same colours, are not taken for peaks.
    const QRect belowLegend = panel.adjusted(chart.Legend.width() + 2, 0, 0, 0);
    for (const Plotted& p : plotted) {
        const int column = PeakColumn(chart.Buffer, p.colour, belowLegend);
        ASSERT_GE(column, 0) << p.name.toStdString();
        // XScreenToValue maps the buffer column back to a wavelength. The peak must lie within 6
        // nm of the dye's emission maximum.
        EXPECT_NEAR(chart.Map().XScreenToValue(float(column)), p.peak, 6) << p.name.toStdString();
    }
    // Legend swatches in the dyes' colours, in plotting order.
    const int rowH = (chart.Legend.height() - 10) / 5;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Pixel(chart.Buffer, corner.x() + 8, corner.y() + 5 + i * rowH + rowH / 2),
                  plotted[size_t(i)].colour);
    // The title is white on black.
    EXPECT_GT(CountPixels(chart.Buffer.copy(0, 0, 1000, int(chart.PanelRect().top())), 0xFFFFFFFF),
              20);
}

TEST(SampleSpectra, ExcitationAndEmissionOfOneDye) {
    const auto dyes = SampleDyes();
    const dyelib::DyeFacts* pe = Find(dyes, QStringLiteral("PE"));
    ASSERT_NE(pe, nullptr);
    ChartCore chart;
    chart.SetSize(1000, 560);
    chart.SetBackColor(0xFF000000);
    chart.BeginUpdate();
    chart.SetXAutoScale(false);
    chart.Range.MinX = 300;
    chart.Range.MaxX = 900;
    chart.Style.Title = QStringLiteral("Exitation/Emission Spectra of PE");
    auto* ex = chart.AddSeries<TKwLineSeries>();
    ex->SetColor(0xFF00BFFF);
    AddCurve(*ex, dyelib::ExcitationCurve(*pe));
    auto* em = chart.AddSeries<TKwLineSeries>();
    em->SetColor(0xFFFF0000);
    AddCurve(*em, dyelib::EmissionCurve(*pe));
    chart.EndUpdate();
    SaveForLooking(chart.Buffer, "sample_pe_spectra");
    // The Y range is left to the chart, and this test expects its top to come out at exactly 1.
    EXPECT_FLOAT_EQ(chart.Range.MaxY, 1.0f);
    const QRect panel(chart.PanelCorner(), chart.SerBitmap.size());
    // Each curve has its own fixed colour, so each peak search finds only its own curve; the
    // tolerance here is 4 nm.
    EXPECT_NEAR(chart.Map().XScreenToValue(float(PeakColumn(chart.Buffer, 0xFFFF0000, panel))),
                pe->em.peak, 4);
    EXPECT_NEAR(chart.Map().XScreenToValue(float(PeakColumn(chart.Buffer, 0xFF00BFFF, panel))),
                pe->ex.peak, 4);
}

TEST(SampleSpectra, ChannelNamesAreTurnedWhenTheyDoNotFit) {
    ChartCore chart;
    chart.SetSize(1000, 560);
    chart.SetBackColor(0xFF000000);
    chart.Style.Title = QStringLiteral("Signals per channel");
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(0xFF00BFFF);
    const QStringList lasers{"UV", "V", "B", "YG", "R"};
    int i = 0;
    // Sixty category labels are built, "UV1-A" through "R12-A", with values exp(-(i-25)²/40) that
    // peak at 1 for i = 25 ("B2-A"). For example, i = 35 gives exp(-2.5), about 0.08.
    for (const QString& laser : lasers)
        for (int c = 1; c <= 12; ++c, ++i)
            s->AddXY(QStringLiteral("%1%2-A").arg(laser).arg(c),
                     float(std::exp(-(i - 25) * (i - 25) / 40.0)));
    // Draw is called without BeginUpdate, so the labels are laid out by a plain draw.
    chart.Draw();
    SaveForLooking(chart.Buffer, "sample_channel_axis");
    ASSERT_EQ(chart.XAxes->labels.size(), 60u);
    // The first label's orientation must be turned, above 0 and no more than 900 in the axis's own
    // units.
    const int angle = chart.XAxes->labels.front().Orientation;
    EXPECT_GT(angle, 0);
    EXPECT_LE(angle, 900);
    // The turned texts take room below the panel and stay inside the chart.
    EXPECT_GT(chart.XAxes->labels.Height, 30);
    EXPECT_GE(chart.PanelRect().left(), -chart.XAxes->labels.Left);
}
