#pragma once
// The small dye library the dye-table and main-window tests show (Gaussian bands at published
// peaks, one dye without excitation: an unusable one), and the table read as a user sees it.
#include "app/dye_table/dye_table_model.h"
#include "spectra/dyes/dye_library.h"
#include "support/synthetic_dye.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace lumora::app_test {

struct DyeDef {
    QStringList names;
    float exPeak, emPeak;
    bool emptyEx = false;
};

inline std::unique_ptr<spectra::TLumoraList> MakeLibrary(const std::vector<DyeDef>& defs) {
    using support::GaussianBand;
    auto list = std::make_unique<spectra::TLumoraList>();
    for (const DyeDef& d : defs) {
        const auto ex = d.emptyEx ? std::vector<common::TPointF>{}
                                  : GaussianBand(d.exPeak - 60, d.exPeak + 40, d.exPeak, 15);
        const auto em = GaussianBand(d.emPeak - 30, d.emPeak + 80, d.emPeak, 20);
        auto dye = std::make_unique<spectra::TQZSpectrum>(ex, em, d.names.front());
        for (int i = 1; i < d.names.size(); ++i)
            dye->AddSynonym(d.names[i]);
        dye->CompactSynonyms();
        list->Add(std::move(dye));
    }
    return list;
}

inline const std::vector<DyeDef> kDyes = {
    {{"Alexa Fluor 488", "AF488"}, 495, 519},
    {{"FITC", "Fluorescein"}, 494, 520},
    {{"PE"}, 565, 578},
    {{"APC"}, 650, 660},
    {{"BV421"}, 405, 421},
    {{"Cy5"}, 649, 666},
    {{"DAPI"}, 358, 461},
    {{"PerCP"}, 482, 678},
    {{"Texas Red"}, 596, 615},
    {{"Broken"}, 500, 540, true},
};

// Reads the dye table of a test fixture (its Model()) as the user sees it: the check cell as
// "True" or "False", the other cells and the headers as their texts.
class DyeTableReader {
public:
    virtual ~DyeTableReader() = default;
    virtual app::DyeTableModel& Model() = 0;

    QString Cell(int col, int row) {
        const QModelIndex index = Model().index(row, col);
        if (col == 0)
            return Model().data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? "True"
                                                                                  : "False";
        return Model().data(index).toString();
    }
    QString Header(int col) { return Model().headerData(col, Qt::Horizontal).toString(); }
    // The row of the dye whose first name is name; -1 when none.
    int RowOf(const QString& name) {
        for (int r = 0; r < Model().rowCount(); ++r)
            if (Cell(2, r).split(',').front() == name)
                return r;
        return -1;
    }
    // The first names of the dyes, top to bottom.
    QStringList Names() {
        QStringList names;
        for (int r = 0; r < Model().rowCount(); ++r)
            names << Cell(2, r).split(',').front();
        return names;
    }
};

} // namespace lumora::app_test
