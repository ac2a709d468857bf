/*
 * Tests writing a grid or an item model to a CSV file, along with helpers for grids and bitmaps.
 * GridToCsvFile writes a QTableWidget from a start column and a start row, with an optional row
 * mask. Rows the mask leaves out become empty lines, and any text, including text Windows-1252
 * lacks, reads back through ReadCsvMatrix. ModelRowsToCsvFile writes the listed rows of a model in
 * the order given. Further tests cover clearing cells, numbering rows, sizing columns to their
 * text, fitting a bitmap on white and turning an int matrix into grey levels.
 */
#include "common/ansi_codepage.h"
#include "common/csv_matrix.h"
#include "common/error.h"
#include "common/gui/bitmap_helpers.h"
#include "common/gui/grid_csv.h"
#include "common/gui/grid_helpers.h"
#include "common/paint/canvas.h"
#include "gtest_qt.h"
#include "pixel_tools.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Reads the raw bytes so that the tests see the encoding and line ends exactly.
QByteArray ReadAll(const QString& name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Headers are H0, H1 and so on, and each cell is its column letter plus row number: column 1, row
// 3 is b3.
void Fill(QTableWidget& grid, int cols, int rows) {
    grid.setColumnCount(cols);
    grid.setRowCount(rows);
    TStringGridHelper g(grid);
    for (int c = 0; c < cols; ++c)
        g.SetColumnHeader(c, QString("H%1").arg(c));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.SetCells(c, r, QString("%1%2").arg(QChar(u'a' + c)).arg(r));
}

} // namespace

TEST(GridCsv, MaskedRowsBecomeEmptyLines) {
    QTableWidget grid;
    Fill(grid, 3, 4);
    TStringGridHelper(grid).SetCells(2, 3, "x,\"y\"");
    QTemporaryDir dir;
    const QString name = dir.filePath("grid.csv");
    // Start column 1 and start row 0; the mask keeps rows 0 and 3, so rows 1 and 2 become empty
    // lines, and the cell with a comma and quotes is quoted with its quotes doubled.
    GridToCsvFile(grid, name, 1, 0, {true, false, false, true});
    EXPECT_EQ(ReadAll(name), "H1,H2\r\nb0,c0\r\n\r\n\r\nb3,\"x,\"\"y\"\"\"\r\n");

    // Start row 2 leaves only rows 2 and 3.
    GridToCsvFile(grid, name, 0, 2, {}); // overwrites; no mask writes every row
    EXPECT_EQ(ReadAll(name), "H0,H1,H2\r\na2,b2,c2\r\na3,b3,\"x,\"\"y\"\"\"\r\n");

    // Only row 0 has a mask entry, so three empty lines follow c0, one for each of rows 1 to 3.
    GridToCsvFile(grid, name, 2, 0, {true}); // rows past a short mask are left out
    EXPECT_EQ(ReadAll(name), "H2\r\nc0\r\n\r\n\r\n\r\n");
}

TEST(GridCsv, ModelRowsAreWrittenInTheOrderListedWithoutEmptyLines) {
    QStandardItemModel model(4, 3);
    for (int c = 0; c < 3; ++c)
        model.setHorizontalHeaderItem(c, new QStandardItem(QString("H%1").arg(c)));
    // This header contains a comma, so it must be quoted when written.
    model.setHorizontalHeaderItem(2, new QStandardItem(u"\u2193 H,2"_qs));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString("%1%2").arg(QChar(u'a' + c)).arg(r)));
    model.item(3, 2)->setText("x,\"y\"");
    QTemporaryDir dir;
    const QString name = dir.filePath("model.csv");
    ModelRowsToCsvFile(model, name, 1, {3, 0, 7, -1}); // rows outside the model are skipped
    const QByteArray bom = "\xEF\xBB\xBF";             // the arrow needs UTF-8
    // Rows come out as listed, 3 and then 0, from column 1 on; 7 and -1 give no line at all.
    EXPECT_EQ(ReadAll(name), bom + "H1,\"\xE2\x86\x93 H,2\"\r\nb3,\"x,\"\"y\"\"\"\r\nb0,c0\r\n");
    // Reading back drops the byte-order mark and unquotes the header that holds a comma.
    const TStringMatrix back = ReadCsvMatrix(name);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], TStringVector({"H1", u"\u2193 H,2"_qs}));
    EXPECT_EQ(back[1], TStringVector({"b3", "x,\"y\""}));

    ModelRowsToCsvFile(model, name, 0, {}); // the header line alone
    EXPECT_EQ(ReadAll(name), bom + "H0,H1,\"\xE2\x86\x93 H,2\"\r\n");
    // A missing folder throws instead of silently writing nothing.
    EXPECT_THROW(ModelRowsToCsvFile(model, dir.filePath("missing/m.csv"), 0, {0}), lumora::Error);
}

TEST(GridCsv, WritesWindows1252AndReportsAFolderItCannotWrite) {
    QTableWidget grid;
    Fill(grid, 1, 1);
    TStringGridHelper(grid).SetCells(0, 0, u"5 \u00B5g"_qs);
    QTemporaryDir dir;
    GridToCsvFile(grid, dir.filePath("g.csv"), 0, 0, {});
    // µ is written as a single byte, with no byte-order mark.
    EXPECT_EQ(ReadAll(dir.filePath("g.csv")), "H0\r\n5 \xB5g\r\n");
    EXPECT_THROW(GridToCsvFile(grid, dir.filePath("missing/g.csv"), 0, 0, {}), lumora::Error);
}

TEST(GridCsv, EveryTextReadsBackAsWritten) {
    // Windows-1252 bytes that also form UTF-8 ("\u00C3\u00A9" is C3 A9), a byte-order mark
    // spelt in Windows-1252, and characters Windows-1252 lacks.
    const QString texts[] = {u"\u00C3\u00A9t"_qs, u"\u00EF\u00BB\u00BFhead"_qs,
                             u"\u03B1-CD3 \u2192 \u4E2D"_qs, u"5 \u00B5g, \"quoted\""_qs,
                             u"plain"_qs};
    QTemporaryDir dir;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTableWidget grid;
        Fill(grid, 2, 1);
        TStringGridHelper(grid).SetCells(1, 0, text);
        const QString name = dir.filePath("round.csv");
        // Each pass overwrites the same file, so a result cannot come from an earlier text.
        GridToCsvFile(grid, name, 0, 0, {});
        const TStringMatrix back = ReadCsvMatrix(name);
        ASSERT_EQ(back.size(), 2u);
        ASSERT_EQ(back[1].size(), 2u);
        EXPECT_EQ(back[0][0], "H0");
        EXPECT_EQ(back[1][0], "a0");
        EXPECT_EQ(back[1][1], text);
    }
    // Text that Windows-1252 holds unambiguously keeps its single-byte form.
    QTableWidget grid;
    Fill(grid, 1, 1);
    TStringGridHelper(grid).SetCells(0, 0, u"caf\u00E9"_qs);
    GridToCsvFile(grid, dir.filePath("ansi.csv"), 0, 0, {});
    EXPECT_EQ(ReadAll(dir.filePath("ansi.csv")), "H0\r\ncaf\xE9\r\n");
}

TEST(GridCsv, ClearNumberAndAutoSize) {
    QTableWidget grid;
    Fill(grid, 3, 3);
    TStringGridHelper g(grid);
    int x = 0;
    g.SetObject(2, 2, &x);
    g.SetObject(0, 0, &x);
    // Clears the text from column 1 and row 1 onward and drops the objects there; cells in row 0
    // or column 0 keep both their text and their object.
    ClearGridCells(&grid, 1, 1);
    // A null grid is accepted and changes nothing.
    ClearGridCells(nullptr, 0, 0);
    EXPECT_EQ(g.Cells(0, 0), "a0");
    EXPECT_EQ(g.Cells(1, 0), "b0");
    EXPECT_EQ(g.Cells(0, 1), "a1");
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.Cells(2, 2), "");
    EXPECT_EQ(g.GetObject(2, 2), nullptr);
    EXPECT_EQ(g.GetObject(0, 0), &x);

    // Numbers go into column 0, where row 2 shows 3.
    NumberGridRows(grid);
    EXPECT_EQ(g.Cells(0, 2), "3");

    g.SetCells(1, 0, "  a much longer text  ");
    const QFontMetricsF metrics(grid.font());
    const double digit = metrics.horizontalAdvance("0");
    // A width is the trimmed text's advance plus one and a half digit widths; surrounding blanks
    // do not count.
    AutoSizeGridColumns(grid, 0, 0);
    EXPECT_NEAR(grid.columnWidth(1), metrics.horizontalAdvance("a much longer text") + 1.5 * digit,
                1);
    // The second argument acts as a lower bound: column 0 grows to 100 plus the padding.
    AutoSizeGridColumns(grid, 100, 0);
    EXPECT_NEAR(grid.columnWidth(0), 100 + 1.5 * digit, 1);
    // The third argument acts as an upper bound: column 1 shrinks to 30 plus the padding.
    AutoSizeGridColumns(grid, 0, 30);
    EXPECT_NEAR(grid.columnWidth(1), 30 + 1.5 * digit, 1);
    // a column of check boxes keeps its width
    grid.setColumnWidth(2, 60);
    for (int r = 0; r < 3; ++r) {
        g.SetCells(2, r, "");
        grid.item(r, 2)->setCheckState(Qt::Checked);
    }
    // A column of empty check box cells keeps the 60 set by hand.
    AutoSizeGridColumns(grid, 0, 0);
    EXPECT_EQ(grid.columnWidth(2), 60);
    grid.resize(400, 150);
    SaveForLooking(Snapshot(grid), "grid_autosized");
}

TEST(GridCsv, AutoSizeColumnsOfAModelView) {
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"A rather wide header", "B", "C"});
    QFont bold;
    bold.setBold(true);
    model.horizontalHeaderItem(0)->setFont(bold);
    model.setItem(0, 0, new QStandardItem("x"));
    model.setItem(1, 1, new QStandardItem("  a much longer text "));
    for (int r = 0; r < 2; ++r) {
        auto* check = new QStandardItem;
        check->setCheckState(Qt::Unchecked);
        model.setItem(r, 2, check);
    }
    QTableView view;
    view.setModel(&model);
    view.setColumnWidth(2, 60);
    AutoSizeGridColumns(view, 0, 0);
    const QFontMetricsF metrics(view.font());
    const double digit = metrics.horizontalAdvance("0");
    // Header text also gets the style's header margin on both sides and is measured in the
    // header's own bold font.
    const double margin =
        2.0 * view.horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    EXPECT_NEAR(
        view.columnWidth(0),
        QFontMetricsF(bold).horizontalAdvance("A rather wide header") + margin + 1.5 * digit, 1);
    EXPECT_NEAR(view.columnWidth(1), metrics.horizontalAdvance("a much longer text") + 1.5 * digit,
                1);
    EXPECT_EQ(view.columnWidth(2), 60); // check boxes keep their width
    AutoSizeGridColumns(view, 0, 30);
    EXPECT_NEAR(view.columnWidth(1), 30 + 1.5 * digit, 1);
}

TEST(BitmapHelpers, FittedIsCentredOnWhite) {
    QImage source = CreateBitmap(4, 2);
    source.fill(0xFFFF0000u);
    QImage target = CreateBitmap(10, 10);
    target.fill(0xFF000000u);
    DrawBitmapFitted(source, target);
    // 10 by 5 at (0, 2.5): the edges 2.5 and 7.5 round to the even 2 and 8
    EXPECT_EQ(InkBox(target, 0xFFFFFFFFu), QRect(0, 2, 10, 6));
    // 6 rows by 10 columns of red give 60 pixels.
    EXPECT_EQ(CountPixels(target, 0xFFFF0000u), 60);

    QImage tall = CreateBitmap(1, 8);
    tall.fill(0xFF0000FFu);
    // A 1 by 8 source fits by height, so it spans all 10 rows, and no red pixel from the first
    // draw remains.
    DrawBitmapFitted(tall, target);
    EXPECT_EQ(InkBox(target, 0xFFFFFFFFu).height(), 10);
    EXPECT_EQ(CountPixels(target, 0xFFFF0000u), 0);
    SaveForLooking(target, "fitted");
}

TEST(BitmapHelpers, IntMatrixBecomesGrey) {
    // 0 maps to black and 10, the largest value, to white, so 5 lands at 127.5.
    const QImage image = IntMatrixToBitmap({{0, 5, 10}, {10, 0, 5}});
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(image, 1, 0), qRgb(128, 128, 128)); // 127.5 rounds to even
    EXPECT_EQ(PixelAt(image, 0, 1), 0xFFFFFFFFu);
    // An empty matrix gives a null image, and IntMatrixToBitmapInto with an empty row leaves the
    // target's size alone.
    EXPECT_TRUE(IntMatrixToBitmap({}).isNull());
    QImage keep = CreateBitmap(2, 2);
    IntMatrixToBitmapInto({{}}, keep);
    EXPECT_EQ(keep.size(), QSize(2, 2));
    const QImage ragged = IntMatrixToBitmap({{1, 2, 3}, {3}});
    // The short second row has no entry at column 2, and that pixel comes out black.
    EXPECT_EQ(PixelAt(ragged, 2, 1), 0xFF000000u);
    EXPECT_EQ(GetDefaultPixelFormat(), QImage::Format_ARGB32_Premultiplied);
}
