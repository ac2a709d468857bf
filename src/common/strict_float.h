#pragma once
// Small helpers of the file readers: their progress callback and a two-way string choice. The
// strict, locale-independent number conversion StrToFloatStrict is in number_text.h.
#include "common/number_text.h"

#include <QString>
#include <functional>

namespace lumora::common {

// Progress callback of long readers: the fraction done so far.
using TOnProgress2 = std::function<void(float total)>;

inline QString IfThenStr(bool flag, const QString& a, const QString& b) {
    return flag ? a : b;
}

} // namespace lumora::common
