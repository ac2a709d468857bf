// Device-function training on synthetic sets shaped like real ones: D dyes with bell-shaped
// emissions on C channels of 16 nm bands over three lasers. One training of the default option
// set (channel after channel and channels in parallel) and the whole train-and-validate run
// (15 fold trainings in parallel, then the final training).
#include "spectra/device_functions/device_training.h"
#include "support/synthetic_dye.h"

#include <benchmark/benchmark.h>

using namespace lumora;
using namespace lumora::spectra;

namespace {

TDeviceFunction NewFunction(int channels) {
    return TDeviceFunction(QStringLiteral("Bench"), QString(), support::ChannelNames(channels),
                           support::TrainingGeometry(channels));
}

TTrainingSet Set(int dyes, int channels) {
    return support::SyntheticTrainingSet(dyes, channels, 11);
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
