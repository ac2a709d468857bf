#include "common/gui/string_grid_model.h"

#include "common/colour_tools.h"

#include <QColor>

namespace lumora::common {

using common::kOpaqueWhite;
using common::TAlphaColor;

namespace {
const QString kNotAvailable = QStringLiteral("NA");
}

TStringGridModel::TStringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TStringGridModel::SetFixedColCount(int count) {
    count = std::max(count, 0);
    if (count == fixedCols_)
        return;
    if (count > fixedCols_) {
        const int added = count - fixedCols_;
        beginInsertColumns({}, fixedCols_, count - 1);
        cells_.insert(cells_.begin() + fixedCols_, size_t(added),
                      std::vector<QString>(size_t(rows_), kNotAvailable));
        heads_.insert(heads_.begin() + fixedCols_, size_t(added), QString());
        fixedCols_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, count, fixedCols_ - 1);
        cells_.erase(cells_.begin() + count, cells_.begin() + fixedCols_);
        heads_.erase(heads_.begin() + count, heads_.begin() + fixedCols_);
        fixedCols_ = count;
        endRemoveColumns();
    }
}

void TStringGridModel::SetDataColCount(int count) {
    count = std::max(count, 0);
    const int old = DataColCount();
    if (count == old)
        return;
    if (count > old) {
        beginInsertColumns({}, fixedCols_ + old, fixedCols_ + count - 1);
        cells_.resize(size_t(fixedCols_ + count),
                      std::vector<QString>(size_t(rows_), kNotAvailable));
        heads_.resize(size_t(fixedCols_ + count));
        colors_.resize(size_t(count), kOpaqueWhite);
        endInsertColumns();
    } else {
        beginRemoveColumns({}, fixedCols_ + count, fixedCols_ + old - 1);
        cells_.resize(size_t(fixedCols_ + count));
        heads_.resize(size_t(fixedCols_ + count));
        colors_.resize(size_t(count));
        endRemoveColumns();
    }
}

void TStringGridModel::SetRows(int count) {
    count = std::max(count, 0);
    rowColors_.resize(size_t(count), 0);
    for (TAlphaColor& c : rowColors_)
        if ((c >> 24) == 0)
            c = kOpaqueWhite;
    if (count == rows_) {
        emit headerDataChanged(Qt::Vertical, 0, std::max(count - 1, 0));
        return;
    }
    if (count > rows_)
        beginInsertRows({}, rows_, count - 1);
    else
        beginRemoveRows({}, count, rows_ - 1);
    const bool growing = count > rows_;
    for (auto& column : cells_)
        column.resize(size_t(count));
    rows_ = count;
    if (growing)
        endInsertRows();
    else
        endRemoveRows();
}

QString TStringGridModel::Cell(int modelCol, int row) const {
    if (modelCol < 0 || modelCol >= columnCount() || row < 0 || row >= rows_)
        return {};
    return cells_[size_t(modelCol)][size_t(row)];
}

void TStringGridModel::SetCell(int modelCol, int row, const QString& text) {
    setData(index(row, modelCol), text, Qt::EditRole);
}

QString TStringGridModel::Head(int modelCol) const {
    return modelCol >= 0 && modelCol < columnCount() ? heads_[size_t(modelCol)] : QString();
}

void TStringGridModel::SetHead(int modelCol, const QString& text) {
    setHeaderData(modelCol, Qt::Horizontal, text, Qt::DisplayRole);
}

TAlphaColor TStringGridModel::DataColor(int col) const {
    return col >= 0 && col < DataColCount() ? colors_[size_t(col)] : kOpaqueWhite;
}

void TStringGridModel::SetDataColor(int col, TAlphaColor color) {
    if (col < 0 || col >= DataColCount())
        return;
    colors_[size_t(col)] = color;
    emit headerDataChanged(Qt::Horizontal, fixedCols_ + col, fixedCols_ + col);
}

TAlphaColor TStringGridModel::RowColor(int row) const {
    return row >= 0 && row < rows_ ? rowColors_[size_t(row)] : kOpaqueWhite;
}

void TStringGridModel::SetRowColor(int row, TAlphaColor color) {
    if (row < 0 || row >= rows_)
        return;
    rowColors_[size_t(row)] = color;
    emit headerDataChanged(Qt::Vertical, row, row);
    if (fixedCols_ > 0)
        emit dataChanged(index(row, 0), index(row, fixedCols_ - 1), {Qt::BackgroundRole});
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(heads_.size());
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cells_[size_t(index.column())][size_t(index.row())];
    case Qt::BackgroundRole:
        if (index.column() < fixedCols_)
            return QColor::fromRgba(rowColors_[size_t(index.row())]);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() < fixedCols_ ? int(Qt::AlignCenter)
                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool TStringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_ ||
        index.column() >= columnCount())
        return false;
    cells_[size_t(index.column())][size_t(index.row())] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::BackgroundRole && section >= 0 && section < rows_)
            return QColor::fromRgba(rowColors_[size_t(section)]);
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return heads_[size_t(section)];
    if (role == Qt::BackgroundRole && section >= fixedCols_)
        return QColor::fromRgba(colors_[size_t(section - fixedCols_)]);
    return {};
}

bool TStringGridModel::setHeaderData(int section, Qt::Orientation orientation,
                                     const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        heads_[size_t(section)] = value.toString();
    else if (role == Qt::BackgroundRole && section >= fixedCols_)
        colors_[size_t(section - fixedCols_)] = value.value<QColor>().rgba();
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lumora::common
