#pragma once
// A stable merge sort driven by a three-way comparison (negative: left goes first). Unlike
// std::sort it stays well defined for comparisons with a tolerance, which are not strict weak
// orders: every element is kept and equal elements keep their order.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace lumora::common {

template <typename T, typename Compare> void StableMergeSort(std::vector<T>& items, Compare cmp) {
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right element goes first only when it is strictly smaller.
                if (cmp((*from)[j], (*from)[i]) < 0)
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid)
                (*to)[k++] = std::move((*from)[i++]);
            while (j < hi)
                (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

} // namespace lumora::common
