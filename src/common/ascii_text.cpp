/*
 * Provides locale-independent ASCII case folding, comparison and trimming. Each function scans the
 * view once and returns a new QString. The comparison uses the same AsciiUpper fold as the case
 * functions, and all three trims use the single "code of 32 or less" test in IsTrimmed.
 */
#include "common/ascii_text.h"

namespace lumora::common {

QString AsciiUpperCase(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = AsciiUpper(text[i]);
    return result;
}

QString AsciiLowerCase(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = AsciiLower(text[i]);
    return result;
}

// Only the common prefix is compared unit by unit after folding. If the prefix matches, the
// shorter text comes first, so "ab" against "ABC" gives -1. A differing unit returns the
// difference of the folded codes, not just its sign.
int AsciiCompareText(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = AsciiUpper(a[i]).unicode();
        const int cb = AsciiUpper(b[i]).unicode();
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {
bool IsTrimmed(QChar c) {
    return c.unicode() <= 32;
}
} // namespace

QString TrimControl(QStringView text) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    // This loop stops at first, so an all-blank text yields an empty string instead of crossing
    // the two indices.
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

QString TrimControlLeft(QStringView text) {
    qsizetype first = 0;
    while (first < text.size() && IsTrimmed(text[first]))
        ++first;
    return text.mid(first).toString();
}

QString TrimControlRight(QStringView text) {
    qsizetype last = text.size();
    while (last > 0 && IsTrimmed(text[last - 1]))
        --last;
    return text.left(last).toString();
}

} // namespace lumora::common
