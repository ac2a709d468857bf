// Signal matrix of a device function: 2,000 dyes predicted on 64 channels with a 2,000-dye
// reference library for borrowed excitation. The cached parallel path against the plain one.
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "support/synthetic_dye.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace lumora::spectra;

namespace {

// Half the dyes measured from 300 nm, the others only from shortly below their peak.
std::unique_ptr<TLumoraList> Dyes(int count, unsigned seed) {
    // A fixed seed makes each list the same on every run; seeds 1 and 2 give the reference and the
    // predicted dyes different sets.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0, 1);
    auto list = std::make_unique<TLumoraList>();
    for (int i = 0; i < count; ++i) {
        const float exPeak = float(380 + 300 * u(random));
        // Excitation starts at 300 nm, or 10 to 50 nm below a peak that lies between 380 and 680
        // nm.
        const float start = u(random) < 0.5 ? 300.0f : exPeak - float(10 + 40 * u(random));
        const float emPeak = exPeak + float(15 + 80 * u(random));
        auto dye = std::make_unique<TQZSpectrum>();
        dye->SetDye(QString("D%1").arg(i));
        dye->ex = lumora::support::GaussianCurve(start, 800, exPeak, float(15 + 30 * u(random)));
        // About 30 % of the emission curves stop 30 nm past their peak; the others run to 900 nm.
        dye->em = lumora::support::GaussianCurve(emPeak - 40, u(random) < 0.3 ? emPeak + 30 : 900,
                                                 emPeak, float(10 + 30 * u(random)));
        list->Add(std::move(dye));
    }
    return list;
}

struct Setup {
    // The channel counts per laser add up to 64. Each channel is 20 nm wide, starting 10 nm above
    // its laser and spaced evenly toward 820 nm: for 488 nm with 14 channels the step is 332 / 14
    // ≈ 23.7, so the bands start at 498, 521.7, and so on.
    Setup() : reference(Dyes(2000, 1)), dyes(Dyes(2000, 2)) {
        std::vector<TChannelGeometry> geometry;
        QStringList pars;
        const double lasers[] = {355, 405, 488, 561, 640};
        const int perLaser[] = {12, 16, 14, 10, 12};
        for (int l = 0; l < 5; ++l)
            for (int k = 0; k < perLaser[l]; ++k) {
                const double lo = lasers[l] + 10 + k * (820 - lasers[l]) / perLaser[l];
                geometry.push_back({lasers[l], lo, lo + 20});
                // Parameter names are the running channel numbers "1" to "64".
                pars << QString::number(geometry.size());
            }
        function = std::make_unique<TDeviceFunction>("Bench", "", pars, geometry);
        // Members are destroyed in reverse order, so the function goes before the reference list
        // it points to.
        function->Reference = reference.get();
        for (int i = 0; i < dyes->Count(); ++i)
            list.push_back(dyes->Items(i));
    }
    std::unique_ptr<TLumoraList> reference;
    std::unique_ptr<TLumoraList> dyes;
    std::unique_ptr<TDeviceFunction> function;
    std::vector<const TQZSpectrum*> list;
};

// Built on first use, before any timed loop, and shared by all three benchmarks so the 4,000 dyes
// are made once.
Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_SpectrumMatrix(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.function->SpectrumMatrix(s.list));
}
// Real time is reported because the cached path is parallel and CPU time alone would not show its
// wall-clock cost.
BENCHMARK(BM_SpectrumMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrumMatrixPlainSerial(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.function->SpectrumMatrixPlain(s.list));
}
BENCHMARK(BM_SpectrumMatrixPlainSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times only building the excitation reference from the 2,000 reference dyes, the step the device
// function can cache.
void BM_ExcitationReference(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(TExcitationReference(s.reference.get()));
}
BENCHMARK(BM_ExcitationReference)->Unit(benchmark::kMillisecond);

} // namespace

// Its own main, without a Qt application object.
BENCHMARK_MAIN();
