#pragma once
// The chart's mapping between data values and pixels, with its terms taken once from the
// chart's range, the size of its panel pictures and the panel's corner (a series maps all its
// points with one). "Bitmap" positions are pixels of the panel pictures, "screen" positions the
// control's (bitmap + the panel's top-left). Every position of the chart goes through these
// functions: one formula and one rounding, so all paths give the same pixels at any
// optimisation level. A plain value; it does not follow later changes of the chart.
#include "chart/chart_range.h"

#include <QPointF>
#include <QSize>

namespace lumora::chart {

class ChartCore;

class TKwValueMapping {
public:
    // The chart's current range, panel pictures and panel corner (ChartCore::Map()).
    explicit TKwValueMapping(const ChartCore& chart);
    TKwValueMapping(const TKwChartRange& range, QSize panelBitmap, QPointF panelTopLeft);

    // Whole pixels (halves to even); half the width for an empty range.
    float XValueToBitmap(double x) const;
    double XValueToBitmapF(double x) const;
    // Not rounded; half the height for an empty range.
    float YValueToBitmap(double y) const;
    double YValueToBitmapF(double y) const;
    float XValueToScreen(double x) const;
    double XValueToScreenF(double x) const;
    float YValueToScreen(double y) const;
    double YValueToScreenF(double y) const;
    QPointF ValueToScreen(QPointF p) const;
    // Screen back to values; 0 while the panel is narrower (lower) than two pixels.
    double XScreenToValue(float x) const;
    double XScreenToValueF(double x) const;
    double YScreenToValue(float y) const;
    double YScreenToValueF(double y) const;
    // The value size pixels to the right of (above) x (y).
    double XAddPointSize(double x, float size) const;
    double YAddPointSize(double y, float size) const;

private:
    double minX_, minY_;
    int w_, h_;
    bool flatX_, flatY_;
    double rangeX_, rangeY_;
    double left_, top_;
};

} // namespace lumora::chart
