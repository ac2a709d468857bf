#pragma once
// Areas under a curve given as samples (X ascending), by the trapezoid rule in single precision.
// Pairs beyond the shorter of X and Y are ignored.
#include "common/numeric_arrays.h"

namespace lumora::common {

// Area under the whole sampled curve; 0 for fewer than two points.
float TrapezoidIntegral(const SingleVector& x, const SingleVector& y);
// Area between the limits a and b of the curve joining the points by straight lines; 0 when
// the limits leave no overlap with the samples.
float IntegrateBetween(const SingleVector& x, const SingleVector& y, float a, float b);

} // namespace lumora::common
