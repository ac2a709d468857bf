/*
 * Converts text to a double by a fixed grammar that ignores the locale. An accepted number is
 * copied into a plain char buffer and converted by std::from_chars; any other text raises one
 * lumora::Error.
 */
#include "common/strict_float.h"

#include "common/error.h"

#include <charconv>
#include <string>
#include <system_error>

namespace lumora::common {

namespace {
[[noreturn]] void Fail() {
    throw Error("Error Converting Floting point string");
}
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

double StrToFloatStrict(const QString& text) {
    if (text.isEmpty())
        return 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    std::string number;
    // from_chars takes no '+', so a plus sign is dropped and only '-' is copied.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    int digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits)
        number += char(text[i].unicode());
    if (i < n && text[i] == u'.') {
        number += '.';
        for (++i; i < n && IsDigit(text[i]); ++i, ++digits)
            number += char(text[i].unicode());
    }
    // The digits before and after the point count together, so ".5" and "5." pass but "." fails.
    if (digits == 0)
        Fail();
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        int expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits)
            number += char(text[i].unicode());
        if (expDigits == 0)
            Fail();
    }
    // Anything left over fails, spaces included: " 1.5" converts but "1.5 " raises.
    if (i != n)
        Fail();
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size())
        Fail();
    return value;
}

} // namespace lumora::common
