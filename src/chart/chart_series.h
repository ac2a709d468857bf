#pragma once
// The series that draw points: TKwPointSeries (a small filled square per point, and the point
// under the mouse), TKwLineSeries (straight segments between consecutive points; marks off by
// default, so a spectrum is a plain polyline) and TKwAreaSeries (the area between the curve and
// Y = 0). All draw into the chart's SerBitmap.
#include "chart/chart_element.h"

#include <QPointF>
#include <vector>

namespace lumora::chart {

class TKwPointSeries : public TKwSeries {
public:
    explicit TKwPointSeries(ChartCore* aChart);
    void Paint() override;
    // Finds the point within 2 x PointSize pixels (the lowest index wins), highlights it and
    // reports a newly found one through the chart's OnSerPoint. False when the series changed
    // since it was last drawn.
    bool MouseIn(float x, float y) override;

    // Bitmap positions of the points, as the last Paint computed them.
    std::vector<QPointF> Points;
    bool ShowPoints = true;

protected:
    // Positions, the guard against an empty range, and the marks.
    void PaintPoints();
};

class TKwLineSeries : public TKwPointSeries {
public:
    explicit TKwLineSeries(ChartCore* aChart);
    void Paint() override;

    bool ShowLines = true;
};

class TKwAreaSeries : public TKwSeries {
public:
    explicit TKwAreaSeries(ChartCore* aChart) : TKwSeries(aChart) {}
    void Paint() override;
    bool FillsToZero() const override { return true; }
};

} // namespace lumora::chart
