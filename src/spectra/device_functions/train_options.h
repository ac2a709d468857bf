#pragma once
// The option sets of device-function training and the progress callback of a training run.
#include <QString>
#include <functional>
#include <vector>

namespace lumora::spectra {

struct TTrainOptions {
    QString Name; // shown as the function's regime after training
    int Iterations = 600;
    double LearningRate = 0.03;    // step of the filter log-weights; gains use twice this
    bool LearnFilters = true;      // otherwise only the gains are learned
    double GainShrink = 0.002;     // pulls the log-gains toward their mean
    double FilterShrink = 0.00001; // pulls the filter log-weights toward 0
    double FilterSmooth = 0.0001;  // penalises second differences of the filter log-weights

    // "Gains and bands", the first of the candidates.
    static TTrainOptions Default();
    // The option sets cross-validation chooses among, in order of preference on ties.
    static std::vector<TTrainOptions> Candidates();
};

// Called during training with the iterations done, their total and the loss of the step; the
// receiver may set cancel to stop the run. Called on the training thread, which in
// cross-validation is a pool thread holding the run's lock: the receiver must not wait for
// another training thread or for the main thread.
using TTrainProgress = std::function<void(int iteration, int total, double loss, bool& cancel)>;

} // namespace lumora::spectra
