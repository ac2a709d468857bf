#pragma once
// The rows of a staining panel: one row per stain with the sample kind, the target, the
// fluorochrome, its peaks, its best laser and the tube's file name (columns of panel_columns.h).
// Columns added by an imported file with more fields follow the seven.
#include "common/gui/string_table_model.h"

namespace lumora::app {

class TPanelModel : public common::TStringTableModel {
    Q_OBJECT
public:
    explicit TPanelModel(int rowCount, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The Corpuscles cells are picked by clicks, not typed.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

} // namespace lumora::app
