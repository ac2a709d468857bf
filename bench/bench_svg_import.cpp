// The SVG import on a picture with many series headers and no graph path after them: the time
// should grow in proportion to the text.
#include "spectra/svg_import/spectra_svg_extract.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace lumora;

namespace {

QString SeriesWithoutGraphs(int64_t size) {
    QString svg = QStringLiteral("<svg class=\"highcharts-root\">");
    for (int i = 0; svg.size() < size; ++i)
        svg +=
            QStringLiteral("<g class=\"highcharts-series highcharts-series-%1 "
                           "highcharts-areaspline-series\" transform=\"translate(50,10)\"></g>\n")
                .arg(i);
    return svg + QStringLiteral("</svg>");
}

void BM_SvgSeriesWithoutGraphPath(benchmark::State& state) {
    const QString svg = SeriesWithoutGraphs(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(spectra::ExtractStainSpectraFromSVG(svg));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SvgSeriesWithoutGraphPath)
    ->ArgName("chars")
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
