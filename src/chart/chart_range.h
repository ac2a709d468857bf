#pragma once
// The chart's range and scaling state: the value range the panel shows, the manual limits a user
// gave, the range before the last zoom and the widest range seen so far ("super max"), with the
// automatic-scaling switches. A plain value; the chart (ChartCore) owns one and scales by it.
// Not thread-safe, like the chart.
#include <QPointF>
#include <QRectF>

namespace lumora::chart {

struct TKwChartRange {
    // The shown range; MaxXPlus widens X to the right (room for the last bar of a bar series).
    float MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    float MaxXPlus = 0;
    // The range before the current zoom or pan began.
    float MinXBefore = 0, MaxXBefore = 0, MinYBefore = 0, MaxYBefore = 0;
    // Manual limits, each used while its flag is set.
    float MinXMan = 0, MaxXMan = 0, MinYMan = 0, MaxYMan = 0;
    bool XMinMan = false, XMaxMan = false, YMinMan = false, YMaxMan = false;
    // Automatic scaling to the data, per axis (ChartCore::SetXAutoScale scales at once).
    bool XAutoScale = true, YAutoScale = true;
    // With super max an auto-scaled axis never shrinks: it keeps the widest range seen while
    // the matching Super*Valid holds.
    bool XSuperMax = false, YSuperMax = false;
    float SuperMinX = 0, SuperMaxX = 0, SuperMinY = 0, SuperMaxY = 0;
    bool SuperXValid = false, SuperYValid = false;

    QRectF ValueRect() const { return QRectF(QPointF(MinX, MinY), QPointF(MaxX, MaxY)); }
    // Switching super max on or off forgets the widest range of that axis.
    void SetXSuperMax(bool value) {
        if (value == XSuperMax)
            return;
        XSuperMax = value;
        SuperXValid = false;
    }
    void SetYSuperMax(bool value) {
        if (value == YSuperMax)
            return;
        YSuperMax = value;
        SuperYValid = false;
    }
    // Forgets the widest range of both axes.
    void ResetSuperMaxMin() {
        SuperXValid = false;
        SuperYValid = false;
    }
};

} // namespace lumora::chart
