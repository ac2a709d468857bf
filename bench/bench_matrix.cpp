// What a replot with checked dyes computes: the cosine matrix, how much each dye the others
// explain, and the effective rank, for n dyes over m channels; with threads, on a shared pool
// limited to that many threads (the caller counts as one).
#include "common/math_tools.h"
#include "common/matrix_algebra.h"

#include <QThreadPool>
#include <algorithm>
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
    QThreadPool* pool = QThreadPool::globalInstance();
    const int poolThreads = pool->maxThreadCount();
    if (state.range(2) > 0)
        pool->setMaxThreadCount(std::max(1, int(state.range(2)) - 1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GramMatrix(rows));
        benchmark::DoNotOptimize(LinearDependency(rows));
        benchmark::DoNotOptimize(EffectiveRank(rows));
    }
    pool->setMaxThreadCount(poolThreads);
}
BENCHMARK(BM_MatrixReplot)
    ->ArgNames({"n", "m", "threads"})
    ->ArgsProduct({{10, 40, 100}, {30, 64, 190}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MatrixReplot)
    ->ArgNames({"n", "m", "threads"})
    ->Args({40, 64, 2})
    ->Args({40, 190, 2})
    ->Args({100, 190, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
