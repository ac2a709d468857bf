/*
 * Writes and reads the one-line delimited form of a string list. Writing quotes only the items
 * that need it; reading walks the text once with a position, taking either a quoted item through
 * ExtractQuoted or a run of plain characters, then skipping blanks and at most one delimiter
 * before the next item.
 */
#include "common/delimited_text.h"

namespace lumora::common {

namespace {

bool IsBlank(char16_t c) {
    return c >= 1 && c <= 32;
}

// Reads a quoted item starting at the opening quote; pos ends after the closing quote, or at
// the end of the text when the quote is never closed (the item then runs to the end).
QString ExtractQuoted(QStringView text, qsizetype& pos, char16_t quote) {
    QString result;
    ++pos;
    while (pos < text.size()) {
        const char16_t c = text[pos].unicode();
        if (c == quote) {
            // A doubled quote stands for one quote and does not close the item: "a""b",c read from
            // the first quote gives a"b, leaving pos on the comma.
            if (pos + 1 < text.size() && text[pos + 1].unicode() == quote) {
                result += QChar(quote);
                pos += 2;
                continue;
            }
            ++pos;
            return result;
        }
        result += QChar(c);
        ++pos;
    }
    return result;
}

} // namespace

QString ToDelimitedText(const QStringList& items, QChar delimiter, QChar quote,
                        bool strictDelimiter) {
    // Without the quotes this list would be written as the empty text, which reads back as an
    // empty list.
    if (items.size() == 1 && items[0].isEmpty())
        return QString(quote) + quote;
    QString result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        bool needsQuotes = false;
        for (const QChar c : item) {
            const char16_t u = c.unicode();
            if (u == 0 || c == quote || c == delimiter || (!strictDelimiter && IsBlank(u))) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0)
            result += delimiter;
        if (needsQuotes) {
            QString doubled = item;
            doubled.replace(quote, QString(quote) + quote);
            result += quote + doubled + quote;
        } else {
            result += item;
        }
    }
    return result;
}

QStringList FromDelimitedText(QStringView text, QChar delimiter, QChar quote,
                              bool strictDelimiter) {
    // The text ends at its first NUL, as it always has for this format.
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        text = text.left(nul);
    const qsizetype end = text.size();
    const char16_t delim = delimiter.unicode();
    const auto skipBlanks = [&](qsizetype& p) {
        if (!strictDelimiter)
            while (p < end && IsBlank(text[p].unicode()))
                ++p;
    };

    QStringList items;
    qsizetype p = 0;
    skipBlanks(p);
    while (p < end) {
        // After a quoted item, anything before the next delimiter starts a new item: "a"x,b reads
        // as a, x and b.
        if (text[p] == quote) {
            items.append(ExtractQuoted(text, p, quote.unicode()));
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() != delim &&
                   (strictDelimiter || text[p].unicode() > 32))
                ++p;
            items.append(text.mid(start, p - start).toString());
        }
        skipBlanks(p);
        // A trailing delimiter adds its empty item here, since the loop ends before reading
        // another; inside the text, the empty item comes from the plain branch stopping at once on
        // the second delimiter.
        if (p < end && text[p].unicode() == delim) {
            if (p + 1 == end)
                items.append(QString());
            ++p;
            skipBlanks(p);
        }
    }
    return items;
}

} // namespace lumora::common
