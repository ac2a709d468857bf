/*
 * Reads an integer keyword value. The text is trimmed and an optional sign is taken, then "$" or
 * "0x" selects hexadecimal, and the digits build an unsigned magnitude that is checked against the
 * signed range before each step. StrToInt64 uses the same reading and raises lumora::Error when
 * TryStrToInt64 refuses the text.
 */
#include "fcs/keyword_numbers.h"

#include "common/ascii_text.h"
#include "common/error.h"

#include <QString>
#include <limits>

namespace lumora::fcs {

bool TryStrToInt64(QStringView text, int64_t& value) {
    const QString trimmed = common::TrimControl(text);
    QStringView s(trimmed);
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    // A sign or prefix with no digits after it, such as "-" or "$", is refused.
    if (s.isEmpty())
        return false;
    // The magnitude may reach 2^63 for the most negative value.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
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
        // Overflow is checked before multiplying. For "9223372036854775808" the last step finds
        // 922337203685477580 > (2^63 - 1 - 8) / 10, so the text is refused. With a leading "-" the
        // limit is 2^63 and the same digits pass.
        if (magnitude > (limit - digit) / unsigned(base))
            return false;
        magnitude = magnitude * unsigned(base) + digit;
    }
    // Negating in unsigned arithmetic turns a magnitude of 2^63 into the most negative value
    // without a signed overflow.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

int64_t StrToInt64(QStringView text) {
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw lumora::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace lumora::fcs
