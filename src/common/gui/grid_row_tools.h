#pragma once
// Inserting and deleting rows of a grid while keeping a sensible current cell. The view's model
// must allow inserting and removing rows. A null view changes nothing.
class QTableView;

namespace lumora::common {

// Inserts an empty row at index, clamped to 0 .. row count (past the end appends), and makes
// its cell in the current column current (column 0 when the current column is not a column).
void InsertGridRow(QTableView* grid, int index);
// Deletes the row at index (nothing for an index outside the rows). The current cell then
// stays in the same row number, or moves to the new last row; with no row left there is no
// current cell.
void DeleteGridRow(QTableView* grid, int index);

} // namespace lumora::common
