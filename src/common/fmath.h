#pragma once
// Range-checked elementary functions the scales rely on: a base-10 exponential that never
// overflows into an exception and the principal branch of the Lambert W function.
namespace lumora::common {

// 10^x computed as e^(x ln 10); 0 below the exponential's underflow limit and the largest Double
// above its overflow limit (never an infinity from a finite argument).
double Exp10(double x);

// Principal branch W0 of the Lambert W function (w e^w = x) for x >= -1/e; NaN below that.
double LambertW(double x);

} // namespace lumora::common
