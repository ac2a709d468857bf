#pragma once
// One-call plots: one new series from plain arrays (the ones that replace the chart's series
// say so), then auto-scaling on both axes, new labels and a redraw. Arrays of two lengths are
// read up to the shorter one. Free functions over a ChartCore; GUI thread only.
#include <QPointF>
#include <cstdint>
#include <vector>

#include "common/alpha_color.h"

namespace lumora::chart {

class ChartCore;

void QuickPlot(ChartCore& chart, const std::vector<int32_t>& vector); // replaces; area
void QuickPlot(ChartCore& chart, const std::vector<double>& vector);  // replaces; area
void QuickPlot(ChartCore& chart,
               const std::vector<std::vector<float>>& m); // replaces; a line per row
void QuickPlot(ChartCore& chart, const std::vector<double>& Xv, const std::vector<double>& Yv,
               int Psize, common::TAlphaColor aColor); // replaces; point series
void QuickPlot(ChartCore& chart, const std::vector<QPointF>& p, int Psize,
               common::TAlphaColor aColor); // adds points
// Adds a line series at X = 0, 1, ... with the Y range fixed to miny .. maxy.
void QuickPlot(ChartCore& chart, const std::vector<double>& vector, double miny, double maxy);
void Plot(ChartCore& chart, const std::vector<double>& Yv,
          common::TAlphaColor aColor); // adds a line
void Plot(ChartCore& chart, const std::vector<double>& Xv, const std::vector<double>& Yv,
          common::TAlphaColor aColor); // adds a line series

} // namespace lumora::chart
