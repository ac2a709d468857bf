#include "common/rounding.h"
#include "common/error.h"
#include <cmath>
#include <limits>

namespace lumora::common {

namespace {
template <typename Int> Int CheckedToInt(double rounded) {
    // Compare in double against the exact bounds of Int: min is a power of two, max + 1 too.
    constexpr double lower = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double upperExclusive = -lower;
    if (!(rounded >= lower && rounded < upperExclusive))
        throw Error("Invalid floating point operation");
    return static_cast<Int>(rounded);
}
} // namespace

int32_t Round(double value) {
    return CheckedToInt<int32_t>(std::nearbyint(value));
}
int64_t Round64(double value) {
    return CheckedToInt<int64_t>(std::nearbyint(value));
}
int32_t RoundCount(double v) {
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

int32_t Trunc(double value) {
    return CheckedToInt<int32_t>(std::trunc(value));
}

double RoundTo(double value, int digit) {
    if (!std::isfinite(value) || digit == 0)
        return std::isfinite(value) ? std::nearbyint(value) : value;
    // Scale by an exact power of ten so that the division gives the double nearest the decimal.
    const double scale = std::pow(10.0, std::abs(digit));
    if (digit < 0) {
        const double scaled = value * scale;
        // A value that large has no fraction left to round.
        return std::isfinite(scaled) ? std::nearbyint(scaled) / scale : value;
    }
    return std::nearbyint(value / scale) * scale;
}

} // namespace lumora::common
