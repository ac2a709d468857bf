#pragma once
// Excitation and emission spectra of one dye read out of a chart picture saved as SVG (Highcharts
// markup with one area-spline series per curve). The markup is handled as text: the two axes are
// calibrated from their tick labels by a straight line through (pixel, label value), each curve's
// path outline becomes calibrated points, and the longer-wavelength curve of the two longest is
// taken as the emission. Numbers are read in the invariant format ("." as decimal separator).
#include <QString>
#include <QStringView>
#include <vector>

namespace lumora::spectra {

struct TSpectrumPoint {
    double Wavelength = 0; // nm
    double Intensity = 0;  // in the units of the chart's y axis
};

struct TStainSpectra {
    QString Name; // empty when the chart carries none
    std::vector<TSpectrumPoint> Excitation;
    std::vector<TSpectrumPoint> Emission;
};

// Parses the whole SVG text. Markup without the expected parts raises nothing: what cannot be
// found stays empty.
TStainSpectra ExtractStainSpectraFromSVG(QStringView svg);
// Reads the file (byte-order mark, else UTF-8, else Windows-1252) and parses it. A file that
// cannot be read raises lumora::Error.
TStainSpectra ExtractStainSpectraFromSVGFile(const QString& fileName);

// The steps of the extraction, open for tests.
struct TAxisCalibration {
    double Slope = 1;
    double Intercept = 0;
};
// Least-squares line of y over x; 0 pairs give slope 1 and intercept 0, one pair (or all x
// equal) a constant line at the mean of y.
TAxisCalibration LinearFit(const std::vector<double>& x, const std::vector<double>& y);
// The line through the tick labels (<text> elements) of the first group section named by
// groupClass; only labels whose attributes contain filter count when filter is not empty.
TAxisCalibration CalibrateAxis(QStringView svg, QStringView groupClass, QStringView filter,
                               QStringView attr);
// The points of a path's d attribute, translated by (tx, ty) and calibrated; only a strictly
// left-to-right run of points is kept, coordinates are always taken as absolute.
std::vector<TSpectrumPoint> ParsePathPoints(QStringView d, double tx, double ty,
                                            const TAxisCalibration& xAxis,
                                            const TAxisCalibration& yAxis);
// Wavelength of the first point with the largest intensity; 0 for no points.
double PeakWavelength(const std::vector<TSpectrumPoint>& points);
// Text from the first occurrence of className up to the next "</g>" (or the end); empty when
// className does not occur.
QString ExtractGroupSection(QStringView svg, QStringView className);
// Value of the first name="..." at or after index from (0-based); empty when there is none.
QString ExtractAttributeValue(QStringView text, QStringView name, qsizetype from);
// Invariant number, or NaN.
double ParseFloatOrNaN(QStringView text);

} // namespace lumora::spectra
