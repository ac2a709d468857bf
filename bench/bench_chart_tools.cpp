// The chart's polygon tools: the inside test of a select tool (a gate over many events) and a
// redraw of a chart carrying a band, a gate and contour lines.
#include "chart/chart_band_tool.h"
#include "chart/chart_core.h"
#include "chart/chart_select_tool.h"
#include "chart/chart_series.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;

// A wobbly closed curve of n vertices around (50, 50) in values.
void Blob(int n, double radius, std::vector<float>& xv, std::vector<float>& yv) {
    xv.clear();
    yv.clear();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = radius * (1 + 0.2 * std::sin(5 * a));
        xv.push_back(float(50 + r * std::cos(a)));
        yv.push_back(float(50 + r * std::sin(a)));
    }
}

void ShowRange(lumora::chart::ChartCore& chart) {
    chart.SetSize(kWidth, kHeight);
    chart.SetXAutoScale(false);
    chart.SetYAutoScale(false);
    chart.Range.MinX = chart.Range.MinY = 0;
    chart.Range.MaxX = chart.Range.MaxY = 100;
    chart.Draw();
}

// 100 000 events tested against a gate of range(0) vertices.
void BM_GateInsideTest(benchmark::State& state) {
    lumora::chart::ChartCore chart;
    ShowRange(chart);
    std::vector<float> xv, yv;
    Blob(int(state.range(0)), 30, xv, yv);
    int gate = 0;
    AddContour(chart, xv, yv, &gate, 0xFF0000FFu);
    auto* tool = chart.Tools[0];
    std::vector<std::pair<float, float>> events;
    for (int i = 0; i < 100000; ++i)
        events.emplace_back(float((i * 37) % 1000) / 10, float((i * 61) % 1000) / 10);
    for (auto _ : state) {
        int inside = 0;
        for (const auto& [x, y] : events)
            inside += tool->IsValueIn(x, y) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(events.size()));
}
BENCHMARK(BM_GateInsideTest)->Arg(16)->Arg(360)->Unit(benchmark::kMillisecond);

// A full redraw with a spectrum, a band and range(0) contour lines of 360 vertices.
void BM_DrawWithTools(benchmark::State& state) {
    lumora::chart::ChartCore chart;
    auto* line = chart.AddSeries<lumora::chart::TKwLineSeries>();
    for (int i = 0; i <= 100; ++i)
        line->AddXY(float(i), float(50 + 40 * std::sin(i / 10.0)));
    ShowRange(chart);
    auto* band = chart.AddTool<lumora::chart::TKwBandTool>();
    band->XLeft = 10;
    band->XRight = 20;
    std::vector<float> xv, yv;
    std::vector<int> objects(size_t(state.range(0)));
    for (int k = 0; k < state.range(0); ++k) {
        Blob(360, 5 + 40.0 * (k + 1) / state.range(0), xv, yv);
        AddContour(chart, xv, yv, &objects[size_t(k)], 0xFF2060C0u);
    }
    for (auto _ : state) {
        chart.Draw();
        benchmark::DoNotOptimize(chart.Buffer.constBits());
    }
}
BENCHMARK(BM_DrawWithTools)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
