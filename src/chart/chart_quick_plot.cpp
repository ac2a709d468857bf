/*
 * Helpers that fill a ChartCore with series from plain vectors and show them. The QuickPlot
 * overloads that take one vector, a matrix or X/Y vectors first remove every series. The QPointF
 * and fixed-Y QuickPlot overloads and both Plot overloads add to the existing series, so repeated
 * calls overlay. Every helper ends with new Y labels and a full redraw; all but the fixed-Y
 * overload auto-scale both axes through FinishQuickPlot.
 */
#include "chart/chart_quick_plot.h"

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
    // The index becomes the x value; a float holds integers exactly only up to 16,777,216.
    for (size_t i = 0; i < values.size(); ++i)
        s->AddXY(float(i), float(values[i]));
}

// Auto-scaling on both axes, new labels and a redraw.
void FinishQuickPlot(ChartCore& chart) {
    chart.SetXAutoScale(true);
    chart.SetYAutoScale(true);
    // Labels are built after auto-scaling, so that they match the new range.
    chart.YAxes->CreateLabels();
    chart.DoDrawRepaint();
}

} // namespace

void QuickPlot(ChartCore& chart, const std::vector<int32_t>& vector) {
    QuickPlotArea(chart, vector);
    FinishQuickPlot(chart);
}

void QuickPlot(ChartCore& chart, const std::vector<double>& vector) {
    QuickPlotArea(chart, vector);
    FinishQuickPlot(chart);
}

void QuickPlot(ChartCore& chart, const std::vector<std::vector<float>>& m) {
    chart.SeriesClear();
    for (const auto& row : m)
        chart.AddSeries<TKwLineSeries>()->AddY(row);
    FinishQuickPlot(chart);
}

void QuickPlot(ChartCore& chart, const std::vector<double>& Xv, const std::vector<double>& Yv,
               int Psize, TAlphaColor aColor) {
    chart.SeriesClear();
    auto* s = chart.AddSeries<TKwPointSeries>();
    s->PointSize = Psize;
    s->SetColor(aColor);
    // Only complete X/Y pairs are plotted; the extra values of the longer vector are ignored.
    const size_t n = std::min(Xv.size(), Yv.size());
    for (size_t i = 0; i < n; ++i)
        s->AddXY(float(Xv[i]), float(Yv[i]));
    FinishQuickPlot(chart);
}

void QuickPlot(ChartCore& chart, const std::vector<QPointF>& p, int Psize, TAlphaColor aColor) {
    auto* s = chart.AddSeries<TKwPointSeries>();
    s->PointSize = Psize;
    s->SetColor(aColor);
    for (const QPointF& q : p)
        s->AddXY(float(q.x()), float(q.y()));
    FinishQuickPlot(chart);
}

void QuickPlot(ChartCore& chart, const std::vector<double>& vector, double miny, double maxy) {
    // Y auto-scaling is switched off before the points are added, so they do not set the range.
    chart.SetXAutoScale(true);
    chart.SetYAutoScale(false);
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(kQuickPlotRed);
    for (size_t i = 0; i < vector.size(); ++i)
        s->AddXY(float(i), float(vector[i]));
    // The Y range is fixed to miny..maxy, and the auto-scale flags are applied again after this.
    chart.Range.MinY = float(miny);
    chart.Range.MaxY = float(maxy);
    chart.SetXAutoScale(true);
    chart.SetYAutoScale(false);
    chart.YAxes->CreateLabels();
    chart.DoDrawRepaint();
}

void Plot(ChartCore& chart, const std::vector<double>& Yv, TAlphaColor aColor) {
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(aColor);
    for (size_t i = 0; i < Yv.size(); ++i)
        s->AddXY(float(i), float(Yv[i]));
    FinishQuickPlot(chart);
}

void Plot(ChartCore& chart, const std::vector<double>& Xv, const std::vector<double>& Yv,
          TAlphaColor aColor) {
    auto* s = chart.AddSeries<TKwLineSeries>();
    s->SetColor(aColor);
    const size_t n = std::min(Xv.size(), Yv.size());
    for (size_t i = 0; i < n; ++i)
        s->AddXY(float(Xv[i]), float(Yv[i]));
    FinishQuickPlot(chart);
}

} // namespace lumora::chart
