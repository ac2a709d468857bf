/*
 * Implements the grid conveniences on QTableView and QTableWidget, reading sizes, the current cell
 * and cell texts through the view's model, its selection model and the table's items.
 * TStringGridHelper keeps per-cell tags and object pointers in a TObjectGrid child of the table.
 * It finds that child by object name, and EnsureObjectGrid resizes it to the table on every tag or
 * object access, reads included. Cell arguments come column first and are swapped into Qt's
 * row-first calls.
 */
#include "common/gui/grid_helpers.h"

#include "common/gui/update_block.h"
#include "common/rounding.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <cmath>

namespace lumora::common {

namespace {

// The companion is found again only by this name, among the table's direct children.
const QString kObjectGridName = QStringLiteral("lumora_object_grid");

// The pixel that holds a real point.
QPoint PixelOf(float x, float y) {
    // Flooring, not truncation: -0.5 becomes -1, so a point just left of or above the viewport
    // finds no cell instead of one at pixel 0.
    return QPoint(int(std::floor(double(x))), int(std::floor(double(y))));
}

} // namespace

TObjectGrid::TObjectGrid(QObject* owner) : QObject(owner) {
    setObjectName(kObjectGridName);
}

void TObjectGrid::SetSize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    Tags.resize(size_t(cols));
    Objects.resize(size_t(cols));
    // Each column, old or new, is brought to the row count; shrinking drops the tail cells.
    for (auto& column : Tags)
        column.resize(size_t(rows), 0);
    for (auto& column : Objects)
        column.resize(size_t(rows), nullptr);
}

// --- TCustomGridHelper ---

int TCustomGridHelper::ColCount() const {
    return grid_.model() ? grid_.model()->columnCount() : 0;
}

int TCustomGridHelper::RowCount() const {
    return grid_.model() ? grid_.model()->rowCount() : 0;
}

void TCustomGridHelper::SetColCount(int count) {
    QAbstractItemModel* model = grid_.model();
    count = std::max(count, 0);
    if (model == nullptr || model->columnCount() == count)
        return;
    UpdateBlock block(grid_);
    if (model->columnCount() < count)
        model->insertColumns(model->columnCount(), count - model->columnCount());
    // Stops when the model refuses a removal; the loop would not end otherwise.
    while (model->columnCount() > count)
        if (!model->removeColumn(model->columnCount() - 1))
            break;
}

float TCustomGridHelper::ColWidth() const {
    return ColCount() > 0 ? float(grid_.columnWidth(0)) : 0.0f;
}

void TCustomGridHelper::SetColWidth(float width) {
    const int pixels = Round(width);
    for (int c = 0; c < ColCount(); ++c)
        grid_.setColumnWidth(c, pixels);
}

QRect TCustomGridHelper::Selection() const {
    const QModelIndex current = grid_.currentIndex();
    const QPoint cell(current.isValid() ? current.column() : -1,
                      current.isValid() ? current.row() : -1);
    return QRect(cell, cell);
}

void TCustomGridHelper::MoveToRow(int row, int col) {
    QAbstractItemModel* model = grid_.model();
    if (model == nullptr || grid_.selectionModel() == nullptr)
        return;
    // An out-of-range row or column gives an invalid index, which still goes to the selection
    // model; only a valid one is scrolled to.
    const QModelIndex index = model->index(row, col);
    grid_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        grid_.scrollTo(index);
}

void TCustomGridHelper::SetSelection(const QRect& value) {
    const QRect current = Selection();
    const int row = value.top() != current.top() ? value.top() : current.top();
    // MoveToRow runs even when the row is unchanged, so a change of column alone still moves the
    // current cell.
    MoveToRow(row, value.left());
}

void TCustomGridHelper::MouseToCell(float x, float y, int& col, int& row) const {
    // indexAt takes viewport coordinates; a point on no cell gives an invalid index.
    const QModelIndex index = grid_.indexAt(PixelOf(x, y));
    col = index.isValid() ? index.column() : -1;
    row = index.isValid() ? index.row() : -1;
}

void TCustomGridHelper::MouseToCell(QPointF point, int& col, int& row) const {
    MouseToCell(float(point.x()), float(point.y()), col, row);
}

void TCustomGridHelper::MouseToCell(QPoint point, int& col, int& row) const {
    MouseToCell(float(point.x()), float(point.y()), col, row);
}

QPoint TCustomGridHelper::MouseCoord(int x, int y) const {
    return MouseCoord(float(x), float(y));
}

QPoint TCustomGridHelper::MouseCoord(float x, float y) const {
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    return QPoint(col, row);
}

QPoint TCustomGridHelper::MouseCoord(QPointF point) const {
    return MouseCoord(float(point.x()), float(point.y()));
}

// --- TStringGridHelper ---

TStringGridHelper::TStringGridHelper(QTableWidget& grid) : TCustomGridHelper(grid), table_(grid) {}

QString TStringGridHelper::Cells(int col, int row) const {
    // QTableWidget takes the row first; a cell that never got an item reads as empty.
    const QTableWidgetItem* item = table_.item(row, col);
    return item ? item->text() : QString();
}

void TStringGridHelper::SetCells(int col, int row, const QString& text) {
    if (!Inside(col, row))
        return;
    // An existing item keeps its other data; only its text changes.
    if (QTableWidgetItem* item = table_.item(row, col))
        item->setText(text);
    else
        table_.setItem(row, col, new QTableWidgetItem(text));
}

QString TStringGridHelper::ColumnHeader(int col) const {
    const QTableWidgetItem* item = table_.horizontalHeaderItem(col);
    return item ? item->text() : QString();
}

void TStringGridHelper::SetColumnHeader(int col, const QString& text) {
    if (col < 0 || col >= table_.columnCount())
        return;
    if (QTableWidgetItem* item = table_.horizontalHeaderItem(col))
        item->setText(text);
    else
        table_.setHorizontalHeaderItem(col, new QTableWidgetItem(text));
}

void TStringGridHelper::SetRowCount(int count) {
    table_.setRowCount(std::max(count, 0));
}

int TStringGridHelper::Row() const {
    return table_.currentRow();
}

void TStringGridHelper::SetRow(int row) {
    if (row != Row())
        MoveToRow(row, std::max(table_.currentColumn(), 0));
}

bool TStringGridHelper::IsSelected() const {
    return Inside(table_.currentColumn(), table_.currentRow());
}

bool TStringGridHelper::Inside(int col, int row) const {
    return col >= 0 && col < table_.columnCount() && row >= 0 && row < table_.rowCount();
}

TObjectGrid* TStringGridHelper::ExistingObjectGrid() const {
    return table_.findChild<TObjectGrid*>(kObjectGridName, Qt::FindDirectChildrenOnly);
}

TObjectGrid& TStringGridHelper::EnsureObjectGrid() const {
    TObjectGrid* objects = ExistingObjectGrid();
    if (objects == nullptr)
        objects = new TObjectGrid(&table_); // owned by the grid
    // The companion is resized whenever the table's size differs, and cells keep their
    // [column][row] positions. So after a row is inserted at the top, the tag of old row 0 belongs
    // to the new row.
    if (objects->ColCount() != table_.columnCount() || objects->RowCount() != table_.rowCount())
        objects->SetSize(table_.columnCount(), table_.rowCount());
    return *objects;
}

int64_t TStringGridHelper::GetTags(int col, int row) const {
    if (!Inside(col, row))
        return 0;
    // Inside checks against the table, and EnsureObjectGrid has just sized the companion to the
    // table, so both indices are in range.
    return EnsureObjectGrid().Tags[size_t(col)][size_t(row)];
}

void TStringGridHelper::SetTags(int col, int row, int64_t value) {
    if (Inside(col, row))
        EnsureObjectGrid().Tags[size_t(col)][size_t(row)] = value;
}

int32_t TStringGridHelper::GetValue(int col, int row) const {
    // Only the low half is kept: a tag of 0x100000005 reads as 5, and SetValue(-2) stores -2 and
    // reads back -2.
    return int32_t(uint32_t(uint64_t(GetTags(col, row)) & 0xFFFFFFFFu));
}

void TStringGridHelper::SetValue(int col, int row, int32_t value) {
    SetTags(col, row, int64_t(value));
}

void* TStringGridHelper::GetObject(int col, int row) const {
    if (!Inside(col, row))
        return nullptr;
    return EnsureObjectGrid().Objects[size_t(col)][size_t(row)];
}

void TStringGridHelper::SetObject(int col, int row, void* value) {
    if (Inside(col, row))
        EnsureObjectGrid().Objects[size_t(col)][size_t(row)] = value;
}

bool TStringGridHelper::FindValue(int n, QPoint& gc) const {
    if (n == -1)
        return false;
    // Tags that were never set hold 0, so FindValue(0) finds the first untouched cell, which is
    // (0, 0) unless its tag was set. Reading the values creates the companion.
    for (int row = 0; row < table_.rowCount(); ++row)
        for (int col = 0; col < table_.columnCount(); ++col)
            if (GetValue(col, row) == n) {
                gc = QPoint(col, row);
                return true;
            }
    return false;
}

void TStringGridHelper::SetCellWithValue(int n, const QString& text) {
    QPoint gc;
    if (FindValue(n, gc))
        SetCells(gc.x(), gc.y(), text);
}

void TStringGridHelper::Clean() {
    UpdateBlock block(table_);
    for (int row = 0; row < table_.rowCount(); ++row)
        for (int col = 0; col < table_.columnCount(); ++col)
            if (QTableWidgetItem* item = table_.item(row, col))
                item->setText(QString());
}

void TStringGridHelper::DeleteRow(int row) {
    if (row < 0 || row >= table_.rowCount())
        return;
    UpdateBlock block(table_);
    for (int r = row; r < table_.rowCount() - 1; ++r)
        for (int col = 0; col < table_.columnCount(); ++col) {
            const QString below = Cells(col, r + 1);
            // A cell is written only when the text below is non-empty or the cell already has an
            // item, so no empty items are created. Example with texts A, B, C and row 0 deleted:
            // rows 0 and 1 get B and C, then the row count drops to 2.
            if (!below.isEmpty() || table_.item(r, col) != nullptr)
                SetCells(col, r, below);
        }
    table_.setRowCount(table_.rowCount() - 1);
}

} // namespace lumora::common
