/*
 * Holds the parts of an axis that do not depend on the chart: the tick step rounding, the hit
 * test, marker storage and the two unit conversions.
 */
#include "chart/chart_axes.h"

#include "chart/chart_drawing.h"

#include <cmath>
#include <limits>
#include <memory>

namespace lumora::chart {

float NiceStep(float x) {
    if (!std::isfinite(x))
        return std::numeric_limits<float>::infinity();
    if (x <= 0)
        return 0;
    float e = std::log10(x);
    if (e < 0)
        e = e - 1;
    // The exponent is rounded downward. For x = 0.03, log10 gives -1.52, which becomes -2.52 and
    // then -2, so p = 0.01 and f = 3, and the result is 0.05. For x = 250, p = 100 and f = 2.5, so
    // the result is 500.
    e = std::trunc(e);
    const double p = Power10(double(e));
    const float f = float(double(x) / p);
    float m;
    if (f <= 1)
        m = 1;
    else if (f <= 2)
        m = 2;
    else if (f <= 5)
        m = 5;
    else if (f <= 10)
        m = 10;
    else
        m = 1;
    return float(double(m) * p);
}

// --- TKwAxes ---

TKwAxes::TKwAxes(ChartCore* aChart) : TKwCommon(aChart) {}

bool TKwAxes::MouseIn(float x, float y) {
    const QRectF r = GetClientRect();
    return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
}

void TKwAxes::SetMarkers(const std::vector<double>* list) {
    if (list == nullptr) {
        Markers.reset();
        return;
    }
    Markers = std::make_unique<std::vector<double>>(*list);
}

double TKwAxes::LabelToValue(double x) const {
    if (OnLabelToValue)
        return OnLabelToValue(x);
    if (log_)
        return std::log10(x);
    return x;
}

double TKwAxes::ValueToLabel(double v) const {
    if (OnValueToLabel)
        return OnValueToLabel(v);
    if (log_) {
        const double r = std::pow(10.0, v);
        // If 10^v overflows to infinity while v is finite, v itself is returned; for example v =
        // 400 returns 400.
        return std::isfinite(r) || !std::isfinite(v) ? r : v;
    }
    return v;
}

} // namespace lumora::chart
