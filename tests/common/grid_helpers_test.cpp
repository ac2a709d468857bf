/*
 * Tests for the grid helper wrappers around Qt tables. They cover a companion object grid that is
 * created on first inside access and parented to the table, and 64-bit tags whose 32-bit value is
 * the low half. They also check a row-by-row value search, row deletion that moves texts but not
 * tags, column count, width and selection limits, and mapping viewport points to cells. Each test
 * wraps its own table, and Fill writes "col:row" text so any shift of text can be traced.
 */
#include "common/gui/grid_helpers.h"
#include "gtest_qt.h"
#include "pixel_tools.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Columns are set before rows, and each cell gets "c:r", so cell (1,3) reads "1:3" until something
// moves it.
void Fill(QTableWidget& grid, int cols, int rows) {
    grid.setColumnCount(cols);
    grid.setRowCount(rows);
    TStringGridHelper g(grid);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.SetCells(c, r, QString("%1:%2").arg(c).arg(r));
}

} // namespace

TEST(GridHelpers, ObjectsStayAtCellPositionsWhileTheGridChangesSize) {
    QTableWidget grid(4, 3); // rows, columns
    TStringGridHelper g(grid);
    // A tag read outside the grid returns 0 and, as the next check shows, creates no companion.
    EXPECT_EQ(g.GetTags(5, 0), 0);
    EXPECT_EQ(g.ExistingObjectGrid(), nullptr); // outside: nothing created
    // An access inside the grid creates the companion with the table as its Qt parent, so it goes
    // away with the table.
    EXPECT_EQ(g.GetObject(0, 0), nullptr);
    ASSERT_NE(g.ExistingObjectGrid(), nullptr);
    EXPECT_EQ(g.ExistingObjectGrid()->parent(), &grid);

    int x = 42;
    g.SetObject(1, 2, &x);
    // Widening the grid keeps the object at column 1, row 2.
    g.SetColCount(4);
    EXPECT_EQ(g.GetObjectAs<int>(1, 2), &x);
    g.SetRowCount(2);
    EXPECT_EQ(g.GetObject(1, 2), nullptr); // outside now
    // The companion shrinks to the new row count on this next inside access, which drops row 2.
    EXPECT_EQ(g.GetObject(0, 0), nullptr); // an access inside shrinks the companion
    g.SetRowCount(4);
    EXPECT_EQ(g.GetObject(1, 2), nullptr); // dropped, not remembered
    g.SetObject(9, 9, &x);                 // ignored
    // The companion is 4 by 4: four columns from SetColCount(4) and four rows after re-growing,
    // with no growth from the ignored (9,9).
    EXPECT_EQ(g.ExistingObjectGrid()->ColCount(), 4);
    EXPECT_EQ(g.ExistingObjectGrid()->RowCount(), 4);
}

TEST(GridHelpers, TagsAndThirtyTwoBitValues) {
    QTableWidget grid(2, 2);
    TStringGridHelper g(grid);
    // A negative value is sign-extended into the 64-bit tag, so the tag also reads -5.
    g.SetValue(0, 0, -5);
    EXPECT_EQ(g.GetTags(0, 0), -5);
    EXPECT_EQ(g.GetValue(0, 0), -5);
    // 0x100000005 has 1 in the high half and 5 in the low half, so the value is 5 while the tag
    // keeps all 64 bits.
    g.SetTags(0, 0, 0x100000005LL);
    EXPECT_EQ(g.GetValue(0, 0), 5);
    EXPECT_EQ(g.GetTags(0, 0), 0x100000005LL);
    // A low half of 0xFFFFFFFF read as a signed 32-bit value gives -1.
    g.SetTags(1, 1, 0xFFFFFFFFLL);
    EXPECT_EQ(g.GetValue(1, 1), -1);
}

TEST(GridHelpers, FindValueSearchesRowByRowAndNeverFindsMinusOne) {
    QTableWidget grid(3, 3);
    Fill(grid, 3, 3);
    TStringGridHelper g(grid);
    QPoint gc(-7, -7);
    g.SetValue(2, 0, -1);
    // Cell (2,0) holds -1, yet the search reports no match.
    EXPECT_FALSE(g.FindValue(-1, gc));
    g.SetValue(0, 2, 7);
    g.SetValue(2, 1, 7);
    ASSERT_TRUE(g.FindValue(7, gc));
    // Both (0,2) and (2,1) hold 7; rows are walked in order, so row 1's (2,1) is found before row
    // 2's (0,2).
    EXPECT_EQ(gc, QPoint(2, 1)); // row 1 comes before row 2
    EXPECT_FALSE(g.FindValue(8, gc));
    EXPECT_TRUE(g.FindValue(0, gc)); // untouched cells hold 0
    EXPECT_EQ(gc, QPoint(0, 0));
    // Only the first match, (2,1), gets the text, and (0,2) keeps its Fill text.
    g.SetCellWithValue(7, "seven");
    EXPECT_EQ(g.Cells(2, 1), "seven");
    EXPECT_EQ(g.Cells(0, 2), "0:2");
}

TEST(GridHelpers, DeleteRowMovesTextsButNotTags) {
    QTableWidget grid;
    Fill(grid, 2, 4);
    TStringGridHelper g(grid);
    g.SetValue(0, 2, 99);
    // Deleting row 1 of 4 moves the texts of rows 2 and 3 up, while the tag set at row 2 stays at
    // row 2.
    g.DeleteRow(1);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(g.Cells(0, 0), "0:0");
    EXPECT_EQ(g.Cells(0, 1), "0:2");
    EXPECT_EQ(g.Cells(1, 2), "1:3");
    EXPECT_EQ(g.GetValue(0, 2), 99); // tags stay at their position
    g.DeleteRow(2);                  // the last row
    EXPECT_EQ(grid.rowCount(), 2);
    g.DeleteRow(5); // outside: nothing
    EXPECT_EQ(grid.rowCount(), 2);

    // Clean empties the texts but keeps the row count.
    g.Clean();
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(GridHelpers, ColumnCountWidthsAndSelection) {
    QTableWidget grid(5, 2);
    TStringGridHelper g(grid);
    g.SetColCount(4);
    EXPECT_EQ(grid.columnCount(), 4);
    g.SetStringColCount(1);
    EXPECT_EQ(g.ColCount(), 1);
    g.SetColCount(1);
    EXPECT_EQ(g.ColCount(), 1);
    g.SetColCount(3);
    // 40.5 rounds to the even 40, and ColWidth reads the integer width back as a float.
    g.SetColWidth(40.5f); // rounds half to even
    EXPECT_EQ(grid.columnWidth(2), 40);
    EXPECT_EQ(g.ColWidth(), 40.0f);
    EXPECT_EQ(g.FixedRows(), 0);

    // With no current cell, both corners of the selection are (-1,-1).
    EXPECT_EQ(g.Selection(), QRect(QPoint(-1, -1), QPoint(-1, -1)));
    EXPECT_FALSE(g.IsSelected());
    g.SetSelection(QRect(QPoint(2, 3), QPoint(9, 9)));
    // Only the top-left corner (2,3) is kept, as a one-cell selection.
    EXPECT_EQ(g.Selection(), QRect(QPoint(2, 3), QPoint(2, 3)));
    EXPECT_TRUE(g.IsSelected());
    g.SetRow(1);
    EXPECT_EQ(g.Row(), 1);
    // SetRow moves to row 1 and keeps column 2 from the selection.
    EXPECT_EQ(grid.currentColumn(), 2);

    QTableWidget empty;
    TStringGridHelper e(empty);
    // A table with no columns reports width 0.
    EXPECT_EQ(e.ColWidth(), 0.0f);
}

TEST(GridHelpers, ColumnCountOfAModelGrid) {
    QStandardItemModel model(2, 3);
    QTableView view;
    view.setModel(&model);
    TCustomGridHelper g(view);
    // On a model-backed view the column count is changed in the model, both growing and shrinking.
    g.SetColCount(5);
    EXPECT_EQ(model.columnCount(), 5);
    g.SetColCount(2);
    EXPECT_EQ(model.columnCount(), 2);
}

TEST(GridHelpers, MouseToCellFindsTheCellUnderAViewportPoint) {
    QTableWidget grid(3, 3);
    grid.resize(400, 300);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 50);
    for (int r = 0; r < 3; ++r)
        grid.setRowHeight(r, 20);
    grid.show();
    TStringGridHelper g(grid);
    int col = 0, row = 0;
    // Columns are 50 wide and rows 20 high, so x 75.5 lies in column 1 (50 to 100) and y 45 lies
    // in row 2 (40 to 60).
    g.MouseToCell(75.5f, 45.0f, col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(g.MouseCoord(QPointF(10, 10)), QPoint(0, 0));
    // Points past the last cell, which ends at (150,60), give (-1,-1).
    EXPECT_EQ(g.Mouse_To_Cell(300, 250), QPoint(-1, -1)); // below and right of the cells
    // (149,59) is the last pixel inside cell (2,2).
    g.MouseToCell(QPoint(149, 59), col, row);
    EXPECT_EQ(QPoint(col, row), QPoint(2, 2));
    SaveForLooking(Snapshot(grid), "grid_helpers");
}
