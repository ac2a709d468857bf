/*
 * Turns a SignalChoice into the chart title, the signal matrix and a selection of dyes. Each
 * method tries the device function first, then the instrument, and does nothing when neither is
 * set. Only the instrument calls receive StokesOnly.
 */
#include "app/panels/signal_choice.h"

#include "common/rounding.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

namespace lumora::app {

QString SignalChoice::Title() const {
    if (Function)
        return Function->Caption() + QStringLiteral(" (device function)");
    if (!Instrument)
        return QString();
    QString title = Instrument->DeviceName;
    // With lasers at 405 and 488 checked, the title is the instrument's name followed by " 405
    // 488"; lasers that are not checked are left out.
    for (int i = 0; i < Instrument->Lasers.Count(); ++i)
        if (Instrument->Lasers[i].Checked)
            title +=
                QStringLiteral(" ") + QString::number(common::Round(Instrument->Lasers[i].LaserWL));
    return title;
}

common::DoubleMatrix SignalChoice::Signals(const std::vector<spectra::TQZSpectrum*>& dyes,
                                           QStringList& labels) const {
    if (Function) {
        labels = Function->Pars;
        // The device function takes pointers to const spectra, so the dye list is copied into a
        // vector of that type.
        return Function->SpectrumMatrix(
            std::vector<const spectra::TQZSpectrum*>(dyes.begin(), dyes.end()));
    }
    if (Instrument)
        return Instrument->SpectrumMatrix(dyes, labels, StokesOnly);
    labels.clear();
    return {};
}

bool SignalChoice::SelectColors(spectra::TLumoraList& library, int n) const {
    if (Function) {
        // Every dye is unchecked first, so after the call only the subset found is checked.
        library.CheckAll(false);
        library.Check(Function->FindSubset(library, n));
        return true;
    }
    if (Instrument) {
        library.CheckAll(false);
        library.Check(Instrument->FindSubset(library, n, StokesOnly));
        return true;
    }
    return false;
}

} // namespace lumora::app
