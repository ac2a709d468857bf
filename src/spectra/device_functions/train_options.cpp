/*
 * Supplies three fixed training option sets. Default returns the first candidate, so the order of
 * Candidates sets both the default and the preference on ties.
 */
#include "spectra/device_functions/train_options.h"

namespace lumora::spectra {

TTrainOptions TTrainOptions::Default() {
    return Candidates().front();
}

std::vector<TTrainOptions> TTrainOptions::Candidates() {
    return {
        {QStringLiteral("Gains and bands"), 600, 0.03, true, 0.002, 0.00001, 0.0001},
        {QStringLiteral("Gains"), 600, 0.03, false, 0.01, 0.00001, 0.0001},
        {QStringLiteral("Gains, held together"), 600, 0.03, false, 0.1, 0.00001, 0.0001},
    };
}

} // namespace lumora::spectra
