#include "common/index_arrays.h"

#include "common/random_numbers.h"

#include <utility>

namespace lumora::common {

IntVector RandomPermutation(int32_t n) {
    RandomizeRuntimeGenerator();
    IntVector result = IntRange(0, n - 1);
    // Fisher-Yates: each position draws its partner from the part not yet shuffled, so that
    // every arrangement is equally likely.
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t j = i + RuntimeRandomBelow(n - i);
        std::swap(result[static_cast<size_t>(i)], result[static_cast<size_t>(j)]);
    }
    return result;
}

IntVector FilledIntArray(int32_t n, int32_t value) {
    return n > 0 ? IntVector(static_cast<size_t>(n), value) : IntVector{};
}

IntVector IntRange(int32_t first, int32_t last) {
    IntVector result;
    if (last < first)
        return result;
    result.reserve(static_cast<size_t>(static_cast<int64_t>(last) - first + 1));
    for (int64_t v = first; v <= last; ++v)
        result.push_back(static_cast<int32_t>(v));
    return result;
}

BoolVector FilledBoolArray(int32_t n, bool value) {
    return n > 0 ? BoolVector(static_cast<size_t>(n), value) : BoolVector{};
}

} // namespace lumora::common
