/*
 * Holds Exp10, which clamps before calling exp, and LambertW, which refines a closed-form starting
 * guess by Halley iteration.
 */
#include "common/fmath.h"

#include <cmath>
#include <limits>

namespace lumora::common {

namespace {
constexpr double kLn10 = 2.302585092994046;
constexpr double kMinLog = -708.3964185322641;
constexpr double kMaxLog = 709.782712893384;
} // namespace

double Exp10(double x) {
    const double v = x * kLn10;
    // The limits are compared on the scaled argument, so exp itself never gets a value past them.
    if (v < kMinLog)
        return 0.0;
    if (v > kMaxLog)
        return std::numeric_limits<double>::max();
    return std::exp(v);
}

double LambertW(double x) {
    constexpr double kInvE = 0.36787944117144233;
    if (std::isnan(x) || x < -kInvE)
        return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0)
        return 0.0;
    if (std::isinf(x))
        return x;
    // Start near the answer (series at the branch point, logarithmic asymptote for large x),
    // then Halley steps, which converge cubically.
    double w;
    if (x < 1.0) {
        const double p = std::sqrt(2.0 * (std::exp(1.0) * x + 1.0));
        w = -1.0 + p - p * p / 3.0 + 11.0 / 72.0 * p * p * p;
    } else {
        const double l = std::log(x);
        // For x = e this starts at w = 1, which already solves w e^w = x; at x = 1 it starts at 0.
        w = l - std::log(l > 1.0 ? l : 1.0);
    }
    for (int i = 0; i < 100; ++i) {
        const double ew = std::exp(w);
        const double f = w * ew - x;
        const double wp1 = w + 1.0;
        // w = -1 is the branch point, where the Halley denominator would divide by zero.
        if (wp1 == 0.0)
            break;
        const double step = f / (ew * wp1 - (w + 2.0) * f / (2.0 * wp1));
        w -= step;
        if (std::fabs(step) <= 1e-15 * (1.0 + std::fabs(w)))
            break;
    }
    return w;
}

} // namespace lumora::common
