/*
 * Bodies of the numeric keyword helpers and the paired date and time getters. Each numeric read
 * takes the stored text from GetValue and tries to parse it, giving 0 instead of raising when the
 * key is absent or its text is malformed. Each numeric write formats the number and hands it to
 * SetValue.
 */
#include "fcs/fcs_text_keywords.h"
#include "common/ascii_text.h"
#include "common/number_text.h"
#include "fcs/keyword_numbers.h"

namespace lumora::fcs {

int32_t KeywordInt(const TText& text, const QString& key) {
    int32_t value = 0;
    // An absent key reads as empty text, fails to parse and returns 0, the same result as a stored
    // "0".
    return common::TryStrToInt(text.GetValue(key), value) ? value : 0;
}

int64_t KeywordInt64(const TText& text, const QString& key) {
    int64_t value = 0;
    return TryStrToInt64(text.GetValue(key), value) ? value : 0;
}

double KeywordFloat(const TText& text, const QString& key) {
    double value = 0;
    return common::TryStrToFloatInvariant(text.GetValue(key), value) ? value : 0;
}

void SetKeywordInt(TText& text, const QString& key, int64_t value) {
    text.SetValue(key, QString::number(value));
}

void SetKeywordFloat(TText& text, const QString& key, double value) {
    text.SetValue(key, common::FloatToStrInvariant(value));
}

// n counts from 0: n = 2 gives "$P3" + suffix, such as "$P3N".
QString ParKeyOf(const QString& suffix, int n) {
    return QStringLiteral("$P") + QString::number(n + 1) + suffix;
}

int32_t Get_PAR(const TText& text) {
    const QString value = text.GetValue(QStringLiteral("$PAR"));
    // Untrimmed: a value with blanks around the number is not a number here.
    if (value != common::TrimControl(value))
        return 0;
    int32_t number = 0;
    return common::TryStrToInt(value, number) ? number : 0;
}

namespace {

// The value of key, or of other when that is empty.
QString ValueOr(const TText& text, const QString& key, const QString& other) {
    const QString value = text.GetValue(key);
    // Only an empty value falls back to the other key; a value made of blanks is returned as
    // stored.
    return value.isEmpty() ? text.GetValue(other) : value;
}

} // namespace

QString Get_BTIM(const TText& text) {
    return ValueOr(text, QStringLiteral("$BTIM"), QStringLiteral("$BEGINDATETIME"));
}

QString Get_BEGINDATETIME(const TText& text) {
    return ValueOr(text, QStringLiteral("$BEGINDATETIME"), QStringLiteral("$BTIM"));
}

QString Get_ETIM(const TText& text) {
    return ValueOr(text, QStringLiteral("$ETIM"), QStringLiteral("$ENDDATETIME"));
}

QString Get_ENDDATETIME(const TText& text) {
    return ValueOr(text, QStringLiteral("$ENDDATETIME"), QStringLiteral("$ETIM"));
}

} // namespace lumora::fcs
