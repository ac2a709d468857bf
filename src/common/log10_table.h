#pragma once
// Decimal logarithms of 2..9 in single precision, widened to Double.
#include <array>

namespace lumora::common {

// Built on first use and never changed afterwards.
const std::array<double, 8>& Log10Table();

} // namespace lumora::common
