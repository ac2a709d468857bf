// One-call plots: a new series built from plain arrays, then auto-scaling and a redraw.
#include "chart/chart_core.h"
#include "chart/chart_series.h"

#include <algorithm>

namespace lumora::chart {

namespace {

constexpr TAlphaColor kQuickPlotRed = 0xFFFF0000u;

} // namespace

namespace {

// One red area of the values against their indices.
template <typename Value> void QuickPlotArea(ChartCore& chart, const std::vector<Value>& values) {
    chart.SeriesClear();
    auto* s = chart.AddSeries<TKwAreaSeries>();
    s->SetColor(kQuickPlotRed);
    for (size_t i = 0; i < values.size(); ++i)
        s->AddXY(float(i), float(values[i]));
}

} // namespace

void ChartCore::QuickPlot(const std::vector<int32_t>& vector) {
    QuickPlotArea(*this, vector);
    FinishQuickPlot();
}

void ChartCore::QuickPlot(const std::vector<double>& vector) {
    QuickPlotArea(*this, vector);
    FinishQuickPlot();
}

void ChartCore::QuickPlot(const std::vector<std::vector<float>>& m) {
    SeriesClear();
    for (const auto& row : m)
        AddSeries<TKwLineSeries>()->AddY(row);
    FinishQuickPlot();
}

void ChartCore::QuickPlot(const std::vector<double>& Xv, const std::vector<double>& Yv, int Psize,
                          TAlphaColor aColor) {
    SeriesClear();
    auto* s = AddSeries<TKwPointSeries>();
    s->PointSize = Psize;
    s->SetColor(aColor);
    const size_t n = std::min(Xv.size(), Yv.size());
    for (size_t i = 0; i < n; ++i)
        s->AddXY(float(Xv[i]), float(Yv[i]));
    FinishQuickPlot();
}

void ChartCore::QuickPlot(const std::vector<QPointF>& p, int Psize, TAlphaColor aColor) {
    auto* s = AddSeries<TKwPointSeries>();
    s->PointSize = Psize;
    s->SetColor(aColor);
    for (const QPointF& q : p)
        s->AddXY(float(q.x()), float(q.y()));
    FinishQuickPlot();
}

void ChartCore::QuickPlot(const std::vector<double>& vector, double miny, double maxy) {
    SetXAutoScale(true);
    SetYAutoScale(false);
    auto* s = AddSeries<TKwLineSeries>();
    s->SetColor(kQuickPlotRed);
    for (size_t i = 0; i < vector.size(); ++i)
        s->AddXY(float(i), float(vector[i]));
    Range.MinY = float(miny);
    Range.MaxY = float(maxy);
    SetXAutoScale(true);
    SetYAutoScale(false);
    YAxes->CreateLabels();
    DoDrawRepaint();
}

void ChartCore::Plot(const std::vector<double>& Yv, TAlphaColor aColor) {
    auto* s = AddSeries<TKwLineSeries>();
    s->SetColor(aColor);
    for (size_t i = 0; i < Yv.size(); ++i)
        s->AddXY(float(i), float(Yv[i]));
    FinishQuickPlot();
}

void ChartCore::Plot(const std::vector<double>& Xv, const std::vector<double>& Yv,
                     TAlphaColor aColor) {
    auto* s = AddSeries<TKwLineSeries>();
    s->SetColor(aColor);
    const size_t n = std::min(Xv.size(), Yv.size());
    for (size_t i = 0; i < n; ++i)
        s->AddXY(float(Xv[i]), float(Yv[i]));
    FinishQuickPlot();
}

void ChartCore::FinishQuickPlot() {
    SetXAutoScale(true);
    SetYAutoScale(true);
    YAxes->CreateLabels();
    DoDrawRepaint();
}

} // namespace lumora::chart
