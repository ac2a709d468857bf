// The typed keyword accessors of the TEXT store.
#include "common/ascii_text.h"
#include "common/number_text.h"
#include "fcs/fcs_text.h"
#include "fcs/keyword_numbers.h"

namespace lumora::fcs {

int32_t TText::GetInt(const QString& key) const {
    int32_t value = 0;
    return common::TryStrToInt(GetValue(key), value) ? value : 0;
}

int64_t TText::GetInt64(const QString& key) const {
    int64_t value = 0;
    return TryStrToInt64(GetValue(key), value) ? value : 0;
}

double TText::GetFloat(const QString& key) const {
    double value = 0;
    return common::TryStrToFloatInvariant(GetValue(key), value) ? value : 0;
}

void TText::SetFloat(const QString& key, double value) {
    SetValue(key, common::FloatToStrInvariant(value));
}

QString TText::ParKeyOf(const QString& suffix, int n) {
    return QStringLiteral("$P") + QString::number(n + 1) + suffix;
}

int32_t TText::Get_PAR() const {
    const QString text = GetValue(QStringLiteral("$PAR"));
    // Untrimmed: a value with blanks around the number is not a number here.
    if (text != common::TrimControl(text))
        return 0;
    int32_t value = 0;
    return common::TryStrToInt(text, value) ? value : 0;
}

QString TText::Get_BTIM() const {
    const QString value = GetValue(QStringLiteral("$BTIM"));
    return value.isEmpty() ? GetValue(QStringLiteral("$BEGINDATETIME")) : value;
}

QString TText::Get_BEGINDATETIME() const {
    const QString value = GetValue(QStringLiteral("$BEGINDATETIME"));
    return value.isEmpty() ? GetValue(QStringLiteral("$BTIM")) : value;
}

QString TText::Get_ETIM() const {
    const QString value = GetValue(QStringLiteral("$ETIM"));
    return value.isEmpty() ? GetValue(QStringLiteral("$ENDDATETIME")) : value;
}

QString TText::Get_ENDDATETIME() const {
    const QString value = GetValue(QStringLiteral("$ENDDATETIME"));
    return value.isEmpty() ? GetValue(QStringLiteral("$ETIM")) : value;
}

} // namespace lumora::fcs
