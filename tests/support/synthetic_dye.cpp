/*
 * Builds spectral test data: sampled Gaussian curves, dyes and libraries made from them, and a
 * training set whose targets come from a hidden device function. Library dyes depend only on their
 * index; a training set depends only on the seed, since a single mt19937 is drawn from in a fixed
 * order.
 */
#include "support/synthetic_dye.h"

#include "spectra/device_functions/spectral_grid.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace lumora::support {

using namespace spectra;

float Gaussian(float x, float peak, float width) {
    return float(std::exp(-0.5 * std::pow((x - peak) / width, 2)));
}

// Steps by adding a float while x is at most `to`, so rounding can decide whether the last point
// is kept; 400 to 410 by 5 gives 400, 405 and 410.
std::vector<common::TPointF> GaussianBand(float from, float to, float peak, float width,
                                          float step) {
    std::vector<common::TPointF> points;
    for (float x = from; x <= to; x += step)
        points.push_back({x, Gaussian(x, peak, width)});
    return points;
}

TQZPointList GaussianCurve(float from, float to, float peak, float width, float step) {
    TQZPointList list;
    for (float x = from; x <= to; x += step)
        list.Add(x, Gaussian(x, peak, width));
    return list;
}

std::unique_ptr<TQZSpectrum> SyntheticDye(const QString& name, TQZPointList ex, TQZPointList em) {
    auto dye = std::make_unique<TQZSpectrum>();
    dye->SetDye(name);
    dye->ex = std::move(ex);
    dye->em = std::move(em);
    return dye;
}

// For dye 1, the excitation peak is 350 + 37 = 387 and the emission peak is 387 + 15 + 13 = 415.
// The excitation peaks repeat every 400 dyes, and each name holds the emission peak truncated to
// an integer.
std::unique_ptr<TLumoraList> GaussianDyeLibrary(int count, bool withSynonyms) {
    auto list = std::make_unique<TLumoraList>();
    for (int i = 0; i < count; ++i) {
        const float exPeak = 350.0f + float((i * 37) % 400);
        const float emPeak = exPeak + 15.0f + float((i * 13) % 120);
        const auto ex = GaussianBand(exPeak - 80, exPeak + 40, exPeak, 18);
        const auto em = GaussianBand(emPeak - 30, emPeak + 100, emPeak, 25);
        auto dye = std::make_unique<TQZSpectrum>(
            ex, em, QStringLiteral("Dye %1 Fluor %2").arg(i).arg(int(emPeak)));
        if (withSynonyms) {
            dye->AddSynonym(QStringLiteral("DF%1").arg(i));
            dye->CompactSynonyms();
        }
        list->Add(std::move(dye));
    }
    return list;
}

std::vector<TChannelGeometry> TrainingGeometry(int channels) {
    std::vector<TChannelGeometry> g;
    const double lasers[] = {405, 488, 640};
    for (int c = 0; c < channels; ++c) {
        // With 5 channels, the centres are 420, 515, 610, 705 and 800 with lasers 405, 488, 488,
        // 640 and 640, each band 16 nm wide. Using max(…, 1) keeps a single channel from dividing
        // by zero.
        const double centre = 420 + c * (380.0 / std::max(channels - 1, 1));
        const double laser = centre < 500 ? lasers[0] : centre < 650 ? lasers[1] : lasers[2];
        g.push_back({laser, centre - 8, centre + 8});
    }
    return g;
}

QStringList ChannelNames(int channels) {
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << QStringLiteral("Ch%1").arg(c);
    return names;
}

TTrainingSet SyntheticTrainingSet(int dyes, int channels, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(0, 1);
    const auto geometry = TrainingGeometry(channels);
    // In the true device, each band's lower edge is raised by 3 nm and its upper edge by 5 nm.
    TDeviceFunction truth(QStringLiteral("Truth"), QString(), ChannelNames(channels), [&] {
        auto moved = geometry;
        for (auto& g : moved) {
            g.Lo += 3;
            g.Hi += 5;
        }
        return moved;
    }());
    for (double& gain : truth.Gain)
        gain = 0.3 + 2 * uni(rng);
    TTrainingSet ts;
    for (int d = 0; d < dyes; ++d) {
        ts.Dyes << QStringLiteral("Dye %1").arg(d);
        const double peak = 430 + 360 * uni(rng);
        const double width = 15 + 30 * uni(rng);
        // Grid point i is taken as 300 + i nm.
        GridRow em(kGridPoints);
        for (int i = 0; i < kGridPoints; ++i)
            em[size_t(i)] = std::exp(-0.5 * std::pow((300 + i - peak) / width, 2));
        std::vector<double> ex(static_cast<size_t>(channels));
        // A channel that shares its laser with the previous channel reuses that value, so each run
        // of channels on one laser costs one random draw.
        for (int c = 0; c < channels; ++c)
            ex[size_t(c)] = c > 0 && geometry[size_t(c)].Laser == geometry[size_t(c - 1)].Laser
                                ? ex[size_t(c - 1)]
                                : uni(rng);
        ts.Ex.push_back(ex);
        ts.Em.push_back(em);
    }
    ts.Target.assign(ts.Ex.size(), {}); // Predict takes the dye count from the targets
    ts.Target = truth.Predict(ts);
    // Each target is scaled by a random factor within ±2.5% and kept at zero or above.
    for (auto& row : ts.Target)
        for (double& v : row)
            v = std::max(0.0, v * (1 + 0.05 * (uni(rng) - 0.5)));
    return ts;
}

} // namespace lumora::support
