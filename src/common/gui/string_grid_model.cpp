/*
 * Keeps the grid's colours beside the string table's texts. colors_ holds one entry per model
 * column and rowColors_ one per row. Each override of insertRows, removeRows, insertColumns and
 * removeColumns first changes the matching vector and then calls the base class, so the vectors
 * already have their new size when the views hear of the change. SetFixedColCount and
 * SetDataColCount turn a wanted count into insertions or removals at the end of their part. data
 * and headerData give the colours back as Qt::BackgroundRole.
 */
#include "common/gui/string_grid_model.h"

#include "common/colour_tools.h"

#include <QColor>
#include <algorithm>

namespace lumora::common {

using common::kOpaqueWhite;
using common::TAlphaColor;

namespace {
// Text of every cell in a newly inserted column, whether a title or a data column.
const QString kNotAvailable = QStringLiteral("NA");
}

TStringGridModel::TStringGridModel(QObject* parent) : TStringTableModel({}, 0, parent) {}

void TStringGridModel::SetFixedColCount(int count) {
    count = std::max(count, 0);
    const int old = fixedCols_;
    if (count == old)
        return;
    // The views learn of the new columns with the title part already at its new width.
    fixedCols_ = count;
    // Going from 2 to 3 title columns inserts one column at model column 2, so every data column
    // moves one place to the right.
    if (count > old)
        insertColumns(old, count - old);
    else
        removeColumns(count, old - count);
}

// Data columns begin at fixedCols_. With 2 title and 3 data columns, SetDataColCount(5) inserts 2
// columns at model column 5, and SetDataColCount(1) removes columns 3 and 4.
void TStringGridModel::SetDataColCount(int count) {
    count = std::max(count, 0);
    const int old = DataColCount();
    if (count > old)
        insertColumns(fixedCols_ + old, count - old);
    else if (count < old)
        removeColumns(fixedCols_ + count, old - count);
}

void TStringGridModel::SetRows(int count) {
    count = std::max(count, 0);
    for (TAlphaColor& c : rowColors_)
        if ((c >> 24) == 0)
            c = kOpaqueWhite;
    // When the count does not change, no row signal is sent, so the vertical header is told of the
    // recoloured rows here. With zero rows the range sent is 0 to 0.
    if (count == rowCount()) {
        emit headerDataChanged(Qt::Vertical, 0, std::max(count - 1, 0));
        return;
    }
    // Goes through insertRows and removeRows, so rowColors_ keeps the row count and new rows start
    // opaque white.
    SetRowCount(count);
}

TAlphaColor TStringGridModel::DataColor(int col) const {
    // col is counted from the first data column. With 2 title columns, DataColor(0) reads
    // colors_[2].
    return col >= 0 && col < DataColCount() ? colors_[size_t(fixedCols_ + col)] : kOpaqueWhite;
}

void TStringGridModel::SetDataColor(int col, TAlphaColor color) {
    if (col < 0 || col >= DataColCount())
        return;
    colors_[size_t(fixedCols_ + col)] = color;
    emit headerDataChanged(Qt::Horizontal, fixedCols_ + col, fixedCols_ + col);
}

TAlphaColor TStringGridModel::RowColor(int row) const {
    return row >= 0 && row < rowCount() ? rowColors_[size_t(row)] : kOpaqueWhite;
}

void TStringGridModel::SetRowColor(int row, TAlphaColor color) {
    if (row < 0 || row >= rowCount())
        return;
    rowColors_[size_t(row)] = color;
    emit headerDataChanged(Qt::Vertical, row, row);
    // The row colour also fills the title cells, so those cells are repainted too. With no title
    // columns there is nothing more to repaint.
    if (fixedCols_ > 0)
        emit dataChanged(index(row, 0), index(row, fixedCols_ - 1), {Qt::BackgroundRole});
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cells(index.column(), index.row());
    case Qt::BackgroundRole:
        if (index.column() < fixedCols_)
            return QColor::fromRgba(rowColors_[size_t(index.row())]);
        // Data cells have no background of their own, so the view's usual one shows.
        return {};
    case Qt::TextAlignmentRole:
        return index.column() < fixedCols_ ? int(Qt::AlignCenter)
                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::BackgroundRole && section >= 0 && section < rowCount())
            return QColor::fromRgba(rowColors_[size_t(section)]);
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return ColumnHeader(section);
    if (role == Qt::BackgroundRole && section >= fixedCols_)
        return QColor::fromRgba(colors_[size_t(section)]);
    return {};
}

bool TStringGridModel::setHeaderData(int section, Qt::Orientation orientation,
                                     const QVariant& value, int role) {
    if (role != Qt::BackgroundRole)
        return TStringTableModel::setHeaderData(section, orientation, value, role);
    // Background colours are stored only for data columns. Row colours go through SetRowColor and
    // are refused here.
    if (orientation != Qt::Horizontal || section < fixedCols_ || section >= columnCount())
        return false;
    colors_[size_t(section)] = value.value<QColor>().rgba();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
    // There is no ItemIsEditable, unlike the base table, so views cannot edit a cell, while
    // SetCells and setData still can.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TStringGridModel::insertRows(int row, int count, const QModelIndex& parent) {
    // Checked here as well, so that rowColors_ is left alone for a call the base class would
    // refuse.
    if (parent.isValid() || row < 0 || row > rowCount() || count < 1)
        return false;
    rowColors_.insert(rowColors_.begin() + row, size_t(count), kOpaqueWhite);
    return TStringTableModel::insertRows(row, count, parent);
}

bool TStringGridModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    rowColors_.erase(rowColors_.begin() + row, rowColors_.begin() + row + count);
    return TStringTableModel::removeRows(row, count, parent);
}

bool TStringGridModel::insertColumns(int column, int count, const QModelIndex& parent) {
    if (parent.isValid() || column < 0 || column > columnCount() || count < 1)
        return false;
    colors_.insert(colors_.begin() + column, size_t(count), kOpaqueWhite);
    // Used instead of the base insertColumns so the new cells hold "NA" rather than nothing.
    return InsertFilledColumns(column, count, kNotAvailable);
}

bool TStringGridModel::removeColumns(int column, int count, const QModelIndex& parent) {
    if (parent.isValid() || column < 0 || count < 1 || column + count > columnCount())
        return false;
    colors_.erase(colors_.begin() + column, colors_.begin() + column + count);
    return TStringTableModel::removeColumns(column, count, parent);
}

} // namespace lumora::common
