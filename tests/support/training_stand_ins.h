#pragma once
// Stand-ins for the Training command's two choices, for tests and test programs: the
// configuration to train (the first one whose parameter names give the channel geometry) and
// the training itself (one that ends at once, reporting 100%).
#include "spectra/device_functions/device_function.h"
#include "spectra/device_functions/training_data.h"

#include <QString>
#include <vector>

namespace lumora::spectra {
class TDeviceFunctions;
} // namespace lumora::spectra

namespace lumora::support {

// The first configuration of at least three dyes whose parameter names give the geometry; false
// when there is none.
inline bool PickFirstNamedConfiguration(const std::vector<spectra::TDeviceConfig>& configs,
                                        const spectra::TDeviceFunctions*,
                                        spectra::TDeviceConfig& config,
                                        std::vector<spectra::TChannelGeometry>& geometry,
                                        QString& source) {
    for (const spectra::TDeviceConfig& c : configs)
        if (c.Dyes.size() >= 3 && spectra::ParseChannelGeometry(c.Pars, geometry)) {
            config = c;
            source = QStringLiteral("Parameter names");
            return true;
        }
    return false;
}

// A training that reports its end at once and leaves the function as it was made.
inline bool TrainAtOnce(spectra::TDeviceFunction&, const spectra::TTrainingSet&,
                        const spectra::TTrainProgress& progress) {
    bool cancel = false;
    progress(1, 1, 0.0, cancel);
    return true;
}

} // namespace lumora::support
