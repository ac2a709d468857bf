#pragma once
// Case handling that folds only the ASCII letters A-Z/a-z, independent of the locale, and the
// trimming rule of the system (every character with a code of 32 or less).
#include <QString>
#include <QStringView>

namespace lumora::common {

inline QChar AsciiUpper(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}
inline QChar AsciiLower(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

QString AsciiUpperCase(QStringView text);
QString AsciiLowerCase(QStringView text);
// Ordinal comparison after folding ASCII letters to upper case: <0, 0 or >0.
int AsciiCompareText(QStringView a, QStringView b);
inline bool AsciiSameText(QStringView a, QStringView b) {
    return a.size() == b.size() && AsciiCompareText(a, b) == 0;
}
// Removes every character with a code of 32 or less from both ends.
QString TrimControl(QStringView text);
QString TrimControlLeft(QStringView text);
QString TrimControlRight(QStringView text);

} // namespace lumora::common
