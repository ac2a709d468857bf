#pragma once
// Small helpers of the file readers: a two-way string choice. The strict, locale-independent
// number conversion StrToFloatStrict is in number_text.h; their progress callback is in
// progress.h.
#include "common/number_text.h"

#include <QString>

namespace lumora::common {

inline QString IfThenStr(bool flag, const QString& a, const QString& b) {
    return flag ? a : b;
}

} // namespace lumora::common
