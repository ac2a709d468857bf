// What a replot with checked dyes computes: the cosine matrix, how much each dye the others
// explain, and the effective rank, for n dyes over m channels.
#include "common/math_tools.h"
#include "common/matrix_algebra.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace lumora::common;

static void BM_MatrixReplot(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> signal(0.0, 1.0);
    DoubleMatrix rows(n, DoubleVector(m));
    for (auto& row : rows)
        for (double& x : row)
            x = signal(rng);
    rows = NormalizeRows(rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GramMatrix(rows));
        benchmark::DoNotOptimize(LinearDependency(rows));
        benchmark::DoNotOptimize(EffectiveRank(rows));
    }
}
BENCHMARK(BM_MatrixReplot)
    ->ArgNames({"n", "m"})
    ->ArgsProduct({{10, 40, 100}, {30, 64, 190}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
