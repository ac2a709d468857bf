/*
 * Tests the chart's CSV export. ChartCsvNumber turns each tested double into a 23-character field
 * holding a sign or space, 14 decimals and a signed four-digit exponent, with non-finite values
 * right-aligned. ChartCsvBytes and WriteChartCsv write a caption line, a header line and one line
 * per point index, each ending in CRLF. One test reads a written file back with Python's csv
 * module to check the layout independently; another checks that a failed write throws and leaves
 * no file behind.
 */
#include "chart/chart_core.h"
#include "chart/chart_csv.h"
#include "chart/chart_series.h"
#include "common/error.h"
#include "support/files.h"
#include "support/python_csv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::chart;

namespace {

// Adds a line series with the given caption and points.
TKwLineSeries* AddSeries(ChartCore& chart, const QString& caption, std::vector<float> x,
                         std::vector<float> y) {
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->Caption = caption;
    s->AddXY(x, y);
    return s;
}

} // namespace

TEST(ChartCsvNumber, FixedTwentyThreeCharacterScientificForm) {
    const double inf = std::numeric_limits<double>::infinity();
    // double(0.1f) prints the float's exact widened value rather than 0.1, and the non-finite
    // values fill the same 23 characters.
    const std::pair<double, const char*> cases[] = {
        {1.5, " 1.50000000000000E+0000"},
        {0, " 0.00000000000000E+0000"},
        {-0.25, "-2.50000000000000E-0001"},
        {2, " 2.00000000000000E+0000"},
        {123456.789, " 1.23456789000000E+0005"},
        {1e-300, " 1.00000000000000E-0300"},
        {-1.7976931348623157e308, "-1.79769313486232E+0308"},
        {double(0.1f), " 1.00000001490116E-0001"},
        {inf, "                   +Inf"},
        {-inf, "                   -Inf"},
        {std::numeric_limits<double>::quiet_NaN(), "                    Nan"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ChartCsvNumber(value), QString::fromLatin1(text));
        EXPECT_EQ(ChartCsvNumber(value).size(), 23);
    }
}

TEST(ChartCsv, OneSeriesGivesTheCaptionLineTheHeaderAndOneLinePerPoint) {
    ChartCore chart;
    AddSeries(chart, QStringLiteral("A"), {1.5f, 3}, {2, -0.25f});
    // The caption line leaves the index column empty, puts the caption in the X column and leaves
    // the Y column empty. Each data line starts with the point index, and the sign or space of
    // each field follows its comma.
    EXPECT_EQ(ChartCsvBytes(chart),
              QByteArray(",A,\r\n"
                         "#,X,Y\r\n"
                         "0, 1.50000000000000E+0000, 2.00000000000000E+0000\r\n"
                         "1, 3.00000000000000E+0000,-2.50000000000000E-0001\r\n"));
}

TEST(ChartCsv, NoSeriesGivesAnEmptyLineAndAHash) {
    ChartCore chart;
    EXPECT_EQ(ChartCsvBytes(chart), QByteArray("\r\n#\r\n"));
}

// Read back by Python's csv module: the shorter series leaves its cells empty, captions keep
// their Windows-1252 characters.
TEST(ChartCsv, ReadBackByAnIndependentParser) {
    ChartCore chart;
    AddSeries(chart, QStringLiteral("Alexa 488 \u00b5"), {1, 2, 3}, {10, 20, 30});
    AddSeries(chart, QStringLiteral("B"), {5}, {-7});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.csv"));
    WriteChartCsv(chart, file);
    // The raw bytes are checked for the CRLF line of index 2 before any parsing.
    EXPECT_TRUE(lumora::support::ReadFile(file).contains("\r\n2, 3.00000000000000E+0000"));
    const auto rows = lumora::support::ReadCsvWithPython(file);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], QStringList({"", QStringLiteral("Alexa 488 \u00b5"), "", "B", ""}));
    EXPECT_EQ(rows[1], QStringList({"#", "X", "Y", "X", "Y"}));
    EXPECT_EQ(rows[2].size(), 5);
    EXPECT_EQ(rows[2][0], "0");
    EXPECT_DOUBLE_EQ(rows[2][1].toDouble(), 1);
    EXPECT_DOUBLE_EQ(rows[2][4].toDouble(), -7);
    // Series B has one point, so the rows for indexes 1 and 2 keep its two cells present but
    // empty, five fields in each row.
    for (int r = 3; r <= 4; ++r) {
        EXPECT_EQ(rows[size_t(r)].size(), 5);
        EXPECT_EQ(rows[size_t(r)][3], "");
        EXPECT_EQ(rows[size_t(r)][4], "");
    }
    EXPECT_DOUBLE_EQ(rows[4][2].toDouble(), 30);
}

TEST(ChartCsv, UnwritableFileRaisesAndLeavesNoFile) {
    ChartCore chart;
    AddSeries(chart, QStringLiteral("A"), {1}, {2});
    QTemporaryDir dir;
    // The parent directory does not exist, so the file cannot be created, and WriteChartCsv throws
    // lumora::Error.
    const QString file = dir.filePath(QStringLiteral("missing/chart.csv"));
    EXPECT_THROW(WriteChartCsv(chart, file), lumora::Error);
    EXPECT_FALSE(QFile::exists(file));
}
