// Select Colors on an instrument: the signal matrix of a 2,000-dye library over the 64 bands of
// the sample spectral instrument, and the whole answer (matrix plus maximin selection) for N dyes.
#include "spectra/device_spectra.h"
#include "spectra/dye_library.h"
#include "spectra/dye_spectrum.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace lumora;
using namespace lumora::spectra;

namespace {

// Skewed peak sampled at 1 nm from 300 to 900 nm, as the sample library's curves are.
std::vector<common::TPointF> Peak(double centre, double width, double skew, double shoulder) {
    std::vector<common::TPointF> points;
    for (int w = 300; w <= 900; ++w) {
        const double d = (w - centre) / (w > centre ? width * skew : width);
        const double y = std::exp(-0.5 * d * d) + shoulder * std::exp(-0.5 * (d + 1.6) * (d + 1.6));
        points.push_back({float(w), float(y)});
    }
    return points;
}

// A library of dyes whose excitation peaks spread from 340 to 780 nm and whose Stokes shifts
// run from 15 to 250 nm, the way real libraries hold small dyes, polymers and tandems.
std::unique_ptr<TLumoraList> SyntheticLibrary(int count) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> exPeak(340, 780), stokes(15, 250), width(8, 40),
        skew(1.0, 1.8), shoulder(0, 0.4);
    auto library = std::make_unique<TLumoraList>();
    for (int i = 0; i < count; ++i) {
        const double ex = exPeak(rng);
        const double em = std::min(ex + stokes(rng), 880.0);
        const auto exCurve = Peak(ex, width(rng), 1 / skew(rng), shoulder(rng));
        const auto emCurve = Peak(em, width(rng), skew(rng), shoulder(rng));
        library->Add(
            std::make_unique<TQZSpectrum>(exCurve, emCurve, QStringLiteral("Dye %1").arg(i)));
    }
    return library;
}

std::unique_ptr<TDeviceInfo> SpectralInstrument() {
    const QDir source = QFileInfo(QStringLiteral(__FILE__)).dir();
    return std::make_unique<TDeviceInfo>(source.filePath("../data/Devices/Spectral-5L-64ch.ini"));
}

struct Fixture {
    std::unique_ptr<TLumoraList> library = SyntheticLibrary(2000);
    std::unique_ptr<TDeviceInfo> device = SpectralInstrument();
};

const Fixture& Shared() {
    static const Fixture fixture;
    return fixture;
}

void BM_SpectrumMatrix(benchmark::State& state) {
    const Fixture& f = Shared();
    if (f.device->BandCount() != 64) {
        state.SkipWithError("sample instrument not found");
        return;
    }
    const std::vector<TQZSpectrum*> dyes(f.library->begin(), f.library->end());
    for (auto _ : state) {
        QStringList names;
        benchmark::DoNotOptimize(f.device->SpectrumMatrix(dyes, names, false));
    }
}
BENCHMARK(BM_SpectrumMatrix)->Unit(benchmark::kMillisecond);

void BM_FindSubset(benchmark::State& state) {
    const Fixture& f = Shared();
    if (f.device->BandCount() != 64) {
        state.SkipWithError("sample instrument not found");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.device->FindSubset(*f.library, n, false));
}
BENCHMARK(BM_FindSubset)->ArgName("N")->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
