/*
 * Inserts or deletes one row of a table view's model, then puts the current cell back in a
 * sensible place. Both functions remember the current column before changing the model. They make
 * the change inside an UpdateBlock scope, and only after that scope ends do they select the target
 * cell with MakeCurrent, which also scrolls to it. ValidColumn falls back to column 0 when there
 * was no current column (-1) or that column no longer exists.
 */
#include "common/gui/grid_row_tools.h"

#include "common/gui/update_block.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace lumora::common {

namespace {

int ValidColumn(const QAbstractItemModel& model, int col) {
    return col < 0 || col >= model.columnCount() ? 0 : col;
}

void MakeCurrent(QTableView& grid, int col, int row) {
    const QModelIndex cell = grid.model()->index(row, col);
    grid.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    grid.scrollTo(cell);
}

} // namespace

void InsertGridRow(QTableView* grid, int index) {
    if (grid == nullptr || grid->model() == nullptr)
        return;
    QAbstractItemModel& model = *grid->model();
    // Clamping lets any index work: with 5 rows, -3 inserts at row 0 and 9 appends at row 5.
    const int r = std::clamp(index, 0, model.rowCount());
    const int col = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    {
        common::UpdateBlock block(*grid);
        // A model that refuses the insert leaves the view and its current cell as they were.
        if (!model.insertRows(r, 1))
            return;
    }
    MakeCurrent(*grid, ValidColumn(model, col), r);
}

void DeleteGridRow(QTableView* grid, int index) {
    if (grid == nullptr || grid->model() == nullptr)
        return;
    QAbstractItemModel& model = *grid->model();
    if (model.rowCount() == 0 || index < 0 || index >= model.rowCount())
        return;
    const int col = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    {
        common::UpdateBlock block(*grid);
        if (!model.removeRows(index, 1))
            return;
    }
    // With the last row gone, the selection is cleared and the current index is set to none
    // instead of pointing at a row that no longer exists.
    if (model.rowCount() == 0) {
        grid->selectionModel()->clear();
        grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // Deleting row 4 of 5 leaves 4 rows, so min(4, 3) moves the current cell to the new last row
    // 3; deleting row 1 keeps it on row 1.
    MakeCurrent(*grid, ValidColumn(model, col), std::min(index, model.rowCount() - 1));
}

} // namespace lumora::common
