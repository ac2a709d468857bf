/*
 * Integrates sampled curves by the trapezoid rule. TrapezoidIntegral sums every interval, while
 * IntegrateBetween clips each interval to the limits and uses ValueAt to interpolate the curve at
 * the cut points.
 */
#include "common/curve_integrals.h"

#include <algorithm>

namespace lumora::common {

namespace {

float Trapezoid(float x0, float x1, float y0, float y1) {
    return (x1 - x0) * (y0 + y1) / 2.0f;
}

float ValueAt(const SingleVector& x, const SingleVector& y, size_t i, float t) {
    // An exact match returns the sample itself, so a limit on a sample point adds no interpolation
    // rounding.
    if (t == x[i])
        return y[i];
    if (t == x[i + 1])
        return y[i + 1];
    return y[i] + (t - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
}

} // namespace

float TrapezoidIntegral(const SingleVector& x, const SingleVector& y) {
    const size_t n = std::min(x.size(), y.size());
    float sum = 0.0f;
    for (size_t i = 0; i + 1 < n; ++i)
        sum += Trapezoid(x[i], x[i + 1], y[i], y[i + 1]);
    return sum;
}

float IntegrateBetween(const SingleVector& x, const SingleVector& y, float a, float b) {
    const size_t n = std::min(x.size(), y.size());
    if (n == 0 || x[0] >= b || a >= x[n - 1])
        return 0.0f;
    if (x[0] >= a && b >= x[n - 1])
        return TrapezoidIntegral(x, y);
    float sum = 0.0f;
    // With x 0, 1, 2, y 0, 2, 2 and limits 0.5 and 1.5: 0.5 * (1 + 2) / 2 = 0.75, plus 0.5 * (2 +
    // 2) / 2 = 1, for a total of 1.75. When a is above b, every interval is skipped and the result
    // is 0.
    for (size_t i = 0; i + 1 < n; ++i) {
        const float left = std::max(x[i], a);
        const float right = std::min(x[i + 1], b);
        if (!(right > left))
            continue; // the interval lies outside [a, b] (or has no width)
        sum += Trapezoid(left, right, ValueAt(x, y, i, left), ValueAt(x, y, i, right));
    }
    return sum;
}

} // namespace lumora::common
