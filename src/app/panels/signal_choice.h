#pragma once
// What the signals of dyes are looked at through: the device function selected on the side
// panel, or else the chosen instrument with its checked lasers (and Stokes Only), or nothing.
// A value read from the side panel once per refresh or per Select Colors; it points into the
// instrument list and the device functions, which must outlive it. Main thread only.
#include "common/numeric_arrays.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumora::spectra {
class TDeviceFunction;
class TDeviceInfo;
class TLumoraList;
class TQZSpectrum;
} // namespace lumora::spectra

namespace lumora::app {

struct SignalChoice {
    const spectra::TDeviceFunction* Function = nullptr;
    // Only when no function is selected.
    const spectra::TDeviceInfo* Instrument = nullptr;
    bool StokesOnly = false;

    bool Any() const { return Function || Instrument; }
    // The chart's title for the signals: the function's caption with " (device function)", or
    // the instrument's name and the wavelengths of its checked lasers.
    QString Title() const;
    // The signal of each dye (one row per dye) in each channel; labels gets the channel names.
    // Empty without a choice.
    common::DoubleMatrix Signals(const std::vector<spectra::TQZSpectrum*>& dyes,
                                 QStringList& labels) const;
    // Select Colors: unchecks the library and checks the n best-separated dyes. False (nothing
    // changed) without a choice. A failure of the selection is raised after the library was
    // unchecked.
    bool SelectColors(spectra::TLumoraList& library, int n) const;
};

} // namespace lumora::app
