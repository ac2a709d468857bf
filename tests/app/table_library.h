#pragma once
// The small dye library the dye-table and main-window tests show: Gaussian bands at published
// peaks, one dye without excitation (an unusable one).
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

} // namespace lumora::app_test
