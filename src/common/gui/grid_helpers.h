#pragma once
// Conveniences of a classic desktop grid on Qt's table views: a settable column count, one
// width for all columns, the current cell as a selection rectangle, point-to-cell lookup and,
// for string grids, a 64-bit tag and an object reference beside each cell text.
//
// The helpers are light wrappers made on the spot around a grid (TStringGridHelper(grid).
// SetObject(...)); they keep nothing themselves. Cells are addressed column first, as
// (column, row). The per-cell tags and objects live in a companion TObjectGrid, a child object
// of the grid (freed with it) created on the first tag or object access. The companion follows
// the grid's size on every access but stays attached to cell positions, not to rows: inserting
// or deleting rows does not move tags or objects. A grid that uses it must not give another
// child object the companion's object name.
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QTableView;
class QTableWidget;

namespace lumora::common {

class TObjectGrid : public QObject {
    Q_OBJECT
public:
    explicit TObjectGrid(QObject* owner);

    // [column][row]
    std::vector<std::vector<int64_t>> Tags;
    // [column][row]; not owned: nothing is ever freed through them.
    std::vector<std::vector<void*>> Objects;

    int ColCount() const { return int(Tags.size()); }
    int RowCount() const { return Tags.empty() ? 0 : int(Tags.front().size()); }
    // Keeps the cells both sizes share; new cells hold 0 and no object.
    void SetSize(int cols, int rows);
};

class TCustomGridHelper {
public:
    explicit TCustomGridHelper(QTableView& grid) : grid_(grid) {}

    int ColCount() const;
    // Adds columns at the end or removes them from the last one backwards until the count is
    // reached; nothing when it is right already.
    void SetColCount(int count);
    // Qt's columns are all text columns: the same as SetColCount.
    void SetStringColCount(int count) { SetColCount(count); }
    int RowCount() const;

    // Width of column 0, 0 without columns; writing sets every column.
    float ColWidth() const;
    void SetColWidth(float width);

    // The current cell as a one-cell rectangle (left = right = column, top = bottom = row);
    // (-1, -1) when there is no current cell.
    QRect Selection() const;
    // Moves to row value.top() (scrolling it into view when it exists) when that differs from
    // the current row, then to column value.left(). Right and bottom are ignored.
    void SetSelection(const QRect& value);

    // The cell under a point in viewport coordinates (those of the grid's mouse events);
    // (-1, -1) when no cell is there.
    void MouseToCell(float x, float y, int& col, int& row) const;
    void MouseToCell(QPointF point, int& col, int& row) const;
    void MouseToCell(QPoint point, int& col, int& row) const;
    QPoint MouseCoord(int x, int y) const;
    QPoint MouseCoord(float x, float y) const;
    QPoint MouseCoord(QPointF point) const;
    int FixedRows() const { return 0; }

protected:
    void MoveToRow(int row, int col);
    QTableView& grid_;
};

class TStringGridHelper : public TCustomGridHelper {
public:
    explicit TStringGridHelper(QTableWidget& grid);

    // --- cell texts ---
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The header text given to the column; empty when none was given.
    QString ColumnHeader(int col) const;
    void SetColumnHeader(int col, const QString& text);
    void SetRowCount(int count);

    int Row() const;
    // Moves the current cell to the row (nothing when it is the current row already).
    void SetRow(int row);
    // True when the current cell lies inside the grid.
    bool IsSelected() const;

    // --- per-cell tags and objects; outside the grid reads give 0 / none, writes are ignored ---
    int64_t GetTags(int col, int row) const;
    void SetTags(int col, int row, int64_t value);
    // The tag as a 32-bit value: its low 32 bits; writing stores it sign-extended.
    int32_t GetValue(int col, int row) const;
    void SetValue(int col, int row, int32_t value);
    void* GetObject(int col, int row) const;
    void SetObject(int col, int row, void* value);
    template <typename T> T* GetObjectAs(int col, int row) const {
        return static_cast<T*>(GetObject(col, row));
    }

    // The first cell (row by row, then column by column) whose value is n; n = -1 finds
    // nothing.
    bool FindValue(int n, QPoint& gc) const;
    void SetCellWithValue(int n, const QString& text);
    QPoint Mouse_To_Cell(float x, float y) const { return MouseCoord(x, y); }

    // Every cell text becomes empty; tags and objects stay.
    void Clean();
    // Moves the texts of the rows below up by one and drops the last row; tags and objects stay
    // where they are. Nothing happens for a row outside the grid.
    void DeleteRow(int row);

    // The companion, created and sized to the grid when needed.
    TObjectGrid& EnsureObjectGrid() const;
    // The companion when it exists, else null (nothing is created).
    TObjectGrid* ExistingObjectGrid() const;

private:
    bool Inside(int col, int row) const;
    QTableWidget& table_;
};

} // namespace lumora::common
