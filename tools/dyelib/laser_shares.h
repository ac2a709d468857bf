#pragma once
// How a dye's signal on an instrument divides over the lasers: the figures that compare a
// library's signatures with measured ones (each signature scaled to unit length first, which
// leaves the shares as they are).
#include <QString>
#include <vector>

namespace lumora::spectra {
class TDeviceInfo;
class TQZSpectrum;
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::dyelib {

struct LaserShares {
    QString dye;
    // Share of the summed signal per laser, in the instrument's laser order; all zero for a dye
    // without signal.
    std::vector<double> perLaser;
    int mainLaser = -1;
    // 1 - the main laser's share.
    double offMain = 0;
    // Share of the main laser's signal in its bands centred at least 80 nm past the emission
    // peak.
    double redTail = 0;
};

LaserShares SharesOf(const spectra::TDeviceInfo& device, spectra::TQZSpectrum& dye);
std::vector<LaserShares> SharesOf(const spectra::TDeviceInfo& device,
                                  spectra::TLumoraList& library);
// The median of values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

} // namespace lumora::dyelib
