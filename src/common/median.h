#pragma once
// Median and k-th smallest element by selection.
#include "common/numeric_arrays.h"

namespace lumora::common {

// 0 for an empty vector; otherwise the element of sorted index n / 2 (the upper middle for an
// even count). v is not changed.
double MedianOf(const DoubleVector& v);

// The k-th smallest (from 0) of a[0..n-1], found in place (a is reordered); 0 when n < 1 or k is
// outside 0..n-1. n is limited to the length of a. The pivot sequence is fixed, so the result and
// the final order depend only on the input.
double QuickSelect(DoubleVector& a, int n, int k);

} // namespace lumora::common
