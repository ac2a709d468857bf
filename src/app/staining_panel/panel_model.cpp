/*
 * Adds display rules to a string table model whose headers come from PanelHeaders: bold horizontal
 * headers, a left-aligned Corpuscles header with the other headers centred, centred file-name
 * cells and Corpuscles cells that cannot be edited. Anything else goes to the base class.
 */
#include "app/staining_panel/panel_model.h"

#include "app/staining_panel/panel_columns.h"

#include <QFont>

namespace lumora::app {

TPanelModel::TPanelModel(int rowCount, QObject* parent)
    : common::TStringTableModel(PanelHeaders(), rowCount, parent) {}

QVariant TPanelModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() == FileColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return common::TStringTableModel::data(index, role);
}

QVariant TPanelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections inside columnCount get the bold font and alignment; vertical
    // headers and out-of-range sections keep the base class's answers.
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(
                section == CorpusclesColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter));
    }
    return common::TStringTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TPanelModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = common::TStringTableModel::flags(index);
    if (index.isValid() && index.column() == CorpusclesColumn)
        f &= ~Qt::ItemIsEditable;
    return f;
}

} // namespace lumora::app
