/*
 * Holds the headers as a QStringList whose length is the column count, and one QStringList of
 * cells per row. A row may hold fewer texts than there are columns; a cell past its stored texts
 * reads as empty, and SetCells extends a row only to write a non-empty text. Every cell access is
 * checked by Inside. Insertions and removals call Qt's begin and end notifications around each
 * change to rows_ and headers_, so views see the table before and after, never in between.
 */
#include "common/gui/string_table_model.h"

namespace lumora::common {

TStringTableModel::TStringTableModel(const QStringList& headers, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), headers_(headers) {
    // A negative count gives an empty table. New rows hold no stored texts.
    rows_.resize(size_t(std::max(rowCount, 0)));
}

int TStringTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent index has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TStringTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

bool TStringTableModel::Inside(int col, int row) const {
    return row >= 0 && row < int(rows_.size()) && col >= 0 && col < int(headers_.size());
}

QVariant TStringTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Inside(index.column(), index.row()))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return Cells(index.column(), index.row());
    return QVariant();
}

bool TStringTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !Inside(index.column(), index.row()))
        return false;
    SetCells(index.column(), index.row(), value.toString());
    return true;
}

QVariant TStringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= headers_.size())
        return QVariant();
    return headers_[section];
}

bool TStringTableModel::setHeaderData(int section, Qt::Orientation orientation,
                                      const QVariant& value, int role) {
    // Only horizontal headers are stored; vertical ones are computed.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        section < 0 || section >= headers_.size())
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TStringTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell is editable here; the grid subclass takes this back.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool TStringTableModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > int(rows_.size()) || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    // New rows hold no texts, so every cell in them reads empty.
    rows_.insert(rows_.begin() + row, size_t(count), QStringList());
    endInsertRows();
    return true;
}

bool TStringTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > int(rows_.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    return true;
}

bool TStringTableModel::insertColumns(int column, int count, const QModelIndex& parent) {
    if (parent.isValid())
        return false;
    return InsertFilledColumns(column, count, QString());
}

bool TStringTableModel::InsertFilledColumns(int column, int count, const QString& text) {
    if (column < 0 || column > headers_.size() || count < 1)
        return false;
    beginInsertColumns(QModelIndex(), column, column + count - 1);
    headers_.insert(column, count, QString());
    for (QStringList& r : rows_) {
        // A row keeps no empty texts past its last stored cell.
        if (text.isEmpty() && r.size() <= column)
            continue;
        if (r.size() < column)
            r.resize(column);
        r.insert(column, count, text);
    }
    endInsertColumns();
    return true;
}

bool TStringTableModel::removeColumns(int column, int count, const QModelIndex& parent) {
    if (parent.isValid() || column < 0 || count < 1 || column + count > headers_.size())
        return false;
    beginRemoveColumns(QModelIndex(), column, column + count - 1);
    headers_.remove(column, count);
    for (QStringList& r : rows_)
        if (r.size() > column)
            r.remove(column, std::min<qsizetype>(count, r.size() - column));
    endRemoveColumns();
    return true;
}

QString TStringTableModel::Cells(int col, int row) const {
    if (!Inside(col, row))
        return QString();
    const QStringList& cells = rows_[size_t(row)];
    // Past the row's stored texts the cell is empty.
    return col < cells.size() ? cells[col] : QString();
}

void TStringTableModel::SetCells(int col, int row, const QString& text) {
    if (!Inside(col, row))
        return;
    QStringList& cells = rows_[size_t(row)];
    if (col >= cells.size()) {
        // An empty text past the row's last stored cell is what is there already.
        if (text.isEmpty())
            return;
        // Pads the row with empty texts up to col.
        cells.resize(col + 1);
    }
    QString& cell = cells[col];
    // No signal when the text is unchanged.
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

QString TStringTableModel::ColumnHeader(int col) const {
    return col >= 0 && col < headers_.size() ? headers_[col] : QString();
}

void TStringTableModel::SetRowCount(int count) {
    count = std::max(count, 0);
    // Always at the end: growing appends rows and shrinking drops the last ones. The virtual
    // insertRows and removeRows run, so a subclass's overrides keep their own per-row data in
    // step.
    if (count > rowCount())
        insertRows(rowCount(), count - rowCount());
    else if (count < rowCount())
        removeRows(count, rowCount() - count);
}

} // namespace lumora::common
