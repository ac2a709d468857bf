// Select Colors: the maximin selection over a library's signal matrix (c dyes x 64 channels of
// random non-negative signals, 16 restarts, swaps on), the shipped search against the plain
// step-by-step one it must agree with.
#include "spectra/dyes/maximin_subset.h"
#include "support/maximin_reference.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

std::vector<std::vector<double>> Signals(int rows, int cols) {
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> signal(0.0, 1.0);
    std::vector<std::vector<double>> m(rows, std::vector<double>(cols));
    for (auto& row : m)
        for (double& x : row)
            x = signal(rng);
    return m;
}

void BM_MaximinLiteral(benchmark::State& state) {
    const auto m = Signals(static_cast<int>(state.range(0)), 64);
    for (auto _ : state)
        benchmark::DoNotOptimize(maximin_reference::SelectMaximinSubset(
            m, static_cast<int>(state.range(1)), 16, true, 1e-12));
}

void BM_MaximinShipped(benchmark::State& state) {
    const auto m = Signals(static_cast<int>(state.range(0)), 64);
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::spectra::SelectMaximinSubset(
            m, static_cast<int>(state.range(1)), 16, true, 1e-12));
}

} // namespace

BENCHMARK(BM_MaximinLiteral)
    ->Name("BM_Maximin/literal")
    ->ArgsProduct({{500, 2000}, {10, 30}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaximinShipped)
    ->Name("BM_Maximin/shipped")
    ->ArgsProduct({{500, 2000, 5000}, {10, 30, 60}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
