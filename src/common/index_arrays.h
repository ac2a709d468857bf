#pragma once
// Index and flag arrays for the clustering routines.
#include "common/numeric_arrays.h"

namespace lumora::common {

// A shuffled arrangement of 0..n-1 (empty for n <= 0), every arrangement equally likely. Reseeds
// the run-time generator from the clock first.
IntVector RandomPermutation(int32_t n);
// n copies of value (empty for n <= 0).
IntVector FilledIntArray(int32_t n, int32_t value);
// first, first + 1, ..., last; empty when last < first.
IntVector IntRange(int32_t first, int32_t last);
BoolVector FilledBoolArray(int32_t n, bool value);

} // namespace lumora::common
