#pragma once
// Picks the M rows of a signal matrix (one row per dye, one column per detector channel) whose
// directions differ most: the largest cosine between two chosen rows is made as small as the
// search can. Greedy farthest-point selection from several evenly spaced start rows, each result
// improved by single swaps, the best kept. Deterministic: no random numbers.
#include "common/numeric_arrays.h"

#include <cstdint>
#include <vector>

namespace lumora::spectra {

struct TSelectionResult {
    // The chosen rows as indices into the input matrix, in the order of the best selection.
    std::vector<int32_t> Indices;
    // The largest cosine between two chosen rows; -1 when one row is chosen.
    double MaxDot = -1.0;
};

// Sum of a[i] * b[i] over the shorter of the two rows, in index order.
double DotProduct(const common::DoubleVector& a, const common::DoubleVector& b);
// Square root of the row's dot product with itself.
double VectorNorm(const common::DoubleVector& a);
// The rows longer than minNorm (strictly; a NaN length is not), each divided by its length, with
// their row indices in the input.
void NormalizeUsableRows(const common::DoubleMatrix& m, double minNorm,
                         common::DoubleMatrix& unitRows, std::vector<int32_t>& rowIndices);

// The MinNorm for picking among the signal rows of one instrument or device function: the larger
// of 1e-12 and a hundredth of the longest row's length. Every curve peaks at 1, so a row's length
// says how much of a dye the lasers and detectors take in, not how bright it is: a row no longer
// than that is a dye the instrument misses (a UV dye without a UV laser, a far-red emitter
// without a detector there); compared as unit rows, its faint tail would look well separated
// from every other dye. Rows of NaN or infinite length do not count as the longest.
double VisibleRowFloor(const common::DoubleMatrix& m);

// Raises lumora::Error "M must be >= 1.", "Not enough non-zero vectors: need M, found c." or
// "Failed to find next candidate." (only possible with non-finite input). Restarts below 1 count
// as 1. Rows are expected to be equally long.
TSelectionResult SelectMaximinSubset(const common::DoubleMatrix& m, int M, int Restarts = 16,
                                     bool Swap = true, double MinNorm = 1e-12);

} // namespace lumora::spectra
