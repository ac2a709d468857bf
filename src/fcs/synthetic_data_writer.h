#pragma once
// Synthetic list-mode test data for spectral unmixing: for a set of dye signatures on the
// channels of one instrument, one file without dye, one single-stain file per dye and one file
// per mixture, each holding N events of signal plus noise.
//
// Noise is either Poisson counting noise (each channel value a Poisson count with mean
// photons x signal, from the clock-seeded run-time generator) or additive one-sided Gaussian
// noise scale x level x max(0, g + 3) with g from the system's reproducible normal generator,
// drawn file by file, event by event, channel by channel. Arithmetic is done in double
// precision and stored in single precision wherever a value is kept.
#include "fcs/event_list.h"
#include "fcs/fcs_writer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::fcs {

// "Well_A1" for file 0 ... "Well_A12", "Well_B1" for file 12 and so on.
QString WellName(int n);

// A file for Path + ".fcs" holding $PAR, $FIL (Fil, or the file name of Path when Fil is empty),
// $CYT (Cytometer, when not empty) and the 32-bit float parameter keywords of the channels (the
// writer turns a comma in a name into "_"); its ranges are set when the data are written.
std::unique_ptr<TFCSWrite> CreateTestFile(const QString& Path, const QString& Fil,
                                          const QStringList& ChannelNames,
                                          const QString& Cytometer = {});

struct TTestDataSettings {
    bool Poisson = true;
    double Photons = 0;     // Poisson mode: photons per unit of signal
    QString Cytometer;      // the instrument's name, written as $CYT
    float NoiseLevel = 0;   // additive mode: the noise level as a fraction (5 % = 0.05)
    int32_t EventCount = 0; // events per file; below 0 counts as 0
};

// 1 in Poisson mode, 65536 in additive mode: the scale of signals and additive noise.
float SignalScale(bool Poisson);

// Mixture weights from the texts of one mixture column (one per dye, the user's number format;
// an empty text weighs 1), divided by the largest when that is not 0. Raises lumora::Error
// "'<text>' is not a valid floating point value" for a text that is not a number.
std::vector<float> MixtureWeights(const QStringList& texts);
// " 100 50 100": a blank and the rounded percentage of each weight.
QString MixtureFil(const std::vector<float>& weights);

class TTestDataWriter {
public:
    // Signatures: one row per dye of scaled signals (SignalScale x signal x concentration), one
    // value per channel.
    TTestDataWriter(const QString& Folder, const QStringList& ChannelNames,
                    const QStringList& DyeNames, std::vector<std::vector<float>> Signatures,
                    const TTestDataSettings& Settings);

    // Writes the no-dye file, every dye file and one file per mixture column (texts in dye
    // order) into the folder, which must exist. File names come from the well name and the
    // dye name or the first weight text, made safe for a file name. Stops at the first failure
    // with its lumora::Error; the files written before it stay complete. Returns the paths.
    QStringList WriteAll(const std::vector<QStringList>& Mixtures);

    // The events of one file for a signal row (none: the file without dye).
    TEventList Events(const std::vector<float>* signal) const;
    // Folder + "/" + the safe form of WellName(n) + "_" + name, without ".fcs".
    QString FilePath(int n, const QString& name) const;

private:
    QString WriteFile(int n, const QString& name, const QString& fil,
                      const std::vector<float>* signal);

    QString folder_;
    QStringList channels_;
    QStringList dyes_;
    std::vector<std::vector<float>> signatures_;
    TTestDataSettings settings_;
};

} // namespace lumora::fcs
