/*
 * Tests TFCStringGrid, a grid split into a fixed title part and a scrolling data part that share
 * one string model and its rows. Title columns are addressed with negative numbers, -1 being the
 * rightmost title, and sit in model columns 0 to fixed-1, with data columns after them. The tests
 * cover model consistency while resizing, and colours and flags at out-of-range indices. They also
 * cover header turning in Tune through the rotated text helpers, CSV export and load with a round
 * trip, and keeping the two parts level while scrolling.
 */
#include "common/error.h"
#include "common/gui/fixed_column_grid.h"
#include "common/gui/rotated_text.h"
#include "common/gui/string_grid_model.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/python_csv.h"
#include "support/shots.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {
// Opaque white in the grid's ARGB colour type, the colour that new or out-of-range columns and
// rows report.
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;
}

TEST(FixedColumnGridTest, StartsWithOneTitleColumnAndNoRows) {
    TFCStringGrid grid;
    EXPECT_EQ(grid.FixedColCount(), 1);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.HeaderHeight(), 16.0f);
    EXPECT_EQ(grid.RowTitleAngle(), 0.0f);
    EXPECT_FALSE(grid.DefaultDrawRowTitle());
}

TEST(FixedColumnGridTest, ModelPassesTheModelTester) {
    TFCStringGrid grid;
    // Fatal mode stops at the first inconsistent model signal during the resizes below, including
    // shrinking the data columns after adding a title column.
    QAbstractItemModelTester tester(grid.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(5);
    grid.SetColumnCount(3);
    grid.SetFixedColCount(2);
    grid.SetColumnCount(1);
    grid.SetRowCount(2);
    // Two title columns plus one data column make three model columns.
    EXPECT_EQ(grid.Model()->columnCount(), 3);
}

TEST(FixedColumnGridTest, BothPartsShareRowsAndShowTheirOwnColumns) {
    TFCStringGrid grid;
    grid.SetRowCount(5);
    grid.SetColumnCount(3);
    EXPECT_EQ(grid.Fixed()->model()->rowCount(), 5);
    EXPECT_EQ(grid.Scrolling()->model()->rowCount(), 5);
    // The fixed part shows only model column 0, the single title column, and the scrolling part
    // hides it and shows data columns 1 to 3.
    EXPECT_FALSE(grid.Fixed()->isColumnHidden(0));
    EXPECT_TRUE(grid.Scrolling()->isColumnHidden(0));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_TRUE(grid.Fixed()->isColumnHidden(c));
        EXPECT_FALSE(grid.Scrolling()->isColumnHidden(c));
    }
}

TEST(FixedColumnGridTest, NegativeColumnsAddressTheTitles) {
    TFCStringGrid grid;
    grid.SetRowCount(2);
    grid.SetFixedColCount(2);
    grid.SetColumnCount(1);
    // With two title columns, -2 is model column 0, -1 is model column 1, and data column 0 is
    // model column 2.
    grid.SetCells(-2, 0, "first title");
    grid.SetCells(-1, 0, "last title");
    grid.SetCells(0, 0, "data");
    grid.SetHeads(-2, "A");
    grid.SetHeads(-1, "B");
    grid.SetHeads(0, "C");
    EXPECT_EQ(grid.StringModel()->Cells(0, 0), "first title");
    EXPECT_EQ(grid.StringModel()->Cells(1, 0), "last title");
    EXPECT_EQ(grid.StringModel()->Cells(2, 0), "data");
    EXPECT_EQ(grid.Heads(-2), "A");
    EXPECT_EQ(grid.Heads(-1), "B");
    EXPECT_EQ(grid.Heads(0), "C");
    // A new title column joins at the right of the titles, "NA" in every row.
    EXPECT_EQ(grid.Cells(-1, 1), "NA");
    // The older title column, now -2, was never written in row 1.
    EXPECT_EQ(grid.Cells(-2, 1), "");
    // Reads beyond the title columns (-3) and beyond the single data column (1) give empty text.
    EXPECT_EQ(grid.Cells(-3, 0), "");
    EXPECT_EQ(grid.Cells(1, 0), "");
}

TEST(FixedColumnGridTest, GrowingColumnsKeepsColoursAndFillsNewOnesWithNA) {
    TFCStringGrid grid;
    grid.SetRowCount(3);
    grid.SetColumnCount(2);
    grid.SetColors(0, 0xFF112233u);
    grid.SetColors(1, 0xFF445566u);
    grid.SetCells(1, 2, "kept");
    // Growing from 2 to 4 columns keeps the colours and texts already set, and the new columns get
    // white and "NA" in every row.
    grid.SetColumnCount(4);
    EXPECT_EQ(grid.Colors(0), 0xFF112233u);
    EXPECT_EQ(grid.Colors(1), 0xFF445566u);
    EXPECT_EQ(grid.Colors(2), kWhite);
    EXPECT_EQ(grid.Colors(3), kWhite);
    EXPECT_EQ(grid.Cells(1, 2), "kept");
    for (int c = 2; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(grid.Cells(c, r), "NA") << c << "," << r;
    // After shrinking to one column, column 1 is outside, so it reads as the default white.
    grid.SetColumnCount(1);
    EXPECT_EQ(grid.ColumnCount(), 1);
    EXPECT_EQ(grid.Colors(0), 0xFF112233u);
    EXPECT_EQ(grid.Colors(1), kWhite); // outside: the default
    // A colour set outside the columns does not add columns.
    grid.SetColors(5, 0xFF000000u);    // ignored
    EXPECT_EQ(grid.ColumnCount(), 1);
}

TEST(FixedColumnGridTest, RowCountKeepsOpaqueRowColoursAndWhitensTransparentOnes) {
    TFCStringGrid grid;
    grid.SetRowCount(3);
    grid.SetRowColors(0, 0xFF0000FFu);
    grid.SetRowColors(1, 0x00FF0000u);
    // Growing the rows keeps the opaque colour of row 0 and turns the fully transparent colour of
    // row 1 into white; new rows and reads outside the rows also give white.
    grid.SetRowCount(5);
    EXPECT_EQ(grid.RowColors(0), 0xFF0000FFu);
    EXPECT_EQ(grid.RowColors(1), kWhite);
    EXPECT_EQ(grid.RowColors(4), kWhite);
    EXPECT_EQ(grid.RowColors(5), kWhite);
    EXPECT_EQ(grid.RowColors(-1), kWhite);
}

TEST(FixedColumnGridTest, FlagsAndHeaderHeightIgnoreWhatIsOutOfRange) {
    TFCStringGrid grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    // Zero and negative heights are ignored, keeping the default 16, and a valid height reaches
    // both parts' headers.
    grid.SetHeaderHeight(0);
    EXPECT_EQ(grid.HeaderHeight(), 16.0f);
    grid.SetHeaderHeight(-3);
    EXPECT_EQ(grid.HeaderHeight(), 16.0f);
    grid.SetHeaderHeight(40);
    EXPECT_EQ(grid.HeaderHeight(), 40.0f);
    EXPECT_EQ(grid.Scrolling()->horizontalHeader()->height(), 40);
    EXPECT_EQ(grid.Fixed()->horizontalHeader()->height(), 40);
    grid.SetRowSelected(1, true);
    // Row 7 is outside the two rows, and column -1 is a title, so neither selection flag is
    // stored.
    grid.SetRowSelected(7, true);
    grid.SetColSelected(0, true);
    grid.SetColSelected(-1, true);
    EXPECT_TRUE(grid.RowSelected(1));
    EXPECT_FALSE(grid.RowSelected(7));
    EXPECT_TRUE(grid.ColSelected(0));
    EXPECT_FALSE(grid.ColSelected(-1));
    grid.SetColumnWidthFixed(1, true);
    // Unlike selection, the fixed-width flag accepts the title column -1.
    grid.SetColumnWidthFixed(-1, true);
    EXPECT_TRUE(grid.ColumnWidthFixed(1));
    EXPECT_TRUE(grid.ColumnWidthFixed(-1));
    EXPECT_FALSE(grid.ColumnWidthFixed(0));
    grid.SetRowTitleOrientation(30);
    EXPECT_EQ(grid.RowTitleAngle(), 30.0f);
}

// These checks show the fitting rule. Text whose padded box already fits flat, or empty text,
// gives 0 for a width limit. A limit below the box height gives 90, since even upright the text
// does not fit. A limit in between gives an angle between the two.
TEST(RotatedTextTest, FitAnglesFollowTheTextBox) {
    const QFontMetricsF m(QFont("DejaVu Sans", 10));
    const QString text = "Alexa Fluor 488";
    const double w = PaddedTextRect(m, text).width();
    const double h = PaddedTextRect(m, text).height();
    EXPECT_EQ(FitAngleToWidth(m, "", 5), 0);
    EXPECT_EQ(FitAngleToWidth(m, text, w + 1), 0);
    EXPECT_EQ(FitAngleToWidth(m, text, h - 1), 90);
    const double a = FitAngleToWidth(m, text, 40);
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 90);
    // At that angle the turned box is 40 wide (the 1 unit of the bounds' widening apart).
    EXPECT_NEAR(RotatedTextBounds(m, text, -a).width(), 40 + 1, 1e-6);
    // The height fit is the mirror case: empty text or a limit above the box width gives 90, and a
    // limit below the box height gives 0.
    EXPECT_EQ(FitAngleToHeight(m, "", 5), 90);
    EXPECT_EQ(FitAngleToHeight(m, text, w + 1), 90);
    EXPECT_EQ(FitAngleToHeight(m, text, h - 1), 0);
    const double b = FitAngleToHeight(m, text, 30);
    // The turned box is 30 tall plus the same 1 unit of widening as above; this check uses a
    // positive angle where the width check used -a.
    EXPECT_NEAR(RotatedTextBounds(m, text, b).height(), 30 + 1, 1e-6);
}

TEST(FixedColumnGridTest, TuneSizesFreeColumnsAndTurnsHeadersThatDoNotFit) {
    TFCStringGrid grid;
    grid.resize(600, 300);
    grid.SetRowCount(2);
    grid.SetColumnCount(3);
    grid.SetHeads(0, "a rather long column header");
    grid.SetHeads(1, "x");
    grid.SetHeads(2, "kept");
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            grid.SetCells(c, r, "0.1");
    // Data column 2 is model column 3 of the scrolling view, because one title column comes first,
    // so its width is set to 77 there directly.
    grid.SetColumnWidthFixed(2, true);
    grid.Scrolling()->setColumnWidth(3, 77);
    grid.Tune(10, 0);

    const QFontMetricsF m(grid.Scrolling()->font());
    const double digit = m.horizontalAdvance("0");
    // The cell width is the wider of the minimum 10 passed to Tune and the width of the text
    // "0.1".
    const double cellWidth = std::max(10.0, m.horizontalAdvance("0.1"));
    // The long header is turned to fit the cell width; its turned box sets the header height.
    const double angle = -FitAngleToWidth(m, "a rather long column header", cellWidth);
    EXPECT_LT(angle, 0);
    // The turned header stores the negative angle, and "x" fits flat, so its angle stays 0.
    EXPECT_FLOAT_EQ(grid.HeadOrientations(0), float(angle));
    EXPECT_FLOAT_EQ(grid.HeadOrientations(1), 0.0f);
    const QRectF bounds = RotatedTextBounds(m, "a rather long column header", angle);
    // The header height becomes the height of the turned box of the long header.
    EXPECT_NEAR(grid.HeaderHeight(), bounds.height(), 1e-3);
    // Data column 0 (model column 1) takes the wider of cell and turned header plus one and a half
    // digit widths, rounded.
    EXPECT_EQ(grid.Scrolling()->columnWidth(1),
              int(std::lround(std::max(cellWidth, bounds.width()) + 1.5 * digit)));
    EXPECT_GE(grid.Scrolling()->columnWidth(2), int(10 + 1.5 * digit));
    // The width-fixed column keeps its 77.
    EXPECT_EQ(grid.Scrolling()->columnWidth(3), 77);
}

TEST(FixedColumnGridTest, ExportQuotesOnlyWhatNeedsItAndEndsEveryLineWithCrLf) {
    QTemporaryDir dir;
    TFCStringGrid grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    grid.SetHeads(-1, "E-RANK = 1.5");
    grid.SetHeads(0, "PE, Cy5");
    grid.SetHeads(1, "FITC");
    grid.SetCells(-1, 0, "say \"hi\"");
    grid.SetCells(0, 0, "1.5");
    grid.SetCells(1, 0, "line\nbreak");
    grid.SetCells(-1, 1, "Café");
    grid.SetCells(0, 1, "");
    grid.SetCells(1, 1, "x");
    const QString file = dir.filePath("grid.csv");
    // Only fields holding a comma, a quote or a line break are quoted, with inner quotes doubled.
    // é is written as the single byte E9, the title header leads the header line, and every line,
    // the last one too, ends in CR LF.
    grid.ExportToCSV(file);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, QByteArray("E-RANK = 1.5,\"PE, Cy5\",FITC\r\n"
                                "\"say \"\"hi\"\"\",1.5,\"line\nbreak\"\r\n"
                                "Caf\xE9,,x\r\n"));
    // A second parser must recover each field exactly, the embedded line break and the doubled
    // quotes included.
    const auto rows = lumora::support::ReadCsvWithPython(file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList({"E-RANK = 1.5", "PE, Cy5", "FITC"}));
    EXPECT_EQ(rows[1], QStringList({"say \"hi\"", "1.5", "line\nbreak"}));
    EXPECT_EQ(rows[2], QStringList({"Café", "", "x"}));
}

TEST(FixedColumnGridTest, ExportToAFolderThatDoesNotExistRaises) {
    QTemporaryDir dir;
    TFCStringGrid grid;
    grid.SetRowCount(1);
    // The export makes no folders: it throws lumora::Error and leaves no file behind.
    EXPECT_THROW(grid.ExportToCSV(dir.filePath("missing/folder/grid.csv")), lumora::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/grid.csv")));
}

TEST(FixedColumnGridTest, TitlesStayLevelWithTheirRowsWhenScrolledToTheEnd) {
    TFCStringGrid grid;
    grid.resize(300, 200);
    grid.SetRowCount(40);
    grid.SetColumnCount(30);
    for (int r = 0; r < 40; ++r)
        grid.SetCells(-1, r, QStringLiteral("row %1").arg(r));
    grid.Tune(10, 0);
    grid.show();
    QApplication::processEvents();
    // The check below is meant for a data part that shows a horizontal scroll bar, so the test
    // requires one.
    ASSERT_TRUE(grid.Scrolling()->horizontalScrollBar()->isVisible());
    grid.Scrolling()->verticalScrollBar()->setValue(
        grid.Scrolling()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(grid.TopRow(), 0);
    // Both the top visible row and the last row, 39, must sit at the same viewport height in both
    // parts.
    for (int r : {grid.TopRow(), 39})
        EXPECT_EQ(grid.Fixed()->rowViewportPosition(r), grid.Scrolling()->rowViewportPosition(r))
            << r;
    // Scrolling the titles moves the data part too.
    grid.Fixed()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(grid.Scrolling()->verticalScrollBar()->value(), 0);
    // The screenshot is taken only when a shot folder is set, after scrolling near the end both
    // ways.
    const QString shots = lumora::support::ShotFolder();
    if (!shots.isEmpty()) {
        grid.SetTopRow(38);
        grid.SetLeftCol(28);
        QApplication::processEvents();
        grid.grab().save(shots + "/grid_scrolled.png");
    }
}

TEST(FixedColumnGridTest, LoadFromCsvReadsTheLayoutExportWrites) {
    QTemporaryDir dir;
    const QString file = dir.filePath("grid.csv");
    // A UTF-8 file with a byte-order mark; a quoted field holding a comma and a quote; a short
    // line, a long line and a line ending in a comma.
    ASSERT_TRUE(
        lumora::support::WriteFile(file, QByteArray("\xEF\xBB\xBFTitle,A,\"B, \"\"C\"\"\"\r\n"
                                                    "r1,1,2\r\n"
                                                    "r2,3\r\n"
                                                    "Caf\xC3\xA9,4,5,6\r\n"
                                                    "r4,7,\r\n")));
    TFCStringGrid grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(1);
    // The grid starts with 2 rows, 1 column and "old" in a cell, to show that loading reads over
    // earlier content.
    grid.SetCells(0, 1, "old");
    grid.LoadFromCSV(file);
    EXPECT_EQ(grid.RowCount(), 4) << "one row per line after the header";
    // Four lines follow the header, and the widest, "Café,4,5,6", has a title and three fields.
    EXPECT_EQ(grid.ColumnCount(), 3) << "the widest line: a title and three data fields";
    // The byte-order mark is not part of the first header.
    EXPECT_EQ(grid.Heads(-1), "Title");
    EXPECT_EQ(grid.Heads(0), "A");
    EXPECT_EQ(grid.Heads(1), "B, \"C\"");
    EXPECT_EQ(grid.Cells(-1, 0), "r1");
    EXPECT_EQ(grid.Cells(1, 0), "2");
    EXPECT_EQ(grid.Cells(0, 1), "3") << "read over the old text";
    EXPECT_EQ(grid.Cells(1, 1), "NA") << "a cell the short line does not reach keeps its text";
    // With the byte-order mark, the two bytes of é decode as UTF-8; the round trip below loads a
    // file without a mark, where é is one byte.
    EXPECT_EQ(grid.Cells(-1, 2), "Café");
    EXPECT_EQ(grid.Cells(2, 2), "6");
    EXPECT_EQ(grid.Cells(0, 3), "7");
    EXPECT_EQ(grid.Cells(1, 3), "") << "a line ending in a comma ends in an empty field";
}

TEST(FixedColumnGridTest, ExportedGridLoadsBackTheSame) {
    QTemporaryDir dir;
    TFCStringGrid grid;
    grid.SetRowCount(2);
    grid.SetColumnCount(2);
    grid.SetHeads(-1, "E-RANK = 1.5");
    grid.SetHeads(0, "PE, Cy5");
    grid.SetHeads(1, "FITC");
    grid.SetCells(-1, 0, "say \"hi\"");
    grid.SetCells(0, 0, "1.5");
    grid.SetCells(1, 0, "0.25");
    grid.SetCells(-1, 1, "Café"); // Windows-1252 in the file
    // An empty cell must come back empty, not as "NA".
    grid.SetCells(0, 1, "");
    grid.SetCells(1, 1, "x");
    const QString file = dir.filePath("grid.csv");
    grid.ExportToCSV(file);
    TFCStringGrid back;
    back.LoadFromCSV(file);
    ASSERT_EQ(back.RowCount(), 2);
    ASSERT_EQ(back.ColumnCount(), 2);
    for (int c = -1; c < 2; ++c) {
        EXPECT_EQ(back.Heads(c), grid.Heads(c)) << c;
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(back.Cells(c, r), grid.Cells(c, r)) << c << "," << r;
    }
}

TEST(FixedColumnGridTest, LoadingAMissingFileRaisesAndChangesNothing) {
    QTemporaryDir dir;
    TFCStringGrid grid;
    grid.SetRowCount(1);
    grid.SetColumnCount(1);
    grid.SetCells(0, 0, "kept");
    // The missing file throws before the grid is touched, so the row count and the text stay.
    EXPECT_THROW(grid.LoadFromCSV(dir.filePath("missing.csv")), lumora::Error);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "kept");
}
