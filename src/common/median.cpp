/*
 * MedianOf copies its input and passes the copy to QuickSelect. QuickSelect finds the k-th
 * smallest value in place by repeatedly partitioning the range three ways around pseudo-random
 * pivots, keeping only the part that holds k.
 */
#include "common/median.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace lumora::common {

double MedianOf(const DoubleVector& v) {
    if (v.empty())
        return 0.0;
    DoubleVector copy = v;
    const int n = static_cast<int>(copy.size());
    // For n = 4 this asks for index 2, the third smallest; for n = 5 also index 2, the true
    // middle.
    return QuickSelect(copy, n, n / 2);
}

double QuickSelect(DoubleVector& a, int n, int k) {
    n = std::min(n, static_cast<int>(a.size()));
    if (n < 1 || k < 0 || k >= n)
        return 0.0;
    // Fixed seed of a xorshift generator, so every call picks the same pivot sequence.
    uint32_t state = 0x92D68CA2u;
    double* part = a.data();
    while (n > 1) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double pivot = part[state % static_cast<uint32_t>(n)];
        int lt = 0, i = 0, gt = n - 1;
        // Afterwards part[0..lt) is below the pivot, part[lt..gt] equals it and part(gt..n) is
        // above it. The pivot comes from the range, so the equal block is never empty and each
        // pass shrinks n.
        while (i <= gt) {
            if (part[i] < pivot) {
                std::swap(part[i], part[lt]);
                ++i;
                ++lt;
            } else if (part[i] > pivot) {
                std::swap(part[i], part[gt]);
                --gt;
            } else {
                ++i;
            }
        }
        if (k < lt) {
            n = lt;
        } else if (k <= gt) {
            return pivot;
        } else {
            part += gt + 1;
            k -= gt + 1;
            n -= gt + 1;
        }
    }
    return part[0];
}

} // namespace lumora::common
