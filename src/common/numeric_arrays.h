#pragma once
// Vectors and matrices of the numeric helpers: a matrix is a list of rows; its row count is the
// outer length and its column count the length of row 0 (0 without rows).
#include <cstdint>
#include <vector>

namespace lumora::common {

using DoubleVector = std::vector<double>;
using SingleVector = std::vector<float>;
using IntVector = std::vector<int32_t>;
using BoolVector = std::vector<bool>;
using DoubleMatrix = std::vector<DoubleVector>;
using SingleMatrix = std::vector<SingleVector>;
using IntMatrix = std::vector<IntVector>;
using TByteVector = std::vector<uint8_t>;
using TByteMatrix = std::vector<TByteVector>;
using PMatrix = DoubleMatrix*;

} // namespace lumora::common
