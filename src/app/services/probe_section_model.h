#pragma once
// One table of the probe tag dictionary as a grid model: its columns are the table's member
// names, its rows the table's rows.
#include "app/services/probe_dictionary.h"

#include <QAbstractTableModel>

namespace lumora::app {

class TProbeSectionModel : public QAbstractTableModel {
public:
    explicit TProbeSectionModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the section's table (a section without a table leaves the model as it is).
    void SetSection(const ProbeSection& section);
    const ProbeSection& Section() const { return section_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    ProbeSection section_;
};

} // namespace lumora::app
