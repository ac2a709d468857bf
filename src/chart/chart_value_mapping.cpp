/*
 * Converts between data values and pixel positions, both in the panel bitmap and on screen. The
 * range and panel size are copied at construction, so a mapping reflects the chart as it was then.
 * The X span reaches MaxX + MaxXPlus, and Y is flipped so that larger values sit higher. The
 * screen forms add the panel's top-left corner to the bitmap forms, and the ScreenToValue forms
 * invert them.
 */
#include "chart/chart_value_mapping.h"

#include <cmath>

namespace lumora::chart {

TKwValueMapping::TKwValueMapping(const TKwChartRange& range, QSize panelBitmap,
                                 QPointF panelTopLeft)
    : minX_(range.MinX), minY_(range.MinY), w_(panelBitmap.width()), h_(panelBitmap.height()),
      flatX_(range.MinX == range.MaxX), flatY_(range.MinY == range.MaxY),
      rangeX_(double(range.MaxX) + double(range.MaxXPlus) - double(range.MinX)),
      rangeY_(double(range.MaxY) - double(range.MinY)), left_(panelTopLeft.x()),
      top_(panelTopLeft.y()) {}

double TKwValueMapping::XValueToBitmapF(double x) const {
    // A flat range puts every value in the middle. This is integer division, so a width of 101
    // gives 50.
    if (flatX_)
        return double(w_ / 2);
    // Spans 0..w-1: with MinX 0, a range of 10 and a width of 101, x = 5 maps to 50.
    return (x - minX_) / rangeX_ * (w_ - 1);
}

float TKwValueMapping::XValueToBitmap(double x) const {
    if (flatX_)
        return float(w_ / 2);
    // nearbyint uses the current rounding mode, which by default rounds halves to even, so 2.5
    // becomes 2.
    return float(std::nearbyint(XValueToBitmapF(x)));
}

double TKwValueMapping::YValueToBitmapF(double y) const {
    if (flatY_)
        return h_ / 2.0;
    // Flipped: MaxY maps to row 0 at the top and MinY to h - 1.
    return (1 - (y - minY_) / rangeY_) * (h_ - 1);
}

float TKwValueMapping::YValueToBitmap(double y) const {
    // Through memory: GCC may otherwise keep the double where the Single is handed on to a
    // double (its excess precision for C++), so two callers would see different positions.
    const volatile float single = float(YValueToBitmapF(y));
    return single;
}

float TKwValueMapping::XValueToScreen(double x) const {
    return float(XValueToBitmap(x) + left_);
}

double TKwValueMapping::XValueToScreenF(double x) const {
    return XValueToBitmapF(x) + left_;
}

float TKwValueMapping::YValueToScreen(double y) const {
    return float(YValueToBitmap(y) + top_);
}

double TKwValueMapping::YValueToScreenF(double y) const {
    return YValueToBitmapF(y) + top_;
}

QPointF TKwValueMapping::ValueToScreen(QPointF p) const {
    return QPointF(XValueToScreen(p.x()), YValueToScreen(p.y()));
}

double TKwValueMapping::XScreenToValue(float x) const {
    return XScreenToValueF(x);
}

double TKwValueMapping::XScreenToValueF(double x) const {
    // Fewer than two columns leave no span to invert, so 0 is returned.
    if (w_ < 2)
        return 0;
    return minX_ + rangeX_ * (x - left_) / (w_ - 1);
}

double TKwValueMapping::YScreenToValue(float y) const {
    return YScreenToValueF(y);
}

double TKwValueMapping::YScreenToValueF(double y) const {
    if (h_ < 2)
        return 0;
    return minY_ + rangeY_ * (1 - (y - top_) / (h_ - 1));
}

double TKwValueMapping::XAddPointSize(double x, float size) const {
    // The value `size` pixels to the right, measured from the rounded position.
    return XScreenToValue(XValueToScreen(x) + size);
}

double TKwValueMapping::YAddPointSize(double y, float size) const {
    // Minus, because screen Y grows downward: this gives the value `size` pixels higher.
    return YScreenToValue(YValueToScreen(y) - size);
}

} // namespace lumora::chart
