/*
 * Presents a dye list as the rows of a table model, with a check column, a colour column and text
 * columns. The text columns hold the names, the excitation and emission ranges and peaks, and the
 * excitation at a cursor wavelength. Sorting reorders the list itself through its SortBy methods,
 * and the check state lives in each dye's Checked field. The model therefore keeps only the list
 * pointer, the column count, the sort column with its per-column directions, and the cursor
 * wavelength. SetLibrary resets the model, Fill sorts and chooses between a layout change and a
 * reset, and RefreshExColumn follows cursor moves.
 */
#include "app/dye_table/dye_table_model.h"

#include "common/rounding.h"
#include "spectra/dyes/dye_library.h"

#include <QColor>
#include <algorithm>

namespace lumora::app {

using common::Round;

namespace {

// Both ends are rounded, so a curve from 350.2 to 600.7 reads "350 - 601".
QString RangeText(const spectra::TQZPointList& curve) {
    return QString::number(Round(curve.MinWL())) + QStringLiteral(" - ") +
           QString::number(Round(curve.MaxWL()));
}

bool HasUnusableSpectra(const spectra::TQZSpectrum& dye) {
    // A dye counts as unusable when its BadWL flag is set or either of its curves has no points.
    return dye.BadWL || dye.em.Count() == 0 || dye.ex.Count() == 0;
}

} // namespace

DyeTableModel::DyeTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QString DyeTableModel::PlainHeader(int column, float cursorWL) {
    switch (column) {
    case kHueColumn:
        return QStringLiteral("Hue");
    case kDyeColumn:
        return QStringLiteral("Dye");
    case kExRangeColumn:
        return QStringLiteral("Ex Range");
    case kExPeakColumn:
        return QStringLiteral("Ex Peak");
    case kExAtCursorColumn:
        // The header carries the rounded cursor wavelength, so 488.4 gives "Ex % at 488". The
        // check column falls to the default and gets no text.
        return QStringLiteral("Ex % at ") + QString::number(Round(cursorWL));
    case kEmRangeColumn:
        return QStringLiteral("Em Range");
    case kEmPeakColumn:
        return QStringLiteral("Em Peak");
    default:
        return QString();
    }
}

int DyeTableModel::LibraryCount() const {
    return list_ ? list_->Count() : 0;
}

void DyeTableModel::SetLibrary(spectra::TLumoraList* list) {
    beginResetModel();
    list_ = list;
    endResetModel();
}

void DyeTableModel::SortLibrary() {
    if (!list_)
        return;
    // ascending_ holds one direction per sortable column, starting at column 2. The clamp keeps
    // the index within 0..5 even for a sort column outside 2..7, which the switch's default then
    // leaves unsorted.
    const bool asc = ascending_[size_t(std::clamp(sortColumn_, 2, 7) - 2)];
    switch (sortColumn_) {
    case kDyeColumn:
        list_->SortByDye(asc);
        break;
    case kExRangeColumn:
        list_->SortByExMinWl(asc);
        break;
    case kExPeakColumn:
        list_->SortByExPeakWl(asc);
        break;
    case kExAtCursorColumn:
        list_->SortByExWl(cursorWL_, asc);
        break;
    case kEmRangeColumn:
        list_->SortByEmMinWl(asc);
        break;
    case kEmPeakColumn:
        list_->SortByEmPeakWl(asc);
        break;
    default:
        break;
    }
}

void DyeTableModel::Fill() {
    if (!list_)
        return;
    // The same rows in a new order keep the view's current row and selection where they were.
    const int wantColumns = list_->Count() > 0 ? kColumnCount : columns_;
    // Any change in the column or dye count resets the model instead, so views drop their stale
    // rows.
    if (wantColumns == columns_ && list_->Count() == rowCount()) {
        emit layoutAboutToBeChanged();
        SortLibrary();
        emit layoutChanged();
        // The header is refreshed because a new sort column or direction moves the arrow.
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    } else {
        beginResetModel();
        SortLibrary();
        columns_ = wantColumns;
        endResetModel();
    }
}

void DyeTableModel::RefreshExColumn(float cursorWL) {
    cursorWL_ = cursorWL;
    // The list is re-sorted only while the cursor column is the sort column, since the other
    // orders do not depend on the wavelength.
    if (list_ && sortColumn_ == kExAtCursorColumn) {
        emit layoutAboutToBeChanged();
        list_->SortByExWl(cursorWL_, ascending_[3]);
        emit layoutChanged();
    }
    // The header and cells are announced only when the cursor column exists. Its cells show each
    // dye's ExValue.
    if (columns_ > kExAtCursorColumn) {
        emit headerDataChanged(Qt::Horizontal, kExAtCursorColumn, kExAtCursorColumn);
        if (rowCount() > 0)
            emit dataChanged(index(0, kExAtCursorColumn), index(rowCount() - 1, kExAtCursorColumn));
    }
}

bool DyeTableModel::ValidRow(int row) const {
    return row >= 0 && row < rowCount();
}

bool DyeTableModel::IsChecked(int row) const {
    // ValidRow goes through rowCount, which is 0 with no list, so the list is dereferenced only
    // when it is set.
    return ValidRow(row) && (*list_)[row].Checked;
}

void DyeTableModel::SetChecked(int row, bool checked) {
    if (!ValidRow(row))
        return;
    bool& flag = (*list_)[row].Checked;
    // Setting the same state emits nothing, and a change signals only the check role of that one
    // cell.
    if (flag == checked)
        return;
    flag = checked;
    const QModelIndex cell = index(row, kCheckColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

int DyeTableModel::CheckedCount() const {
    int n = 0;
    // Counts over LibraryCount rather than rowCount, so checked dyes are counted even while the
    // table shows no rows.
    for (int i = 0; i < LibraryCount(); ++i)
        n += (*list_)[i].Checked ? 1 : 0;
    return n;
}

int DyeTableModel::SoleCheckedIndex() const {
    int found = -1;
    for (int i = 0; i < LibraryCount(); ++i) {
        if ((*list_)[i].Checked) {
            // A second checked dye ends the search. With checks at rows 2 and 5, reaching row 5
            // returns -1; with no check at all the result is also -1.
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

int DyeTableModel::FirstCheckedIndex() const {
    for (int i = 0; i < LibraryCount(); ++i)
        if ((*list_)[i].Checked)
            return i;
    return -1;
}

void DyeTableModel::DeleteRow(int row) {
    if (!ValidRow(row))
        return;
    // The removal is wrapped in beginRemoveRows and endRemoveRows so views drop that row and shift
    // the rows below it.
    beginRemoveRows(QModelIndex(), row, row);
    list_->Delete(row);
    endRemoveRows();
}

int DyeTableModel::rowCount(const QModelIndex& parent) const {
    // Rows appear once the columns are there: a library shown before it has dyes has no rows.
    return parent.isValid() || columns_ < kColumnCount ? 0 : LibraryCount();
}

int DyeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant DyeTableModel::data(const QModelIndex& index, int role) const {
    // checkIndex keeps the row within rowCount, so the list access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const spectra::TQZSpectrum& d = (*list_)[index.row()];
    const int col = index.column();
    if (role == Qt::CheckStateRole)
        return col == kCheckColumn ? QVariant(d.Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == DyeColorRole)
        return col == kHueColumn ? QVariant(QColor::fromRgba(d.Color() | 0xFF000000u)) : QVariant();
    if (role == UnusableRole)
        return col == kDyeColumn ? QVariant(HasUnusableSpectra(d)) : QVariant();
    // Hints over cells come from the model: the view's delegate shows them.
    if (role == Qt::ToolTipRole)
        return col == kCheckColumn ? QVariant(QStringLiteral("Click To Toggle Selection"))
                                   : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (col) {
    case kDyeColumn:
        // All names are joined with commas, so a dye with two synonyms reads "Name,Syn1,Syn2".
        return d.Synonyms().join(u',');
    case kExRangeColumn:
        return RangeText(d.ex);
    case kExPeakColumn:
        return d.ex.PeakWL();
    case kExAtCursorColumn:
        // ExValue is a fraction shown as a whole percent, so 0.456 reads 46.
        return QString::number(Round(100.0 * double(d.ExValue)));
    case kEmRangeColumn:
        return RangeText(d.em);
    case kEmPeakColumn:
        return d.em.PeakWL();
    default:
        return QString();
    }
}

QVariant DyeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns_)
        return {};
    const QString plain = PlainHeader(section, cursorWL_);
    // Only the sort column, when it lies within 2..7, gets an arrow in front of its plain text: up
    // for ascending, down for descending.
    if (section != sortColumn_ || sortColumn_ < 2 || sortColumn_ > 7)
        return plain;
    return (ascending_[size_t(sortColumn_ - 2)] ? QStringLiteral("\u2191 ")
                                                : QStringLiteral("\u2193 ")) +
           plain;
}

Qt::ItemFlags DyeTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Checking is the view's gestures, not an editor's: no ItemIsUserCheckable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace lumora::app
