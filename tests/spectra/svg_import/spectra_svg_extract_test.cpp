/*
 * Checks the extraction of stain spectra from chart SVG text, from the low-level pieces (axis
 * calibration, path parsing, text searches) up to whole files. Calibration turns label pixel
 * positions into a linear pixel-to-value map. Each series path is then translated and mapped
 * through the x and y calibrations into wavelength and intensity points. The full extraction picks
 * curves, pairs excitation with emission by peak wavelength and reads the stain name. Fixtures
 * come from the source tree, and synthetic charts are built in text by the helpers below.
 */
#include "spectra/svg_import/spectra_svg_extract.h"

#include "common/error.h"
#include "gtest_qt.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::spectra;

namespace {

// Resolves under the source tree named by LUMORA_SOURCE_DIR, so that variable must be set when the
// tests run.
QString Fixture(const char* name) {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/spectra/svg_import/data/" + name;
}

std::vector<double> Wavelengths(const std::vector<TSpectrumPoint>& points) {
    std::vector<double> out;
    for (const auto& p : points)
        out.push_back(p.Wavelength);
    return out;
}

// A chart of the exported form: x labels 400/500/600 at pixels 100/200/300, y labels 0 and 100
// at pixels 310 and 60 (right-aligned), one series translated by (50, 10) per path.
QString Chart(const QStringList& graphPaths, const QString& extraSeriesMarkup = {}) {
    QString svg = "<svg><g class=\"highcharts-series-group\">";
    int i = 0;
    for (const QString& d : graphPaths) {
        // Each series gets the next index in its class and the same translate(50,10), so a path x
        // of 50 lands on pixel 100, the 400 nm label.
        svg +=
            QString("<g class=\"highcharts-series highcharts-series-%1 "
                    "highcharts-areaspline-series\" opacity=\"1\" transform=\"translate(50,10)\">"
                    "<path class=\"highcharts-graph\" d=\"%2\"></path></g>")
                .arg(i++)
                .arg(d);
    }
    // The extra markup sits inside the series group after the generated series, so extraction sees
    // it as one more series.
    svg += extraSeriesMarkup;
    svg += "</g><g class=\"highcharts-axis-labels highcharts-xaxis-labels\">"
           "<text x=\"100\" y=\"330\">400</text><text x=\"200\" y=\"330\">500</text>"
           "<text x=\"300\" y=\"330\">600</text></g>"
           "<g class=\"highcharts-axis-labels highcharts-yaxis-labels\">"
           "<text x=\"45\" text-anchor=\"end\" y=\"310\">0</text>"
           "<text x=\"45\" text-anchor=\"end\" y=\"60\">100</text></g></svg>";
    return svg;
}

// A rising-then-falling run of n points: x from x0 in steps of 10, peak at index peakAt.
QString Curve(int n, int x0, int peakAt) {
    // The y pixel is 100 + 10·|k − peakAt|, smallest at the peak; the y labels give a negative
    // slope, so that point has the highest intensity. For example, Curve(12, 60, 2) peaks at path
    // x 80, pixel 130, which is 430 nm.
    QString d;
    for (int k = 0; k < n; ++k)
        d += QString("%1 %2 %3 ")
                 .arg(k == 0 ? "M" : "L")
                 .arg(x0 + 10 * k)
                 .arg(100 + 10 * std::abs(k - peakAt));
    return d.trimmed();
}

} // namespace

// The last case: slope = (100 − 0) / (60 − 310) = −0.4 and intercept = 0 + 0.4·310 = 124. Empty
// input gives the identity map.
TEST(SvgSpectra, LinearFitCases) {
    struct Case {
        std::vector<double> x, y;
        double slope, intercept;
    };
    const Case cases[] = {
        {{}, {}, 1, 0},
        {{7}, {42}, 0, 42},
        {{3, 3, 3}, {1, 2, 6}, 0, 3}, // all pixels equal: a flat line at the mean
        {{100, 200, 300}, {400, 500, 600}, 1, 300},
        {{310, 60}, {0, 100}, -0.4, 124},
    };
    for (const Case& c : cases) {
        const TAxisCalibration fit = LinearFit(c.x, c.y);
        EXPECT_NEAR(fit.Slope, c.slope, 1e-12);
        EXPECT_NEAR(fit.Intercept, c.intercept, 1e-9);
    }
}

TEST(SvgSpectra, AxisLabelsCalibrateThePixels) {
    const QString svg = Chart({"M 0 0 L 50 250 L 60 0"});
    const TAxisCalibration x = CalibrateAxis(svg, u"highcharts-xaxis-labels", {}, u"x");
    EXPECT_DOUBLE_EQ(x.Slope, 1);
    EXPECT_DOUBLE_EQ(x.Intercept, 300);
    // A point at x 50 in a series translated by 50 lies at pixel 100, the 400 nm label.
    const auto points = ParsePathPoints(u"M 50 250", 50, 10, x, {-0.4, 124});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].Wavelength, 400);
    // The y pixel is 250 + 10 = 260, and −0.4·260 + 124 = 20.
    EXPECT_NEAR(points[0].Intensity, 20, 1e-12);
}

// The start-anchored 77 label fails the text-anchor filter and "n/a" cannot be parsed, so only 0
// and 100 remain, giving the two-label fit from LinearFitCases.
TEST(SvgSpectra, OnlyRightAlignedLabelsCalibrateTheYAxis) {
    const QString svg = "<g class=\"highcharts-yaxis-labels\">"
                        "<text x=\"45\" text-anchor=\"end\" y=\"310\">0</text>"
                        "<text x=\"555\" text-anchor=\"start\" y=\"200\">77</text>"
                        "<text x=\"45\" text-anchor=\"end\" y=\"60\">100</text>"
                        "<text x=\"45\" text-anchor=\"end\" y=\"20\">n/a</text></g>";
    const TAxisCalibration y =
        CalibrateAxis(svg, u"highcharts-yaxis-labels", u"text-anchor=\"end\"", u"y");
    EXPECT_NEAR(y.Slope, -0.4, 1e-12);
    EXPECT_NEAR(y.Intercept, 124, 1e-9);
    // One usable label: every pixel maps to it.
    const TAxisCalibration one =
        CalibrateAxis(u"<g class=\"a\"><text y=\"5\">1,500</text></g>", u"class=\"a\"", {}, u"y");
    // The comma in "1,500" is read as a thousands separator here, while ParseFloatOrNaN on its own
    // rejects "1,5".
    EXPECT_EQ(one.Slope, 0);
    EXPECT_EQ(one.Intercept, 1500);
    // No section at all: value = pixel.
    const TAxisCalibration none = CalibrateAxis(u"<svg/>", u"highcharts-xaxis-labels", {}, u"x");
    EXPECT_EQ(none.Slope, 1);
    EXPECT_EQ(none.Intercept, 0);
}

TEST(SvgSpectra, PathParsingKeepsALeftToRightRun) {
    const TAxisCalibration id{1, 0};
    struct Case {
        const char16_t* d;
        std::vector<double> xs;
    };
    // Points are kept only while x rises: in the first case 8 is dropped because it does not pass
    // 10, and 12 is kept.
    const Case cases[] = {
        {u"M 10 5 L 8 6 L 12 7", {10, 12}},
        {u"M 0 0 C 1 1 2 2 3 3 C 4 4", {0, 3}}, // the incomplete command ends the path
        {u"m 1 1 l 2 2 l 5 5", {1, 2, 5}},      // relative commands read as absolute
        {u"M 1,1 2,2 3,3", {1, 2, 3}},          // numbers after one command repeat it
        {u"M 1 1 Q 0 0 4 4 S 0 0 6 6 A 1 1 0 0 1 9 9", {1, 4, 6, 9}},
        {u"M 1 1 H 50 V 3 L 2 2 Z 7 7 L 8 8", {1, 2, 8}}, // H, V and numbers after Z skipped
        {u"M 1 1 L x 2 L 3 3", {1, 3}},                   // an unreadable number drops its point
        {u"M 0 0 L 10 10 Z M 10 0 L 5 5", {0, 10}},       // the return stroke adds nothing
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wavelengths(ParsePathPoints(c.d, 0, 0, id, id)), c.xs)
            << QStringView(c.d).toString().toStdString();
    // Calibrations are {slope, intercept}: the x pixel is 1 + 10 = 11, giving 2·11 + 1 = 23; the y
    // pixel is 2 + 20 = 22, giving 3·22 − 1 = 65.
    const auto translated = ParsePathPoints(u"M 1 2", 10, 20, {2, 1}, {3, -1});
    ASSERT_EQ(translated.size(), 1u);
    EXPECT_DOUBLE_EQ(translated[0].Wavelength, 23);
    EXPECT_DOUBLE_EQ(translated[0].Intensity, 65);
}

TEST(SvgSpectra, TextSearches) {
    // The section runs from the key to the first "</g>", or to the end of the text when there is
    // none, and the closing tag is not included.
    EXPECT_EQ(ExtractGroupSection(u"a<g class=\"k\">x</g>y", u"class=\"k\""), "class=\"k\">x");
    EXPECT_EQ(ExtractGroupSection(u"<g class=\"k\">open", u"class=\"k\""), "class=\"k\">open");
    EXPECT_EQ(ExtractGroupSection(u"<g/>", u"missing"), "");
    EXPECT_EQ(ExtractAttributeValue(u"x=\"1\" x=\"2\"", u"x", 1), "2");
    EXPECT_EQ(ExtractAttributeValue(u"dx=\"3\"", u"x", 0), "3"); // a plain text search
    EXPECT_EQ(ExtractAttributeValue(u"x=\"open", u"x", 0), "");
    EXPECT_TRUE(std::isnan(ParseFloatOrNaN(u"1,5")));
    EXPECT_EQ(ParseFloatOrNaN(u"-2.5e1"), -25);
    // Both 410 and 420 hold the maximum 3, and the first of them wins.
    EXPECT_DOUBLE_EQ(PeakWavelength({{400, 1}, {410, 3}, {420, 3}}), 410);
    EXPECT_EQ(PeakWavelength({}), 0);
}

TEST(SvgSpectra, OneCurveIsTheEmission) {
    const TStainSpectra s = ExtractStainSpectraFromSVGFile(Fixture("svg_one_curve.svg"));
    EXPECT_EQ(s.Name, "DAPI");
    EXPECT_TRUE(s.Excitation.empty());
    ASSERT_EQ(s.Emission.size(), 19u);
    EXPECT_NEAR(s.Emission.front().Wavelength, 400, 1e-9);
    EXPECT_NEAR(s.Emission.back().Wavelength, 580, 1e-9);
    EXPECT_NEAR(PeakWavelength(s.Emission), 460, 1e-9);
    EXPECT_NEAR(s.Emission[6].Intensity, 100 * std::exp(-std::pow(1.0 / 45, 2)), 1e-3);
}

TEST(SvgSpectra, TwoCurvesArePairedByPeakNotByOrder) {
    // The emission comes first in the file; the dashed excitation second.
    const TStainSpectra s = ExtractStainSpectraFromSVGFile(Fixture("svg_two_curves.svg"));
    EXPECT_EQ(s.Name, "Fluorescein");
    ASSERT_EQ(s.Excitation.size(), 13u);
    ASSERT_EQ(s.Emission.size(), 17u);
    // The excitation is the curve whose peak wavelength is shorter, even though it comes second in
    // the file.
    EXPECT_NEAR(PeakWavelength(s.Excitation), 490, 1e-9);
    EXPECT_NEAR(s.Excitation[9].Intensity, 100, 1e-3);
    EXPECT_NEAR(s.Emission.front().Wavelength, 480, 1e-9);
    EXPECT_NEAR(s.Emission.back().Wavelength, 640, 1e-9);
    for (size_t i = 1; i < s.Emission.size(); ++i)
        EXPECT_GT(s.Emission[i].Wavelength, s.Emission[i - 1].Wavelength);
}

TEST(SvgSpectra, ThirdCurveIsDropped) {
    // 12-, 25- and 17-point curves: the shortest has the shortest peak but is not used.
    const TStainSpectra s = ExtractStainSpectraFromSVGFile(Fixture("svg_three_curves.svg"));
    EXPECT_EQ(s.Name, "PE-Cy5");
    // The two longest curves are kept and then paired by peak: the 17-point one at 560 nm is the
    // excitation, the 25-point one at 670 nm the emission.
    EXPECT_EQ(s.Excitation.size(), 17u);
    EXPECT_EQ(s.Emission.size(), 25u);
    EXPECT_NEAR(PeakWavelength(s.Excitation), 560, 1e-9);
    EXPECT_NEAR(PeakWavelength(s.Emission), 670, 1e-9);
}

TEST(SvgSpectra, ShortGraphFallsBackToTheAreaOutline) {
    const TStainSpectra s = ExtractStainSpectraFromSVGFile(Fixture("svg_short_graph.svg"));
    ASSERT_EQ(s.Emission.size(), 15u); // the graph line holds only 5
    EXPECT_NEAR(s.Emission.front().Wavelength, 500, 1e-9);
    EXPECT_NEAR(s.Emission.back().Wavelength, 640, 1e-9);
    EXPECT_NEAR(PeakWavelength(s.Emission), 570, 1e-9);
}

TEST(SvgSpectra, GraphOfNinePointsFallsBackEvenToAShorterOutline) {
    // The outline has 3 rising points (x 0, 5, 9), and the replace puts it after the graph path
    // inside each series group.
    const QString area = "<path class=\"highcharts-area\" d=\"M 0 10 L 5 10 L 9 10 Z\"></path>";
    const auto withArea = [&](int n) {
        QString svg = Chart({Curve(n, 60, 3)});
        svg.replace("</path></g>", "</path>" + area + "</g>");
        return ExtractStainSpectraFromSVG(svg).Emission.size();
    };
    // A 9-point graph gives way even to the 3-point outline, while a 10-point graph is used as it
    // is.
    EXPECT_EQ(withArea(9), 3u);
    EXPECT_EQ(withArea(10), 10u);
}

TEST(SvgSpectra, ThousandsSeparatorInALabel) {
    const TStainSpectra s = ExtractStainSpectraFromSVGFile(Fixture("svg_thousands_label.svg"));
    EXPECT_EQ(s.Name, "Cy5");
    ASSERT_EQ(s.Emission.size(), 15u);
    EXPECT_NEAR(PeakWavelength(s.Emission), 650, 1e-9);
    EXPECT_NEAR(s.Emission[10].Intensity, 800, 1e-2);
}

TEST(SvgSpectra, MissingPartsGiveEmptyResults) {
    // No accessibility label: no name, curves still read.
    const TStainSpectra s =
        ExtractStainSpectraFromSVG(Chart({Curve(12, 60, 2), Curve(12, 120, 9)}));
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.Excitation.size(), 12u);
    EXPECT_EQ(s.Emission.size(), 12u);
    EXPECT_LT(PeakWavelength(s.Excitation), PeakWavelength(s.Emission));
    // A series without a graph element, and one with a single point, are skipped.
    const QString noGraph = "<g class=\"highcharts-series-1 highcharts-areaspline-series\" "
                            "transform=\"translate(0,0)\"></g>";
    // Both series are unusable: the one from Chart has a single point and the extra one has no
    // graph path.
    const TStainSpectra t = ExtractStainSpectraFromSVG(Chart({"M 1 1"}, noGraph));
    EXPECT_TRUE(t.Excitation.empty());
    EXPECT_TRUE(t.Emission.empty());
    EXPECT_TRUE(ExtractStainSpectraFromSVG(u"not a chart").Emission.empty());
}

TEST(SvgSpectra, FileEncodingAndErrors) {
    QTemporaryDir dir;
    const QString name = dir.filePath("ansi.svg");
    QString svg = Chart({Curve(12, 60, 2)});
    svg.replace("<svg>",
                "<svg><g aria-label=\"Dye\u00AE 488, series 1 of 1 with 12 data points\"/>");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg.toLatin1()); // the registered sign as the single byte AE
    f.close();
    // Reading back the single-byte file must decode that byte to the registered sign.
    EXPECT_EQ(ExtractStainSpectraFromSVGFile(name).Name, QString("Dye\u00AE 488"));
    EXPECT_THROW(ExtractStainSpectraFromSVGFile(dir.filePath("missing.svg")), lumora::Error);
}
