#include "fcs/fcs_date_keywords.h"

#include "common/ascii_text.h"
#include "common/text_helpers.h"
#include "fcs/fcs_text.h"

#include <QRegularExpression>
#include <cmath>

namespace lumora::fcs {

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int Number(const QRegularExpressionMatch& m, int group) {
    return m.capturedView(group).toInt();
}

} // namespace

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

bool ParseFcsDate(const QString& text, common::TDateTime& Value) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})-([A-Za-z]{3})-(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = re.match(common::TrimControl(text));
    if (!m.hasMatch())
        return false;
    int month = 0;
    for (int i = 0; i < 12 && month == 0; ++i)
        if (common::AsciiSameText(m.capturedView(2), QString::fromLatin1(kMonths[i])))
            month = i + 1;
    if (month == 0)
        return false;
    int year = Number(m, 3);
    if (m.capturedLength(3) == 2)
        year += year < 70 ? 2000 : 1900;
    return common::TryEncodeDate(year, month, Number(m, 1), Value);
}

bool ParseFcsTime(const QString& text, common::TDateTime& Value) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?:[.:]\\d+)?$"));
    const QRegularExpressionMatch m = re.match(common::TrimControl(text));
    if (!m.hasMatch())
        return false;
    return common::TryEncodeTime(Number(m, 1), Number(m, 2), Number(m, 3), 0, Value);
}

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

void TText::CompleteDateTime(common::TDateTime Fallback) {
    using common::TDateTime;
    const TDateTime fallbackDay = std::trunc(Fallback);

    // Begin.
    TDateTime B = 0;
    QString Zb;
    bool fromFallback = false;
    if (!ParseIsoDateTime(GetValue(QStringLiteral("$BEGINDATETIME")), B, Zb)) {
        TDateTime date = 0, time = 0;
        const bool hasDate = ParseFcsDate(GetValue(QStringLiteral("$DATE")), date);
        const bool hasTime = ParseFcsTime(GetValue(QStringLiteral("$BTIM")), time);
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
    if (!ParseIsoDateTime(GetValue(QStringLiteral("$ENDDATETIME")), E, Ze)) {
        TDateTime time = 0;
        if (ParseFcsTime(GetValue(QStringLiteral("$ETIM")), time)) {
            E = common::ComposeDateTime(std::trunc(B), time);
            if (E < B)
                E = common::ComposeDateTime(std::trunc(B) + 1, time);
        } else {
            E = B;
        }
    }

    const auto stamp = [&](TDateTime x) {
        if (fromFallback)
            return common::FormatIso8601(x, 2);
        return common::FormatIso8601(x, 0) + (Zb.isEmpty() ? Ze : Zb);
    };
    const auto fillEmpty = [this](const char* key, const QString& value) {
        const QString k = QLatin1String(key);
        if (GetValue(k).isEmpty())
            SetValue(k, value);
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
