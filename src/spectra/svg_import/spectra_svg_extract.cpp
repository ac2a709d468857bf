/*
 * Reads dye spectra out of chart SVG markup using plain text search and regular expressions, with
 * no XML parser. CalibrateAxis fits each axis from its tick labels. ExtractStainSpectraFromSVG
 * then walks the series headers in document order and finds, for each one, the next graph path (or
 * the area path when the graph is short) through forward-only NextOccurrence searches.
 * ParsePathPoints turns that path's d attribute into calibrated points. The collected curves are
 * ranked by length, and the two longest are split into excitation and emission by peak wavelength.
 */
#include "spectra/svg_import/spectra_svg_extract.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::spectra {

namespace {

// Returned by ParseFloatOrNaN so that callers can drop unreadable numbers with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One curve's calibrated points while the series are being collected; Dashed records whether the
// graph path's attributes mention stroke-dasharray.
struct TRawSeries {
    std::vector<TSpectrumPoint> Points;
    bool Dashed = false;
};

bool IsSeparator(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u',' || u == u'\t' || u == u'\n' || u == u'\r';
}

// Splits on separators only, so a command letter is its own token only when separators surround
// it. The loop runs one step past the end (i == d.size()) to close the last token, and runs of
// separators give no empty tokens.
std::vector<QStringView> Tokens(QStringView d) {
    std::vector<QStringView> tokens;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= d.size(); ++i) {
        const bool sep = i == d.size() || IsSeparator(d[i]);
        if (sep) {
            if (start >= 0)
                tokens.push_back(d.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return tokens;
}

bool IsAsciiLetter(QStringView token) {
    if (token.size() != 1)
        return false;
    const char16_t u = token[0].unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Position just past `name="` at or after from, or -1.
qsizetype AttributeStart(QStringView text, QStringView name, qsizetype from) {
    // The returned index is where name begins, and ExtractAttributeValue adds name.size() + 2 to
    // step over the name, the '=' and the quote; a negative from is clamped to 0.
    const QString needle = name.toString() + QStringLiteral("=\"");
    const qsizetype at = text.indexOf(needle, std::max<qsizetype>(from, 0));
    return at < 0 ? -1 : at;
}

// The first place of a needle at or after a position that only grows from call to call: each
// part of the text is searched once, however many series ask.
class NextOccurrence {
public:
    NextOccurrence(QStringView text, QStringView needle) : text_(text), needle_(needle) {}
    qsizetype From(qsizetype from) {
        // A cached answer stays valid while from has not moved back. A -1 means nothing exists
        // after the last search start, so nothing exists after any later from either. A hit at or
        // past from is still the first one, because the span between the old start and that hit
        // held none. found_ starts at -2 so that the first call always searches, and a from that
        // moves backwards searches again.
        if (from >= searchedFrom_ && (found_ == -1 || found_ >= from))
            return found_;
        searchedFrom_ = from;
        found_ = text_.indexOf(needle_, from);
        return found_;
    }

private:
    QStringView text_;
    QStringView needle_;
    qsizetype found_ = -2;
    qsizetype searchedFrom_ = 0;
};

} // namespace

double ParseFloatOrNaN(QStringView text) {
    double value = 0;
    return common::TryStrToFloatInvariant(text, value) ? value : kNaN;
}

QString ExtractGroupSection(QStringView svg, QStringView className) {
    // className is matched anywhere in the text, not only inside a class attribute. The section
    // ends at the first </g> after it, so labels past the end of a nested group are left out.
    const qsizetype start = svg.indexOf(className);
    if (start < 0)
        return {};
    const qsizetype end = svg.indexOf(u"</g>", start);
    return (end < 0 ? svg.mid(start) : svg.mid(start, end - start)).toString();
}

QString ExtractAttributeValue(QStringView text, QStringView name, qsizetype from) {
    const qsizetype at = AttributeStart(text, name, from);
    if (at < 0)
        return {};
    // Steps over the name, the '=' and the opening quote; the value runs to the next quote, and a
    // missing closing quote gives an empty result.
    const qsizetype valueStart = at + name.size() + 2;
    const qsizetype close = text.indexOf(u'"', valueStart);
    if (close < 0)
        return {};
    return text.mid(valueStart, close - valueStart).toString();
}

TAxisCalibration LinearFit(const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = std::min(x.size(), y.size());
    // With no pairs, the identity line leaves pixel coordinates unchanged.
    if (n == 0)
        return {1, 0};
    // One pair cannot fix a slope, so every pixel maps to that label's value.
    if (n == 1)
        return {0, y[0]};
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    const double count = double(n);
    // d is n times the sum of squared deviations of x, so it is zero exactly when all x are equal.
    // Example: x = {0, 100} and y = {400, 500} give d = 2*10000 - 100*100 = 10000, slope =
    // (2*50000 - 100*900)/10000 = 1 and intercept = (900 - 100)/2 = 400.
    const double d = count * sxx - sx * sx;
    if (d == 0)
        return {0, sy / count};
    const double slope = (count * sxy - sx * sy) / d;
    return {slope, (sy - slope * sx) / count};
}

TAxisCalibration CalibrateAxis(QStringView svg, QStringView groupClass, QStringView filter,
                               QStringView attr) {
    // Captures the attributes and the content of each <text> element; content that contains
    // further markup, such as a nested element, does not match.
    static const QRegularExpression label(QStringLiteral("<text\\b([^>]*)>([^<]+)</text>"));
    const QString section = ExtractGroupSection(svg, groupClass);
    std::vector<double> pixels, values;
    for (auto it = label.globalMatch(section); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView attrs = m.capturedView(1);
        if (!filter.isEmpty() && !attrs.contains(filter))
            continue;
        const double pixel = ParseFloatOrNaN(ExtractAttributeValue(attrs, attr, 0));
        // Commas are removed so that a grouped label like 1,000 reads as 1000; a label whose
        // position or value does not parse is left out of the fit.
        QString text = common::TrimControl(m.capturedView(2));
        text.remove(u',');
        const double value = ParseFloatOrNaN(text);
        if (std::isnan(pixel) || std::isnan(value))
            continue;
        pixels.push_back(pixel);
        values.push_back(value);
    }
    return LinearFit(pixels, values);
}

std::vector<TSpectrumPoint> ParsePathPoints(QStringView d, double tx, double ty,
                                            const TAxisCalibration& xAxis,
                                            const TAxisCalibration& yAxis) {
    const std::vector<QStringView> tokens = Tokens(d);
    const size_t count = tokens.size();
    std::vector<TSpectrumPoint> points;
    size_t p = 0;
    char16_t command = 0;
    // Starts far below any coordinate so the first readable point is always kept. After that, only
    // points to the right of the last kept one are added, which drops any run that turns back
    // leftwards or stays at the same x.
    double lastX = -1e300;

    auto nextNumber = [&]() {
        const double v = p < count ? ParseFloatOrNaN(tokens[p]) : kNaN;
        ++p;
        return v;
    };
    auto addPoint = [&](double x, double y) {
        if (std::isnan(x) || std::isnan(y) || x <= lastX)
            return;
        lastX = x;
        // The group translation is added before calibration: wavelength = xAxis.Slope * (tx + x) +
        // xAxis.Intercept.
        points.push_back(
            {xAxis.Slope * (tx + x) + xAxis.Intercept, yAxis.Slope * (ty + y) + yAxis.Intercept});
    };
    // Reads `skip` numbers, drops them, then reads and adds one point.
    auto readPoint = [&](size_t skip) {
        for (size_t i = 0; i < skip; ++i)
            nextNumber();
        const double x = nextNumber();
        const double y = nextNumber();
        addPoint(x, y);
    };

    // A command stays in force across later number groups, so 'L 1 2 3 4' yields two points. Z
    // takes no numbers, so the loop moves straight on.
    while (p < count) {
        if (IsAsciiLetter(tokens[p])) {
            command = common::AsciiUpper(tokens[p][0]).unicode();
            ++p;
            if (command == u'Z')
                continue;
        }
        size_t needed = 0;
        size_t skip = 0;
        // needed counts the numbers one segment takes, and skip counts the leading control numbers
        // dropped before its end point: the two control points of C (4 numbers), one pair for Q
        // and S, and the radii, rotation and two flags of A (5).
        switch (command) {
        case u'M':
        case u'L':
            needed = 2;
            break;
        case u'C':
            needed = 6;
            skip = 4;
            break;
        case u'Q':
        case u'S':
            needed = 4;
            skip = 2;
            break;
        case u'A':
            needed = 7;
            skip = 5;
            break;
        // Tokens of any other command are stepped over one at a time until the next letter, so
        // their end points add nothing.
        default:
            ++p; // H, V, T, numbers after Z, or no command yet
            continue;
        }
        // A truncated final segment ends the parse instead of reading past the tokens.
        if (count - p < needed)
            break;
        readPoint(skip);
    }
    return points;
}

double PeakWavelength(const std::vector<TSpectrumPoint>& points) {
    if (points.empty())
        return 0;
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].Intensity > points[best].Intensity)
            best = i;
    return points[best].Wavelength;
}

TStainSpectra ExtractStainSpectraFromSVG(QStringView svg) {
    static const QRegularExpression nameRe(
        QStringLiteral("aria-label=\"([^\",]+), series \\d+ of \\d+ with \\d+ data points"));
    static const QRegularExpression seriesRe(
        QStringLiteral("highcharts-series-(\\d+)\\s+highcharts-areaspline-series\"[^>]*"
                       "transform=\"translate\\(([-\\d.]+),\\s*([-\\d.]+)\\)\""));
    // Matching the whole quoted attribute keeps longer class names that start the same way from
    // matching.
    static const QString graphClass = QStringLiteral("class=\"highcharts-graph\"");
    static const QString areaClass = QStringLiteral("class=\"highcharts-area\"");

    TStainSpectra result;
    const TAxisCalibration xAxis = CalibrateAxis(svg, u"highcharts-xaxis-labels", {}, u"x");
    const TAxisCalibration yAxis =
        CalibrateAxis(svg, u"highcharts-yaxis-labels", u"text-anchor=\"end\"", u"y");

    // text holds the same characters as svg, so positions found by the regular expressions over
    // text are valid in svg for the forward searches below.
    const QString text = svg.toString();
    if (const QRegularExpressionMatch m = nameRe.match(text); m.hasMatch())
        result.Name = m.captured(1);

    // Each search goes forward only, and a path serves the first series before it only, so
    // the work stays in proportion to the text however many series headers it holds.
    NextOccurrence nextGraph(svg, graphClass), nextArea(svg, areaClass);
    NextOccurrence nextGraphD(svg, u"d=\""), nextAreaD(svg, u"d=\"");
    NextOccurrence graphEnd(svg, u"\""), areaEnd(svg, u"\"");
    const auto pathAt = [&svg](NextOccurrence& d, NextOccurrence& end, qsizetype from,
                               qsizetype& dAt) {
        dAt = d.From(from);
        // 3 is the length of d=", so the path runs from just after it to the next quote; a missing
        // d attribute or closing quote yields an empty view and therefore no points.
        const qsizetype close = dAt < 0 ? -1 : end.From(dAt + 3);
        return close < 0 ? QStringView() : svg.mid(dAt + 3, close - dAt - 3);
    };
    qsizetype lastGraph = -1, lastArea = -1;
    std::vector<TRawSeries> series;
    for (auto it = seriesRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double tx = ParseFloatOrNaN(m.capturedView(2));
        const double ty = ParseFloatOrNaN(m.capturedView(3));
        const qsizetype start = m.capturedStart(0);
        const qsizetype g = nextGraph.From(start);
        // A header whose next graph path was already taken by the previous header is skipped, so
        // each path belongs to one series only.
        if (g < 0 || g == lastGraph)
            continue;
        lastGraph = g;
        qsizetype dAt = -1;
        const QStringView path = pathAt(nextGraphD, graphEnd, g, dAt);
        const QStringView attrs = dAt < 0 ? QStringView() : svg.mid(g, dAt - g);
        TRawSeries raw;
        raw.Points = ParsePathPoints(path, tx, ty, xAxis, yAxis);
        if (raw.Points.size() < 10) {
            // A short graph line is drawn from few points; the filled outline has them all.
            const qsizetype a = nextArea.From(start);
            if (a >= 0 && a != lastArea) {
                lastArea = a;
                qsizetype areaD = -1;
                raw.Points =
                    ParsePathPoints(pathAt(nextAreaD, areaEnd, a, areaD), tx, ty, xAxis, yAxis);
            }
        }
        raw.Dashed = attrs.contains(u"stroke-dasharray");
        // Curves with fewer than two points are dropped.
        if (raw.Points.size() >= 2)
            series.push_back(std::move(raw));
    }

    // A lone curve is taken as the emission.
    if (series.size() == 1) {
        result.Emission = std::move(series[0].Points);
    } else if (series.size() >= 2) {
        // Stable, so curves of equal length keep their document order.
        std::stable_sort(series.begin(), series.end(),
                         [](const TRawSeries& a, const TRawSeries& b) {
                             return a.Points.size() > b.Points.size();
                         });
        // Of the two longest curves, the one whose peak lies at the longer wavelength becomes the
        // emission; when the peaks are equal, the second in sorted order does. Example: peaks at
        // 495 and 519 nm make the 519 nm curve the emission. Curves beyond the second are not
        // used.
        const bool firstIsExcitation =
            PeakWavelength(series[1].Points) >= PeakWavelength(series[0].Points);
        TRawSeries& ex = firstIsExcitation ? series[0] : series[1];
        TRawSeries& em = firstIsExcitation ? series[1] : series[0];
        result.Excitation = std::move(ex.Points);
        result.Emission = std::move(em.Points);
    }
    return result;
}

TStainSpectra ExtractStainSpectraFromSVGFile(const QString& fileName) {
    return ExtractStainSpectraFromSVG(common::ReadTextFile(fileName));
}

} // namespace lumora::spectra
