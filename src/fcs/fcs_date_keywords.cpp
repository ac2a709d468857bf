/*
 * Reads and writes the FCS date and time keywords: the day-month-year $DATE, the colon-separated
 * $BTIM and $ETIM, and the ISO 8601 $BEGINDATETIME and $ENDDATETIME. ParseFcsDateTime and the
 * field-based ParseFcsTime work on the text field by field, and a bad month throws. The
 * regex-based parsers return false on any mismatch. CompleteDateTime works out a begin and an end
 * from whichever keywords parse, then fills only the keywords that are empty.
 */
#include "fcs/fcs_date_keywords.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "fcs/fcs_text.h"

#include <QRegularExpression>
#include <cmath>

namespace lumora::fcs {

namespace {

// Month n is at index n - 1. MonthOf reads this table and FormatFcsDateTime writes from it.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A capture that did not take part reads as 0.
int Number(const QRegularExpressionMatch& m, int group) {
    return m.capturedView(group).toInt();
}

// 1..12 for a month's three letters (ASCII case ignored), 0 for anything else.
int MonthOf(QStringView text) {
    for (int i = 0; i < 12; ++i)
        if (common::AsciiSameText(text, QString::fromLatin1(kMonths[i])))
            return i + 1;
    return 0;
}

// One number field of an FCS date or time: blanks may lead, but a blank inside or after the
// digits makes the field no integer.
bool TryFieldToInt(QStringView text, int32_t& value) {
    // Only a last character at or below a space is refused here; everything else is left to
    // TryStrToInt.
    if (!text.isEmpty() && text.back().unicode() <= 32)
        return false;
    return common::TryStrToInt(text, value);
}

int32_t FieldToIntDef(QStringView text, int32_t defaultValue) {
    int32_t value = 0;
    return TryFieldToInt(text, value) ? value : defaultValue;
}

} // namespace

// A bad month throws, while other bad fields in ParseFcsDateTime make it return 0.
uint16_t FcsMonthNumber(QStringView text) {
    const int month = MonthOf(common::TrimControl(text));
    if (month == 0)
        throw lumora::Error(QStringLiteral("Invalid month in $DATE: %1").arg(text));
    return uint16_t(month);
}

bool ParseFcsTime(QStringView text, uint16_t& hour, uint16_t& minute, uint16_t& second,
                  uint16_t& milliSecond) {
    // All parts are zeroed first, so a refused time leaves zeros behind.
    hour = minute = second = milliSecond = 0;
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() != 3)
        return false;
    // A part that is no integer reads as 65535; a negative one wraps to a large value.
    hour = uint16_t(FieldToIntDef(parts[0], 0xFFFF));
    minute = uint16_t(FieldToIntDef(parts[1], 0xFFFF));
    if (hour > 23 || minute > 59)
        return false;
    const QStringView secondsPart = parts[2];
    const qsizetype dot = secondsPart.indexOf(u'.');
    if (dot < 0) {
        second = uint16_t(FieldToIntDef(secondsPart, 0xFFFF));
        if (second > 59)
            return false;
        milliSecond = 0;
        return true;
    }
    second = uint16_t(FieldToIntDef(secondsPart.left(dot), 0xFFFF));
    if (second > 59)
        return false;
    QString fraction = secondsPart.mid(dot + 1).toString();
    if (fraction.isEmpty()) {
        milliSecond = 0;
        return true;
    }
    // The fraction is taken as hundredths: one digit is padded and longer ones are cut to two.
    // Example: ".7" gives 700 ms, and ".123" gives 120 ms.
    if (fraction.size() == 1)
        fraction += QLatin1Char('0');
    else
        fraction.truncate(2);
    int32_t hundredths = 0;
    if (!TryFieldToInt(fraction, hundredths) || hundredths < 0 || hundredths > 99)
        return false;
    milliSecond = uint16_t(hundredths * 10);
    return true;
}

// Returns 0 when the date does not have three parts or the year reads as 0. A time that fails to
// parse counts as midnight.
common::TDateTime ParseFcsDateTime(QStringView dateText, QStringView timeText) {
    const QString date = common::TrimControl(dateText);
    const QList<QStringView> parts = QStringView(date).split(u'-');
    if (parts.size() != 3)
        return 0;
    const int32_t day = FieldToIntDef(parts[0], 0);
    const uint16_t month = FcsMonthNumber(parts[1]);
    const auto year = uint16_t(FieldToIntDef(parts[2], 0));
    if (year == 0)
        return 0;
    uint16_t hour, minute, second, milliSecond;
    if (!ParseFcsTime(common::TrimControl(timeText), hour, minute, second, milliSecond))
        hour = minute = second = milliSecond = 0;
    return common::EncodeDate(year, month, day) +
           common::EncodeTime(hour, minute, second, milliSecond);
}

// Fractional seconds are dropped. The zone is kept as text, such as "Z", "+02:00", "+0200" or
// "+02", and Value is untouched on failure.
bool ParseIsoDateTime(const QString& text, common::TDateTime& Value, QString& Zone) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d+)?"
                       "(Z|[+\\-]\\d{2}(?::?\\d{2})?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(common::TrimControl(text));
    if (!m.hasMatch())
        return false;
    common::TDateTime date = 0, time = 0;
    if (!common::TryEncodeDate(Number(m, 1), Number(m, 2), Number(m, 3), date) ||
        !common::TryEncodeTime(Number(m, 4), Number(m, 5), Number(m, 6), 0, time))
        return false;
    Value = common::ComposeDateTime(date, time);
    Zone = m.captured(7);
    return true;
}

// A two-digit year from 00 to 69 goes to the 2000s, and from 70 to 99 to the 1900s.
bool ParseFcsDate(const QString& text, common::TDateTime& Value) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})-([A-Za-z]{3})-(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = re.match(common::TrimControl(text));
    if (!m.hasMatch())
        return false;
    const int month = MonthOf(m.capturedView(2));
    if (month == 0)
        return false;
    int year = Number(m, 3);
    if (m.capturedLength(3) == 2)
        year += year < 70 ? 2000 : 1900;
    return common::TryEncodeDate(year, month, Number(m, 1), Value);
}

// A fraction after a dot or a colon is accepted but discarded. Example: "9:05:30.25" reads as
// 09:05:30.
bool ParseFcsTime(const QString& text, common::TDateTime& Value) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?:[.:]\\d+)?$"));
    const QRegularExpressionMatch m = re.match(common::TrimControl(text));
    if (!m.hasMatch())
        return false;
    return common::TryEncodeTime(Number(m, 1), Number(m, 2), Number(m, 3), 0, Value);
}

// Writes a two-digit day, the month's three letters and a four-digit year, then a two-digit hour,
// minute and second; milliseconds are not written.
void FormatFcsDateTime(common::TDateTime Value, QString& DateText, QString& TimeText) {
    const common::DateParts d = common::DecodeDate(Value);
    const common::TimeParts t = common::DecodeTime(Value);
    DateText = QStringLiteral("%1-%2-%3")
                   .arg(d.day, 2, 10, QLatin1Char('0'))
                   .arg(QLatin1String(kMonths[d.month - 1]))
                   .arg(d.year, 4, 10, QLatin1Char('0'));
    TimeText = QStringLiteral("%1:%2:%3")
                   .arg(t.hour, 2, 10, QLatin1Char('0'))
                   .arg(t.minute, 2, 10, QLatin1Char('0'))
                   .arg(t.second, 2, 10, QLatin1Char('0'));
}

// The begin comes from $BEGINDATETIME, else from $DATE and $BTIM, else from Fallback. A missing
// date part takes Fallback's day, and a missing time part takes midnight.
void CompleteDateTime(TText& text, common::TDateTime Fallback) {
    using common::TDateTime;
    const TDateTime fallbackDay = std::trunc(Fallback);

    // Begin.
    TDateTime B = 0;
    QString Zb;
    bool fromFallback = false;
    if (!ParseIsoDateTime(text.GetValue(QStringLiteral("$BEGINDATETIME")), B, Zb)) {
        TDateTime date = 0, time = 0;
        const bool hasDate = ParseFcsDate(text.GetValue(QStringLiteral("$DATE")), date);
        const bool hasTime = ParseFcsTime(text.GetValue(QStringLiteral("$BTIM")), time);
        if (!hasDate && !hasTime) {
            B = Fallback;
            fromFallback = true;
        } else {
            B = common::ComposeDateTime(hasDate ? date : fallbackDay, hasTime ? time : 0.0);
        }
    }

    // End: a run that ends on the next day has an $ETIM earlier than its begin.
    TDateTime E = 0;
    QString Ze;
    if (!ParseIsoDateTime(text.GetValue(QStringLiteral("$ENDDATETIME")), E, Ze)) {
        TDateTime time = 0;
        if (ParseFcsTime(text.GetValue(QStringLiteral("$ETIM")), time)) {
            // Example: a begin at 23:30 with $ETIM 00:15 gives an end at 00:15 on the following
            // day.
            E = common::ComposeDateTime(std::trunc(B), time);
            if (E < B)
                E = common::ComposeDateTime(std::trunc(B) + 1, time);
        } else {
            E = B;
        }
    }

    // Stamps taken from Fallback are formatted with argument 2 and no zone. Other stamps use
    // argument 0 plus the begin's zone, or else the end's zone.
    const auto stamp = [&](TDateTime x) {
        if (fromFallback)
            return common::FormatIso8601(x, 2);
        return common::FormatIso8601(x, 0) + (Zb.isEmpty() ? Ze : Zb);
    };
    // Keywords that already hold a value are never overwritten.
    const auto fillEmpty = [&text](const char* key, const QString& value) {
        const QString k = QLatin1String(key);
        if (text.GetValue(k).isEmpty())
            text.SetValue(k, value);
    };
    fillEmpty("$BEGINDATETIME", stamp(B));
    fillEmpty("$ENDDATETIME", stamp(E));
    QString dateText, timeText;
    FormatFcsDateTime(B, dateText, timeText);
    fillEmpty("$DATE", dateText);
    fillEmpty("$BTIM", timeText);
    FormatFcsDateTime(E, dateText, timeText);
    fillEmpty("$ETIM", timeText);
}

} // namespace lumora::fcs
