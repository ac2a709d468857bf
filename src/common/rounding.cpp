#include "common/rounding.h"
#include "common/error.h"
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
int32_t Trunc(double value) {
    return CheckedToInt<int32_t>(std::trunc(value));
}

} // namespace lumora::common
