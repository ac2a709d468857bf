#pragma once
// A device function: a learned model of the detector channels of one real instrument. Each
// channel has the laser line that excites it, a band filter given as weights over a fixed
// wavelength grid (701 points, 300 to 1000 nm in 1 nm steps) and a gain. From a dye's excitation
// and emission spectra it predicts the dye's signal in every channel; it builds signal matrices,
// picks well-separated dyes and is stored in its own binary file (.devfn).
#include "common/date_time.h"
#include "common/numeric_arrays.h"
#include "spectra/device_functions/dye_inputs.h"
#include "spectra/device_functions/train_options.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::spectra {

class TQZSpectrum;
class TLumoraList;

using common::DoubleMatrix;

// Inputs and measured targets for a list of dyes on one instrument; row d belongs to dye d.
struct TTrainingSet {
    QStringList Dyes;
    DoubleMatrix Ex;     // relative excitation at each channel's laser
    DoubleMatrix Em;     // emission as grid rows
    DoubleMatrix Target; // measured signal per channel

    int Count() const { return int(Target.size()); }
    // The rows inds[k] of all four arrays, in that order.
    TTrainingSet Subset(const std::vector<int>& inds) const;
};

class TDeviceFunction {
public:
    // Empty: no channels, figures NaN, Completes true.
    TDeviceFunction();
    // Untrained function for the given instrument and channels (gains 1, box filters).
    TDeviceFunction(const QString& device, const QString& sn, const QStringList& pars,
                    const std::vector<TChannelGeometry>& geometry);

    QString Device;
    QString SN;
    QString Assays;
    QString GeometrySource;
    common::TDateTime TrainedAt = 0;
    QStringList Pars;
    std::vector<TChannelGeometry> Geometry;
    std::vector<double> Gain;
    std::vector<int32_t> First;
    DoubleMatrix Filter;
    QStringList Dyes;
    QStringList Unmatched;
    double BandFit;
    double Fit;
    double CVFit;
    double CVMedian;
    QString Regime;
    bool Completes = true;
    // Library for excitation borrowing, not owned; ReferenceLibrary() when unset.
    const TLumoraList* Reference = nullptr;
    QString FileName;

    int ChannelCount() const { return int(Geometry.size()); }
    // Device, then a space and SN when SN is not empty.
    QString Caption() const;
    // Trimmed device names and serial numbers equal, ignoring ASCII case.
    bool SameDevice(const QString& device, const QString& sn) const;
    // Gains 1 and each filter the smooth box of its band widened by 30 nm on both sides.
    void Reset();
    double ChannelResponse(int c, const GridRow& em) const;

    DoubleMatrix Predict(const TTrainingSet& ts) const;
    std::vector<double> PredictSpectrum(const TQZSpectrum& spectrum,
                                        const TExcitationReference* ref) const;
    // The reference needed to predict these dyes, or null when none will borrow.
    std::unique_ptr<TExcitationReference>
    MakeExcitationReference(const std::vector<const TQZSpectrum*>& spectra) const;
    std::vector<double> Predict(const TQZSpectrum& spectrum) const;
    // Row i is the predicted channel vector of spectra[i]; rows are computed in parallel.
    DoubleMatrix SpectrumMatrix(const std::vector<const TQZSpectrum*>& spectra) const;
    // SpectrumMatrix one dye after the other, without the caches: the plain form of the model.
    DoubleMatrix SpectrumMatrixPlain(const std::vector<const TQZSpectrum*>& spectra) const;
    // Indices into library of n well-separated dyes.
    std::vector<int> FindSubset(const TLumoraList& library, int n) const;
    QString Summary() const;

    // Fits gains (and, when asked, filter corrections) to the training set by Adam on log
    // parameters. True when the run reached its end (or there was nothing to train); false when
    // cancelled, leaving the untrained state. Changes only Gain, Filter and First.
    bool Train(const TTrainingSet& ts, const TTrainOptions& opt,
               const TTrainProgress& progress = {});
    // Per dye: cosine between predicted and measured channel vectors.
    std::vector<double> Similarities(const TTrainingSet& ts) const;
    // Held[s][d]: dye d's similarity under cands[s] when it was left out of the training, over
    // folds trained in parallel. False when cancelled (held is then empty).
    bool CrossValidateAll(const TTrainingSet& ts, const std::vector<TTrainOptions>& cands,
                          int folds, DoubleMatrix& held, const TTrainProgress& progress) const;
    bool CrossValidate(const TTrainingSet& ts, const TTrainOptions& opt, std::vector<double>& held,
                       int folds, const TTrainProgress& progress) const;
    // Chooses an option set by five-fold cross-validation, trains with it on all dyes and sets
    // the fit figures. Progress is reported in per mille. False when cancelled (reset state).
    bool TrainAndValidate(const TTrainingSet& ts, const TTrainProgress& progress = {});

    // The .devfn file: always written as version 2; versions up to 2 are read. A file is
    // written whole (temporary file, then rename). A failed load leaves the function unchanged.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);
};

} // namespace lumora::spectra
