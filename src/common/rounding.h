#pragma once
// Rounding of reals to integers as the stored formats and computations expect: halves go to the
// even neighbour (437.5 -> 438, 462.5 -> 462). Never use std::round or qRound for this.
#include <cmath>
#include <cstdint>

namespace lumora::common {

// Round half to even. The caller must pass a finite value within the range of the result type.
inline double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

// Round to Int32, half to even. Raises lumora::Error "Invalid floating point operation" for NaN,
// an infinity or a value outside the Int32 range, instead of producing an unspecified integer.
int32_t Round(double value);
// Round to Int64, half to even, with the same checks.
int64_t Round64(double value);
// Truncation toward zero, with the same checks.
int32_t Trunc(double value);
// Round to Int32, half to even, for a count or an index: NaN and infinities give 0 and values
// beyond the Int32 range saturate, where Round would raise.
int32_t RoundCount(double value);

// value rounded to a decimal place, halves to even: digit -4 keeps four decimals (0.123456 ->
// 0.1235), digit 2 rounds to hundreds. NaN and infinities pass through unchanged.
double RoundTo(double value, int digit);

} // namespace lumora::common
