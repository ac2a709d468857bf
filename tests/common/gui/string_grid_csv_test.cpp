/*
 * Tests the CSV helpers for string grids. SplitCsvLine splits one line into fields, IsBlankRow and
 * PadGridColumns shape the grid, and SaveGridToCsv and LoadGridFromCsv write and read a title
 * line, an instrument line and then one line for each row that is not blank. Saved files are
 * compared byte for byte, read back through LoadGridFromCsv, and read by Python's csv module as an
 * outside reader. Hand-written files cover LF line ends, quoted line breaks, extra fields and
 * empty input. The last test checks that a failed load or save leaves the model, the texts and the
 * disk unchanged.
 */
#include "common/csv_fields.h"
#include "common/error.h"
#include "common/gui/string_grid_csv.h"
#include "common/gui/string_table_model.h"
#include "gtest_qt.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;
using lumora::common::SplitCsvLine;

namespace {

// If the open fails, the test is marked failed but the function still returns an empty array,
// because EXPECT_TRUE does not stop the function.
QByteArray ReadBytes(const QString& fileName) {
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// If the open fails, ASSERT_TRUE returns only from this void helper. The calling test keeps
// running, and its later checks fail on their own.
void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Collects one model row from left to right. Cells takes the column first and the row second.
QStringList Row(const TStringTableModel& m, int row) {
    QStringList cells;
    for (int c = 0; c < m.columnCount(); ++c)
        cells << m.Cells(c, row);
    return cells;
}

// Each case pairs a raw line with its exact field list. An empty line gives one empty field, and a
// trailing comma gives a trailing empty field.
TEST(SplitCsvLine, Cases) {
    const struct {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"", {""}},
        {"a,b,", {"a", "b", ""}},
        {"a, b ,c", {"a", " b ", "c"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"ab\"c,d\"e,f", {"abc,de", "f"}},  // a quote opens anywhere in a field
        {"\"open,to end", {"open,to end"}}, // an unclosed quote runs to the end
        {"\"\"", {""}},
        {"x\"", {"x"}},
    };
    // Streaming the line into the failure message shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCsvLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST(StringGridCsv, BlankRowsAndPaddedColumns) {
    TStringTableModel m({"A", "B", "C"}, 3);
    // In Fatal mode the tester aborts on any model consistency violation raised while the model
    // changes below, including the column inserts done by PadGridColumns.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A cell of only spaces and a tab still leaves the row blank.
    m.SetCells(1, 0, " \t ");
    EXPECT_TRUE(IsBlankRow(m, 0));
    m.SetCells(2, 0, "x");
    EXPECT_FALSE(IsBlankRow(m, 0));
    TStringTableModel none({}, 2);
    EXPECT_TRUE(IsBlankRow(none, 0));

    // Padding to 5 columns adds two columns with generated headers and keeps the existing cells.
    PadGridColumns(m, 5);
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.ColumnHeader(3), "Col 4");
    EXPECT_EQ(m.ColumnHeader(4), "Col 5");
    EXPECT_EQ(m.Cells(2, 0), "x");
    PadGridColumns(m, 2); // never removes
    EXPECT_EQ(m.columnCount(), 5);
}

TEST(StringGridCsv, FileLayout) {
    QTemporaryDir dir;
    const QString file = dir.filePath("panel.csv");
    TStringTableModel m({"A", "B", "C"}, 3);
    m.SetCells(0, 0, " CD4 ");
    m.SetCells(1, 0, "Alexa \"488\"");
    m.SetCells(2, 0, "a,b");
    m.SetCells(0, 2, "CD8");
    // The title and instrument are passed with surrounding blanks, and the expected bytes show
    // them trimmed.
    SaveGridToCsv(m, file, "  My, panel\t", "  Cyto,405nm, 488nm ");
    // The expected bytes start with a byte order mark and use CRLF line ends. The title is quoted
    // because it holds a comma, while the instrument is written unquoted. Quotes inside a cell are
    // doubled, and a cell with a comma is quoted. Blank row 1 is left out, and row 2 keeps its
    // empty trailing fields, so every row has three fields.
    const QByteArray want = "\xEF\xBB\xBF"
                            "\"My, panel\"\r\n"
                            "Cyto,405nm, 488nm\r\n"
                            "CD4,\"Alexa \"\"488\"\"\",\"a,b\"\r\n"
                            "CD8,,\r\n";
    EXPECT_EQ(ReadBytes(file), want);

    // Unquoted title, unicode cell.
    m.SetCells(1, 2, QString::fromUtf8("\xC2\xB5-Beads"));
    // An empty instrument still takes a line, so the title line is followed by an empty line.
    SaveGridToCsv(m, file, "Panel", "");
    EXPECT_TRUE(ReadBytes(file).startsWith("\xEF\xBB\xBFPanel\r\n\r\n"));
    EXPECT_TRUE(ReadBytes(file).endsWith("CD8,\xC2\xB5-Beads,\r\n"));
}

TEST(StringGridCsv, RoundTrip) {
    QTemporaryDir dir;
    const QString file = dir.filePath("panel.csv");
    // Rows 1 and 3 stay blank.
    TStringTableModel m({"A", "B", "C"}, 4);
    m.SetCells(0, 0, "Cells");
    m.SetCells(1, 0, "He said \"yes\", twice");
    m.SetCells(0, 2, "Beads");
    m.SetCells(2, 2, "PE-Cy7");
    // The title needs quoting and doubled quotes. The instrument ends in a comma and must still
    // read back whole.
    SaveGridToCsv(m, file, "Panel \"A\", day 1", "None,");

    // The target starts with 20 rows and its own headers, so the load must cut the rows down to
    // the file's data lines.
    TStringTableModel back({"x", "y", "z"}, 20);
    QAbstractItemModelTester tester(&back, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QString title, instrument;
    LoadGridFromCsv(back, file, title, instrument);
    EXPECT_EQ(title, "Panel \"A\", day 1");
    EXPECT_EQ(instrument, "None,");
    ASSERT_EQ(back.rowCount(), 2); // the blank rows left no line
    EXPECT_EQ(Row(back, 0), QStringList({"Cells", "He said \"yes\", twice", ""}));
    EXPECT_EQ(Row(back, 1), QStringList({"Beads", "", "PE-Cy7"}));
    EXPECT_EQ(back.ColumnHeader(0), "x"); // headers are not in the file
}

// The file must read correctly in other programs: Python's csv module stands in for them.
TEST(StringGridCsv, ReadByAnIndependentCsvReader) {
    // The test is skipped, not failed, on machines without python3.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("panel.csv");
    TStringTableModel m({"A", "B", "C"}, 3);
    m.SetCells(0, 0, "Cells");
    m.SetCells(1, 0, "CD45RA, naive");
    m.SetCells(2, 0, "Dye \"X\"");
    m.SetCells(0, 1, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    SaveGridToCsv(m, file, "Title, with comma", "Inst,405nm");
    QProcess p;
    // Opening with newline='' lets csv handle CR LF and quoted line breaks itself, and utf-8-sig
    // drops the leading byte order mark. The script prints all rows as JSON.
    p.start(python, {"-c",
                     "import csv,json,sys\n"
                     "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                     "    print(json.dumps(list(csv.reader(f))))\n",
                     file});
    // The 30-second limit turns a hung interpreter into a test failure instead of a block.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString got = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_EQ(got, QString::fromUtf8("[[\"Title, with comma\"], [\"Inst\", \"405nm\"], "
                                     "[\"Cells\", \"CD45RA, naive\", \"Dye \\\"X\\\"\"], "
                                     "[\"\\u00e9t\\u00e9\", \"\", \"\"]]"));
}

// Quoted fields may hold line breaks: a title and cells written over several lines read back
// as they were, and the rows after them stay rows.
TEST(StringGridCsv, LineBreaksInsideQuotesReadBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath("panel.csv");
    TStringTableModel m({"A", "B", "C"}, 4);
    // The cells hold LF, CR LF, commas and quotes, and one cell is a single quote character. All
    // of them must survive the round trip.
    m.SetCells(0, 0, "two\nlines");
    m.SetCells(1, 0, "CR LF\r\ninside, and \"quotes\"");
    m.SetCells(2, 0, "x");
    m.SetCells(0, 2, "last");
    m.SetCells(2, 2, "\"");
    SaveGridToCsv(m, file, "Title\nsecond line", "\"Inst, 5L\",405nm");

    TStringTableModel back({"x", "y", "z"}, 20);
    QString title, instrument;
    LoadGridFromCsv(back, file, title, instrument);
    EXPECT_EQ(title, "Title\nsecond line");
    EXPECT_EQ(instrument, "\"Inst, 5L\",405nm");
    ASSERT_EQ(back.rowCount(), 2);
    EXPECT_EQ(Row(back, 0), QStringList({"two\nlines", "CR LF\r\ninside, and \"quotes\"", "x"}));
    EXPECT_EQ(Row(back, 1), QStringList({"last", "", "\""}));

    // A file of another program: LF line ends, a quoted field over two lines.
    WriteBytes(file, "T\nDev,405\na,\"b\nc\",d\ne\n");
    LoadGridFromCsv(back, file, title, instrument);
    ASSERT_EQ(back.rowCount(), 2);
    EXPECT_EQ(Row(back, 0), QStringList({"a", "b\nc", "d"}));
    EXPECT_EQ(Row(back, 1), QStringList({"e", "", ""}));
}

TEST(StringGridCsv, LoadingOddFiles) {
    QTemporaryDir dir;
    const QString file = dir.filePath("in.csv");
    QString title, instrument;

    // More fields than columns; blank and comma-only lines make no row; LF line ends.
    WriteBytes(file, "T\nDev,405\n1,2,3,4,5\n   \n , ,,\nx\n");
    TStringTableModel m({"A", "B", "C"}, 20);
    // A stale cell in row 5 must be gone after the load, which leaves only two rows.
    m.SetCells(0, 5, "old");
    LoadGridFromCsv(m, file, title, instrument);
    EXPECT_EQ(title, "T");
    EXPECT_EQ(instrument, "Dev,405");
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.ColumnHeader(3), "Col 4");
    EXPECT_EQ(m.ColumnHeader(4), "Col 5");
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(Row(m, 0), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Row(m, 1), QStringList({"x", "", "", "", ""}));

    // One line: a title, no instrument, no rows.
    WriteBytes(file, "\xEF\xBB\xBFOnly\r\n");
    LoadGridFromCsv(m, file, title, instrument);
    EXPECT_EQ(title, "Only");
    EXPECT_EQ(instrument, "");
    EXPECT_EQ(m.rowCount(), 0);

    // An empty file empties the grid and gives empty texts.
    m.SetRowCount(3);
    WriteBytes(file, "");
    // The texts are preset, so the checks prove the load overwrites them with empty strings.
    title = instrument = "stale";
    LoadGridFromCsv(m, file, title, instrument);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(title, "");
    EXPECT_EQ(instrument, "");

    // A title that is only a quote stays as it is.
    WriteBytes(file, "\"\r\nx\r\n");
    LoadGridFromCsv(m, file, title, instrument);
    EXPECT_EQ(title, "\"");
}

TEST(StringGridCsv, FailuresChangeNothing) {
    QTemporaryDir dir;
    TStringTableModel m({"A"}, 2);
    m.SetCells(0, 1, "keep");
    QString title = "t", instrument = "i";
    // The checks after the throw show that nothing was changed before it.
    EXPECT_THROW(LoadGridFromCsv(m, dir.filePath("missing.csv"), title, instrument), lumora::Error);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.Cells(0, 1), "keep");
    EXPECT_EQ(title, "t");
    EXPECT_EQ(instrument, "i");

    // Writing into a folder that does not exist fails and leaves no file.
    const QString bad = dir.filePath("no/such/folder/p.csv");
    // The save throws when the folder is missing, and no partial file is left at that path.
    EXPECT_THROW(SaveGridToCsv(m, bad, "t", ""), lumora::Error);
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace
