#pragma once
// Small text helpers of the file readers: a strict, locale-independent number conversion and a
// two-way string choice.
#include <QString>
#include <functional>

namespace lumora::common {

// Progress callback of long readers: the fraction done so far.
using TOnProgress2 = std::function<void(float total)>;

// The empty text gives 0. Otherwise: leading spaces, an optional sign, digits, an optional "."
// with digits and an optional exponent, "." as decimal separator whatever the locale. Anything
// else (a trailing blank, a decimal comma, spaces only) raises lumora::Error
// "Error Converting Floting point string".
double StrToFloatStrict(const QString& text);

inline QString IfThenStr(bool flag, const QString& a, const QString& b) {
    return flag ? a : b;
}

} // namespace lumora::common
