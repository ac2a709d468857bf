#pragma once
// Made-up dyes for tests and benchmarks: Gaussian bands sampled on a step, dyes built from them,
// and synthetic training sets whose targets come from a hidden device function. The values are
// computed the one way every test was written against (float operands, the power in double), so
// literal expectations stay valid.
#include "spectra/device_functions/device_training.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::support {

// exp(-((x - peak) / width)^2 / 2): 1 at the peak.
float Gaussian(float x, float peak, float width);

// The band sampled at from, from + step, ... up to to.
std::vector<common::TPointF> GaussianBand(float from, float to, float peak, float width,
                                          float step = 1);
spectra::TQZPointList GaussianCurve(float from, float to, float peak, float width, float step = 2);

// A dye of that name with those curves.
std::unique_ptr<spectra::TQZSpectrum> SyntheticDye(const QString& name, spectra::TQZPointList ex,
                                                   spectra::TQZPointList em);

// A library of count made-up dyes with Gaussian bands on a 1 nm step, the same ones every time:
// excitation peaks stepping through 350-749 nm, emission peaks 15-134 nm above them, named
// "Dye <i> Fluor <emission peak>"; withSynonyms gives dye i the synonym "DF<i>" too.
std::unique_ptr<spectra::TLumoraList> GaussianDyeLibrary(int count, bool withSynonyms = false);

// Training sets: channels of 16 nm bands spread over 420-800 nm on three lasers (405, 488, 640),
// named "Ch0", "Ch1", ...
std::vector<spectra::TChannelGeometry> TrainingGeometry(int channels);
QStringList ChannelNames(int channels);
// dyes bell-shaped emissions with targets predicted by a hidden model (other gains, moved bands)
// plus 5 % noise, so that training has something to learn and cannot fit exactly.
spectra::TTrainingSet SyntheticTrainingSet(int dyes, int channels, uint32_t seed = 7);

} // namespace lumora::support
