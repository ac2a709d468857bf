/*
 * Builds, once on first call, the entries for k = 2..9 at index k - 2, each rounded to float
 * before being stored as double.
 */
#include "common/log10_table.h"

#include <cmath>

namespace lumora::common {

const std::array<double, 8>& Log10Table() {
    static const std::array<double, 8> table = [] {
        std::array<double, 8> t{};
        for (int k = 2; k <= 9; ++k)
            t[k - 2] = static_cast<float>(std::log(static_cast<double>(k)) *
                                          static_cast<double>(0.4342945f));
        return t;
    }();
    return table;
}

} // namespace lumora::common
