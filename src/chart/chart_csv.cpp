/*
 * Writes the chart's data as CSV text and saves it. The first row holds each series' caption and
 * the second holds "#" with an X,Y pair per series. Each further row holds the point index, then
 * every series' X and Y as fixed-width scientific numbers, or two empty cells where a series has
 * no point at that index. The text is converted to the ANSI code page and written to the file in
 * one piece.
 */
#include "chart/chart_csv.h"

#include "chart/chart_core.h"
#include "common/ansi_codepage.h"
#include "common/whole_file_writer.h"

#include <charconv>
#include <cmath>

namespace lumora::chart {

namespace {

// Sign (1) + "d." and 14 decimals (16) + 'E' (1) + exponent sign (1) + 4 exponent digits (4) = 23.
constexpr int kNumberWidth = 23;

} // namespace

QString ChartCsvNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("Nan").rightJustified(kNumberWidth);
    if (std::isinf(value))
        return QString::fromLatin1(value > 0 ? "+Inf" : "-Inf").rightJustified(kNumberWidth);
    char digits[40];
    // 14 decimals after the first digit: the value rounded to 15 significant digits.
    const auto res = std::to_chars(digits, digits + sizeof digits, std::abs(value),
                                   std::chars_format::scientific, 14);
    const std::string_view text(digits, size_t(res.ptr - digits));
    const size_t e = text.find('e');
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped. For example, 1234.5 gives
    // "1.23450000000000e+03", which becomes " 1.23450000000000E+0003".
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    QString out;
    out.reserve(kNumberWidth);
    out += value < 0 ? u'-' : u' ';
    out += QLatin1String(text.data(), qsizetype(e));
    out += u'E';
    out += exponent < 0 ? u'-' : u'+';
    out += QString::number(std::abs(exponent)).rightJustified(4, u'0');
    return out;
}

QByteArray ChartCsvBytes(const ChartCore& chart) {
    const auto& series = chart.Series;
    QString text;
    for (const auto& s : series)
        text += u',' + s->Caption + u',';
    text += QLatin1String("\r\n#");
    for (int i = 0; i < series.Count(); ++i)
        text += QLatin1String(",X,Y");
    text += QLatin1String("\r\n");
    const int rows = series.MaxCount();
    for (int j = 0; j < rows; ++j) {
        text += QString::number(j);
        for (const auto& s : series) {
            if (j < s->Count()) {
                text += u',' + ChartCsvNumber(double(s->GetXValue(j)));
                text += u',' + ChartCsvNumber(double(s->GetYValue(j)));
            } else {
                text += QLatin1String(",,");
            }
        }
        text += QLatin1String("\r\n");
    }
    return common::ToAnsi(text);
}

void WriteChartCsv(const ChartCore& chart, const QString& fileName) {
    common::WriteWholeFile(fileName, ChartCsvBytes(chart));
}

} // namespace lumora::chart
