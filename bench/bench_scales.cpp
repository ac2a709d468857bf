// Axis transforms run once per drawn point: the logicle inverse search and the plain kinds.
#include "common/scales.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace lumora::common;

namespace {

// Fixed seed 7 gives the same values every run, spread over the same span as the scale's range,
// negatives included.
SingleVector Data(size_t n) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-500.0f, 262144.0f);
    SingleVector v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

void Transform(benchmark::State& state, TScaleType type) {
    TMinMax range;
    range.Minimum = -500;
    range.Maximum = 262144;
    range.NP = -100;
    TScale scale;
    scale.Init(range, type);
    // Built before the loop, so only the transform of all points is timed.
    const SingleVector data = Data(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scale.Transform(data));
    // Counts points rather than calls; with Arg(10000), three iterations report 30,000 items, so
    // the rate is per drawn point.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Transform_BiExp(benchmark::State& s) {
    Transform(s, stBiExp);
}
void BM_Transform_Log(benchmark::State& s) {
    Transform(s, stLog);
}
void BM_Transform_Hyperlog(benchmark::State& s) {
    Transform(s, stHyperlog);
}

} // namespace

BENCHMARK(BM_Transform_BiExp)->Arg(10000);
BENCHMARK(BM_Transform_Log)->Arg(10000);
BENCHMARK(BM_Transform_Hyperlog)->Arg(10000);
BENCHMARK_MAIN();
