/*
 * Works out how a dye's predicted signal on an instrument divides over its lasers. Each laser's
 * signal is the dye's excitation at the laser wavelength times each band's emission intensity,
 * summed over its bands. The sums become shares of the total, and the largest marks the main
 * laser. The library overload repeats this per dye in library order.
 */
#include "dyelib/laser_shares.h"

#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <algorithm>

namespace lumora::dyelib {

LaserShares SharesOf(const spectra::TDeviceInfo& device, spectra::TQZSpectrum& dye) {
    LaserShares s;
    s.dye = dye.Dye();
    // Bands centred here or beyond count as red tail; an emission peak at 520 nm puts the cut at
    // 600 nm.
    const double tailFrom = double(dye.em.MaxPeakWL()) + 80.0;
    std::vector<double> tail;
    double total = 0;
    for (const auto& laser : device.Lasers) {
        const double excitation = dye.ex.Value(laser->LaserWL);
        double sum = 0, red = 0;
        for (const spectra::TBand& band : *laser) {
            const double signal = excitation * double(band.GetIntensity(dye.em));
            sum += signal;
            if (double(band.Center) >= tailFrom)
                red += signal;
        }
        s.perLaser.push_back(sum);
        tail.push_back(sum > 0 ? red / sum : 0.0);
        total += sum;
    }
    // With no signal at all, mainLaser stays -1 and offMain and redTail stay 0.
    if (total <= 0)
        return s;
    for (double& share : s.perLaser)
        share /= total;
    const auto main = std::max_element(s.perLaser.begin(), s.perLaser.end());
    s.mainLaser = int(main - s.perLaser.begin());
    s.offMain = 1.0 - *main;
    s.redTail = tail[size_t(s.mainLaser)];
    return s;
}

std::vector<LaserShares> SharesOf(const spectra::TDeviceInfo& device,
                                  spectra::TLumoraList& library) {
    std::vector<LaserShares> all;
    for (int i = 0; i < library.Count(); ++i)
        all.push_back(SharesOf(device, library[i]));
    return all;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace lumora::dyelib
