/*
 * Converts between numbers and text, either in the user's locale through QLocale or in an
 * invariant form through std::from_chars. One formatter, FormatGeneral, writes both float formats
 * from a 15-digit scientific rendering. One scanner, ScanIntegerText, serves the 32- and 64-bit
 * integer readers with separate limits per sign. The Str... functions raise lumora::Error where
 * their Try... partners return false, and the ...Def and ...Default variants return the given
 * default instead.
 */
#include "common/number_text.h"

#include "common/ascii_text.h"
#include "common/error.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace lumora::common {

namespace {

QString FloatError(QStringView text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// Writes a finite or non-finite value in the general 15-digit format with the given separator.
QString FormatGeneral(double value, QStringView decimalSeparator) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: d.dddddddddddddde±x
    char buffer[64];
    // Precision 14 in scientific form gives 15 significant digits: 1234.5 becomes
    // "1.23450000000000e+03", which splits into digits "123450000000000" and exponent 3 and is
    // then trimmed to "12345".
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string text(buffer, res.ptr);
    const bool negative = text[0] == '-';
    const size_t start = negative ? 1 : 0;
    const size_t ePos = text.find('e');
    std::string digits;
    for (size_t i = start; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent10 = std::stoi(text.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The value is 0.d1d2... x 10^decimalExp.
    const int decimalExp = exponent10 + 1;
    QString result;
    if (negative)
        result += QLatin1Char('-');
    // 1.5e-7 has decimalExp -6 and is written "1.5E-7" here; 1e20 has decimalExp 21 and gives
    // "1E20". 0.00015 has decimalExp -3 and stays plain as "0.00015".
    if (decimalExp > 15 || decimalExp < -3) {
        result += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            result += decimalSeparator;
            result += QLatin1String(digits.data() + 1, qsizetype(digits.size() - 1));
        }
        result += QLatin1Char('E');
        result += QString::number(exponent10);
        return result;
    }
    if (decimalExp <= 0) {
        result += QLatin1Char('0');
        result += decimalSeparator;
        result += QString(-decimalExp, QLatin1Char('0'));
        result += QLatin1String(digits.data(), qsizetype(digits.size()));
        return result;
    }
    // 1234.5 has decimalExp 4 and is written "1234", separator, "5". 1.23e14 has decimalExp 15
    // with three digits, so twelve zeros pad "123" out to the integer part.
    const size_t intDigits = size_t(decimalExp);
    if (digits.size() <= intDigits) {
        result += QLatin1String(digits.data(), qsizetype(digits.size()));
        result += QString(qsizetype(intDigits - digits.size()), QLatin1Char('0'));
    } else {
        result += QLatin1String(digits.data(), qsizetype(intDigits));
        result += decimalSeparator;
        result += QLatin1String(digits.data() + intDigits, qsizetype(digits.size() - intDigits));
    }
    return result;
}

} // namespace

bool TryStrToFloat(QStringView text, double& value) {
    const QString trimmed = TrimControl(text);
    QLocale locale;
    // With group separators refused, a text such as "1,000" fails where the locale groups with
    // commas, so TryParseNumber goes on to its other readings.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = locale.toDouble(trimmed, &ok);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

double StrToFloat(QStringView text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw lumora::Error(FloatError(text));
    return value;
}

QString FloatToStr(double value) {
    return FormatGeneral(value, QLocale().decimalPoint());
}

namespace {

// An integer text as the Int32 and Int64 readers take it: trimmed of blanks and control
// characters, an optional sign, decimal digits or hexadecimal ones after "$" or "0x".
struct IntegerText {
    bool negative = false;
    bool hexadecimal = false;
    uint64_t magnitude = 0;
};

// False when the text is no integer or its magnitude exceeds the limit of its sign.
bool ScanIntegerText(QStringView text, uint64_t positiveLimit, uint64_t negativeLimit,
                     IntegerText& result) {
    const QString trimmed = TrimControl(text);
    QStringView s(trimmed);
    // Reset first so no flags from an earlier use of the output survive a failed scan.
    result = IntegerText();
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        result.negative = s[0] == u'-';
        s = s.mid(1);
    }
    // A sign may come before the hex prefix, so "-$10" is -16, but not after it: in "$-1" the "-"
    // is no digit and the scan fails.
    if (s.startsWith(u'$')) {
        result.hexadecimal = true;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        result.hexadecimal = true;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return false;
    const unsigned base = result.hexadecimal ? 16 : 10;
    const uint64_t limit = result.negative ? negativeLimit : positiveLimit;
    uint64_t magnitude = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        unsigned digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return false;
        // Equivalent to magnitude * base + digit > limit, without overflowing. With limit 2^32 the
        // decimal text 4294967296 still passes, because 429496729 <= (4294967296 - 6) / 10, and
        // TryStrToInt's range check refuses it later.
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    result.magnitude = magnitude;
    return true;
}

} // namespace

bool TryStrToInt(QStringView text, int32_t& value) {
    IntegerText number;
    // Both limits are 2^32, so the scan keeps every 32-bit hexadecimal pattern and values just
    // past the signed range; the checks below sort them out.
    if (!ScanIntegerText(text, uint64_t(1) << 32, uint64_t(1) << 32, number))
        return false;
    // Hexadecimal texts cover the whole 32-bit pattern ("$FFFFFFFF" is -1).
    if (number.hexadecimal && !number.negative && number.magnitude <= 0xFFFFFFFFULL) {
        value = static_cast<int32_t>(static_cast<uint32_t>(number.magnitude));
        return true;
    }
    // Negative hexadecimal and all decimal texts go through the signed range: "-$80000000" gives
    // INT32_MIN, while "$100000000" exceeds both 0xFFFFFFFF and INT32_MAX and fails.
    const int64_t magnitude = int64_t(number.magnitude);
    const int64_t signedValue = number.negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

bool TryStrToInt64(QStringView text, int64_t& value) {
    // The magnitude may reach 2^63 for the most negative value.
    constexpr uint64_t largest = uint64_t(std::numeric_limits<int64_t>::max());
    IntegerText number;
    if (!ScanIntegerText(text, largest, largest + 1, number))
        return false;
    // Negation happens in unsigned arithmetic, so a magnitude of 2^63 wraps to the bit pattern of
    // INT64_MIN instead of overflowing a signed negation.
    value = number.negative ? int64_t(0 - number.magnitude) : int64_t(number.magnitude);
    return true;
}

int64_t StrToInt64(QStringView text) {
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw lumora::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int32_t StrToInt(QStringView text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw lumora::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int32_t StrToIntDef(QStringView text, int32_t defaultValue) {
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

bool TryStrToFloatInvariant(QStringView text, double& value) {
    const QString trimmed = TrimControl(text);
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    // Any character above 0x7F refuses the text, so the byte copy handed to from_chars matches the
    // text exactly.
    for (QChar c : trimmed) {
        if (c.unicode() > 0x7F)
            return false;
        ascii += char(c.unicode());
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    // from_chars takes no "+" sign, but a text written by hand may carry one.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    double parsed = 0;
    // The whole remaining text must be consumed and in range. from_chars also takes a leading "-"
    // and the "inf" and "nan" spellings.
    const auto res = std::from_chars(first, last, parsed, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    value = parsed;
    return true;
}

double StrToFloatInvariant(QStringView text) {
    double value = 0;
    if (!TryStrToFloatInvariant(text, value))
        throw lumora::Error(FloatError(text));
    return value;
}

QString FloatToStrInvariant(double value) {
    return FormatGeneral(value, u".");
}

double StrToFloatDefault(QStringView text, double defaultValue) {
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

// Where "," groups digits, "488,5" fails the locale and the invariant readings, then reads as
// 488.5 once "," becomes ".".
bool TryParseNumber(QStringView text, double& value) {
    if (TryStrToFloat(text, value))
        return true;
    if (TryStrToFloatInvariant(text, value))
        return true;
    QString commas = text.toString();
    commas.replace(u',', u'.');
    if (TryStrToFloatInvariant(commas, value))
        return true;
    // The last try swaps "." for the locale separator, e.g. "488.5" becomes "488,5" where "," is
    // the decimal point.
    QString dots = text.toString();
    dots.replace(u'.', QLocale().decimalPoint());
    return TryStrToFloat(dots, value);
}

namespace {
[[noreturn]] void FailStrict() {
    throw Error("Error Converting Floting point string");
}
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

double StrToFloatStrict(const QString& text) {
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped, and only in front; tabs and trailing blanks reach a later check and
    // fail.
    while (i < n && text[i] == u' ')
        ++i;
    std::string number;
    // A "+" is dropped because from_chars refuses it; a "-" is copied into the ASCII text.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    int digits = 0;
    for (; i < n && IsAsciiDigit(text[i]); ++i, ++digits)
        number += char(text[i].unicode());
    if (i < n && text[i] == u'.') {
        number += '.';
        for (++i; i < n && IsAsciiDigit(text[i]); ++i, ++digits)
            number += char(text[i].unicode());
    }
    // At least one mantissa digit is needed on either side of the point: ".5" and "5." pass, while
    // "." or "-" alone fail.
    if (digits == 0)
        FailStrict();
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && IsAsciiDigit(text[i]); ++i, ++expDigits)
            number += char(text[i].unicode());
        // An "e" needs exponent digits, so "1e" and "1e+" fail.
        if (expDigits == 0)
            FailStrict();
    }
    if (i != n)
        FailStrict();
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out-of-range texts such as "1e999" fail here, because from_chars reports them as an error.
    if (ec != std::errc() || end != number.data() + number.size())
        FailStrict();
    return value;
}

} // namespace lumora::common
