#pragma once
// Training input for device functions from the measured-spectra database: the device
// configurations measured, their channel geometry (parsed from channel names or taken from an
// installed instrument) and the training set of one configuration.
#include "spectra/device_functions/device_function.h"
#include "spectra/device_functions/measured_spectrum.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumora::spectra {

class TSpectrumCollection;
class TLumoraList;
class TDeviceInfo;

// One instrument (device name and serial number) with one channel list.
struct TDeviceConfig {
    QString Device; // trimmed
    QString SN;     // trimmed
    QStringList Pars;
    QString AssayNames; // descriptions of the configuration's assays, ", "-joined
    // Every assay of the same instrument, whatever its channel list, in database order.
    std::vector<TAssayData> DeviceAssays;
    int Spectra = 0;
    QStringList Dyes;      // library names of the measured dyes the library knows
    QStringList Unmatched; // measured dye names the library does not know
};

std::vector<TDeviceConfig> BuildDeviceConfigs(TSpectrumCollection& collection,
                                              const TLumoraList& library);
std::vector<TSpectrumData> DeviceConfigSpectra(TSpectrumCollection& collection,
                                               const TDeviceConfig& config);
// Per library dye: the mean of its max-normalised measured vectors as target, and the model
// inputs from its library spectra (red tail and borrowed excitation on). geometry must have one
// entry per parameter of the configuration.
TTrainingSet BuildTrainingSet(TSpectrumCollection& collection, const TLumoraList& library,
                              const TDeviceConfig& config,
                              const std::vector<TChannelGeometry>& geometry);
// Geometry from names like "405nm - 450/50"; false when a name does not give a laser and a band
// centre (the geometry must then not be used).
bool ParseChannelGeometry(const QStringList& pars, std::vector<TChannelGeometry>& geometry);
std::vector<TChannelGeometry> GeometryFromDevice(const TDeviceInfo& device);
// Installed instruments with bandCount bands; those whose name contains device come first.
std::vector<TDeviceInfo*> MatchingDevices(int bandCount, const QString& device);

} // namespace lumora::spectra
