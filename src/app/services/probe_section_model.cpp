/*
 * Holds a copy of one ProbeSection as a flat grid: counts come from its rows and columns, cells
 * give display and tooltip text, and headers give column names across and 1-based row numbers
 * down. SetSection resets the model so views re-query everything.
 */
#include "app/services/probe_section_model.h"

namespace lumora::app {

void TProbeSectionModel::SetSection(const ProbeSection& section) {
    if (!section.hasTable)
        return;
    beginResetModel();
    section_ = section;
    endResetModel();
}

int TProbeSectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(section_.rows.size());
}

int TProbeSectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(section_.columns.size());
}

// A cell past the end of a short row yields an empty text, as QStringList::value does out of
// range.
QVariant TProbeSectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
        index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    return section_.rows[size_t(index.row())].value(index.column());
}

QVariant TProbeSectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? QVariant(section_.columns[section])
                                                       : QVariant();
    return section + 1;
}

} // namespace lumora::app
