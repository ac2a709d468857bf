// Device-function training on synthetic sets shaped like real ones: D dyes with bell-shaped
// emissions on C channels of 16 nm bands over three lasers. One training of the default option
// set (channel after channel and channels in parallel) and the whole train-and-validate run
// (15 fold trainings in parallel, then the final training).
#include "spectra/device_functions/device_training.h"
#include "spectra/device_functions/spectral_grid.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace lumora::spectra;

namespace {

std::vector<TChannelGeometry> Geometry(int channels) {
    std::vector<TChannelGeometry> g;
    for (int c = 0; c < channels; ++c) {
        const double centre = 420 + c * (380.0 / (channels - 1));
        const double laser = centre < 500 ? 405 : centre < 650 ? 488 : 640;
        g.push_back({laser, centre - 8, centre + 8});
    }
    return g;
}

TDeviceFunction NewFunction(int channels) {
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << QStringLiteral("Ch%1").arg(c);
    return TDeviceFunction(QStringLiteral("Bench"), QString(), names, Geometry(channels));
}

TTrainingSet Set(int dyes, int channels) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(0, 1);
    TDeviceFunction truth = NewFunction(channels);
    for (double& gain : truth.Gain)
        gain = 0.3 + 2 * uni(rng);
    const auto geometry = Geometry(channels);
    TTrainingSet ts;
    for (int d = 0; d < dyes; ++d) {
        ts.Dyes << QStringLiteral("Dye %1").arg(d);
        const double peak = 430 + 360 * uni(rng), width = 15 + 30 * uni(rng);
        GridRow em(kGridPoints);
        for (int i = 0; i < kGridPoints; ++i)
            em[size_t(i)] = std::exp(-0.5 * std::pow((300 + i - peak) / width, 2));
        std::vector<double> ex(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c)
            ex[size_t(c)] = c > 0 && geometry[size_t(c)].Laser == geometry[size_t(c - 1)].Laser
                                ? ex[size_t(c - 1)]
                                : uni(rng);
        ts.Ex.push_back(ex);
        ts.Em.push_back(em);
    }
    ts.Target.assign(ts.Ex.size(), {}); // Predict takes the dye count from the targets
    ts.Target = truth.Predict(ts);
    for (auto& row : ts.Target)
        for (double& v : row)
            v *= 1 + 0.05 * (uni(rng) - 0.5);
    return ts;
}

void BM_TrainDefault(benchmark::State& state) {
    const TTrainingSet ts = Set(int(state.range(0)), int(state.range(1)));
    TDeviceFunction f = NewFunction(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Train(ts, TTrainOptions::Default()));
}

void BM_TrainDefaultChannelsInParallel(benchmark::State& state) {
    const TTrainingSet ts = Set(int(state.range(0)), int(state.range(1)));
    TDeviceFunction f = NewFunction(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TrainChannelsInParallel(f, ts, TTrainOptions::Default(), {}));
}

void BM_TrainGainsOnly(benchmark::State& state) {
    const TTrainingSet ts = Set(int(state.range(0)), int(state.range(1)));
    TDeviceFunction f = NewFunction(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Train(ts, TTrainOptions::Candidates()[1]));
}

void BM_TrainAndValidate(benchmark::State& state) {
    const TTrainingSet ts = Set(int(state.range(0)), int(state.range(1)));
    TDeviceFunction f = NewFunction(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.TrainAndValidate(ts));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int d : {12, 50})
        for (int c : {16, 64})
            b->Args({d, c});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_TrainDefault)->Apply(Sizes);
BENCHMARK(BM_TrainDefaultChannelsInParallel)->Apply(Sizes);
BENCHMARK(BM_TrainGainsOnly)->Apply(Sizes);
BENCHMARK(BM_TrainAndValidate)->Apply(Sizes)->Iterations(2);

BENCHMARK_MAIN();
