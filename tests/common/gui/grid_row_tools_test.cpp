/*
 * Tests InsertGridRow and DeleteGridRow on a QTableView over a two-column TStringTableModel. They
 * check where rows go for in-range and out-of-range positions, which cell is current afterwards,
 * and that a null view is accepted. Grid writes the given list into column 0; Column reads that
 * column back, and Current gives the current cell as (col,row) or (-1,-1) when there is none.
 */
#include "common/gui/grid_row_tools.h"
#include "common/gui/string_table_model.h"
#include "gtest_qt.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

struct Grid {
    TStringTableModel model{{"A", "B"}, 0};
    QTableView view;
    explicit Grid(const QStringList& firstColumn) {
        model.SetRowCount(int(firstColumn.size()));
        for (int r = 0; r < firstColumn.size(); ++r)
            model.SetCells(0, r, firstColumn[r]);
        view.setModel(&model);
    }
    QStringList Column() const {
        QStringList l;
        for (int r = 0; r < model.rowCount(); ++r)
            l << model.Cells(0, r);
        return l;
    }
    QPoint Current() const {
        const QModelIndex i = view.currentIndex();
        return i.isValid() ? QPoint(i.column(), i.row()) : QPoint(-1, -1);
    }
};

TEST(GridRowTools, InsertRow) {
    Grid g({"a", "b"});
    // A position equal to the row count appends, and with no current cell the new row becomes
    // current at column 0.
    InsertGridRow(&g.view, 2); // at the row count: appends
    EXPECT_EQ(g.Column(), QStringList({"a", "b", ""}));
    EXPECT_EQ(g.Current(), QPoint(0, 2));

    g.view.setCurrentIndex(g.model.index(1, 1));
    InsertGridRow(&g.view, 0);
    EXPECT_EQ(g.Column(), QStringList({"", "a", "b", ""}));
    EXPECT_EQ(g.Current(), QPoint(1, 0)); // keeps the current column

    // -5 inserts at the top and 99 appends, as the list below shows; the last insert is current
    // and keeps column 1.
    InsertGridRow(&g.view, -5);
    InsertGridRow(&g.view, 99);
    EXPECT_EQ(g.Column(), QStringList({"", "", "a", "b", "", ""}));
    EXPECT_EQ(g.Current(), QPoint(1, 5));
    InsertGridRow(nullptr, 0);
}

TEST(GridRowTools, DeleteRow) {
    Grid g({"a", "b", "c"});
    g.view.setCurrentIndex(g.model.index(0, 1));
    // Both 3 (one past the last row) and -1 change nothing.
    DeleteGridRow(&g.view, 3); // outside: nothing
    DeleteGridRow(&g.view, -1);
    EXPECT_EQ(g.Column(), QStringList({"a", "b", "c"}));

    DeleteGridRow(&g.view, 1);
    EXPECT_EQ(g.Column(), QStringList({"a", "c"}));
    EXPECT_EQ(g.Current(), QPoint(1, 1)); // the same row number
    DeleteGridRow(&g.view, 1);            // the last row: the new last row is current
    EXPECT_EQ(g.Column(), QStringList({"a"}));
    EXPECT_EQ(g.Current(), QPoint(1, 0));
    // Deleting the only row leaves no current cell, and a further delete on the empty model is
    // ignored.
    DeleteGridRow(&g.view, 0); // the only row
    EXPECT_EQ(g.model.rowCount(), 0);
    EXPECT_EQ(g.Current(), QPoint(-1, -1));
    DeleteGridRow(&g.view, 0);
    DeleteGridRow(nullptr, 0);
}

} // namespace
