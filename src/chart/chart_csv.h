#pragma once
// The chart's data as a CSV file: a caption line, a "#,X,Y,..." line, then one line per point
// index with every series' X and Y in a fixed 23-character scientific form. Written in the
// Windows-1252 code page with CR LF line ends; nothing reads the format back.
#include <QByteArray>
#include <QString>

namespace lumora::chart {

class ChartCore;

// A value in the 23-character form: a sign position (blank or "-"), one digit, ".", fourteen
// digits, "E", the exponent's sign and four digits (" 1.50000000000000E+0000"); the digits are
// the value's rounded to 15 significant digits. Infinities and NaN are "+Inf", "-Inf" and
// "Nan", right-aligned in 23 characters.
QString ChartCsvNumber(double value);

// The whole file's bytes for the chart's series.
QByteArray ChartCsvBytes(const ChartCore& chart);

// Writes ChartCsvBytes to fileName whole (a temporary file, then a rename; an existing file is
// replaced). Raises lumora::Error when the file cannot be written.
void WriteChartCsv(const ChartCore& chart, const QString& fileName);

} // namespace lumora::chart
