#pragma once
// Numbers written as text, the one home of number parsing. Two formats exist: the user's regional
// settings (the default QLocale, e.g. "1,5" under de_DE) and the invariant format with "." as
// decimal separator. Neither ever goes through the C library (strtod/printf follow the process
// locale).
#include <QString>
#include <QStringView>
#include <cstdint>

namespace lumora::common {

// --- user's regional settings ---
// Leading and trailing blanks and control characters are ignored; group separators are refused.
bool TryStrToFloat(QStringView text, double& value);
// Raises lumora::Error "'<text>' is not a valid floating point value".
double StrToFloat(QStringView text);
// General format with 15 significant digits: no trailing zeros, plain digits unless the decimal
// exponent is above 15 or below -4 (then "1.5E-7", "1E20"); "NAN", "INF", "-INF".
QString FloatToStr(double value);

// Decimal Int32 with an optional sign, or hexadecimal written "$1F" or "0x1F".
bool TryStrToInt(QStringView text, int32_t& value);
// Raises lumora::Error "'<text>' is not a valid integer value".
int32_t StrToInt(QStringView text);
int32_t StrToIntDef(QStringView text, int32_t defaultValue);
// The same texts as Int64 (no 32-bit pattern rule for hexadecimal: "$FFFFFFFF" is 4294967295).
bool TryStrToInt64(QStringView text, int64_t& value);
// Raises lumora::Error "'<text>' is not a valid integer value".
int64_t StrToInt64(QStringView text);
// The number in the user's regional settings, or the default when the text is not one.
double StrToFloatDefault(QStringView text, double defaultValue);

// --- either separator ---
// The user's number format, then "." as decimal separator, then "," read as ".", then "." read
// as the user's separator: both 488.5 and 488,5 read as 488.5.
bool TryParseNumber(QStringView text, double& value);

// --- invariant format ("." as decimal separator, no group separators) ---
bool TryStrToFloatInvariant(QStringView text, double& value);
double StrToFloatInvariant(QStringView text);
QString FloatToStrInvariant(double value);
// The empty text gives 0. Otherwise: leading spaces, an optional sign, digits, an optional "."
// with digits and an optional exponent, "." as decimal separator whatever the locale. Anything
// else (a trailing blank, a decimal comma, spaces only) raises lumora::Error
// "Error Converting Floting point string".
double StrToFloatStrict(const QString& text);

} // namespace lumora::common
