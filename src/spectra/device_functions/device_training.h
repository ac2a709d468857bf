#pragma once
// Helpers of device-function training and cross-validation (the training itself is a member of
// TDeviceFunction, see device_function.h).
#include "spectra/device_functions/device_function.h"

#include <vector>

namespace lumora::spectra {

// The fixed shuffle of dye positions that assigns dyes to folds: position i is held out in fold
// i mod folds. Depends only on n.
std::vector<int> FoldPermutation(int n);

// Train with the channel work of every step spread over the shared thread pool. Same results
// as TDeviceFunction::Train, bit for bit.
bool TrainChannelsInParallel(TDeviceFunction& function, const TTrainingSet& ts,
                             const TTrainOptions& opt, const TTrainProgress& progress);

} // namespace lumora::spectra
