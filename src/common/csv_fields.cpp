/*
 * Holds two scanners over the same text, each advancing the caller's from index so that SplitLines
 * and SplitCsvRecords can loop until it reaches the end. NextTextLine cuts plain lines, and
 * NextCsvRecord cuts records whose quoted parts may span line breaks. SplitCsvLine then breaks one
 * such record into fields, undoing the quoting the record keeps.
 */
#include "common/csv_fields.h"

namespace lumora::common {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Where the line break at i ends (CR LF counts as one).
qsizetype PastLineBreak(QStringView text, qsizetype i) {
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
}

} // namespace

QStringList SplitCsvLine(QStringView record) {
    QStringList fields;
    QString field;
    bool quoted = false;
    const qsizetype n = record.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = record[i];
        // The input a,"b,""c""" gives the fields a and b,"c". The first quote opens, the comma
        // inside is kept, each doubled quote adds one quote, and the last one closes.
        if (c == u'"') {
            if (!quoted) {
                quoted = true;
            } else if (i + 1 < n && record[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QString NextTextLine(QStringView text, qsizetype& from) {
    const qsizetype start = from;
    qsizetype i = start;
    while (i < text.size() && !IsLineBreak(text[i]))
        ++i;
    // At the end of the text, from stays at its size, which stops the callers' loops.
    from = i < text.size() ? PastLineBreak(text, i) : i;
    return text.mid(start, i - start).toString();
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype at = 0;
    while (at < text.size())
        lines.append(NextTextLine(text, at));
    return lines;
}

QString NextCsvRecord(QStringView text, qsizetype& from) {
    const qsizetype start = from;
    const qsizetype n = text.size();
    bool quoted = false;
    qsizetype openedAt = -1;
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text[i];
        // A doubled quote inside quotes closes and opens again: the same state as two single
        // ones.
        if (c == u'"') {
            quoted = !quoted;
            if (quoted)
                openedAt = i;
        } else if (!quoted && IsLineBreak(c)) {
            from = PastLineBreak(text, i);
            return text.mid(start, i - start).toString();
        }
    }
    if (!quoted) {
        from = n;
        return text.mid(start).toString();
    }
    // Nothing closes the last quote (and no quote follows it): it ends with its own line.
    qsizetype end = openedAt;
    // In a,"b LF c with no later quote, the record is a,"b and the next one starts at c.
    while (end < n && !IsLineBreak(text[end]))
        ++end;
    from = end < n ? PastLineBreak(text, end) : end;
    return text.mid(start, end - start).toString();
}

QStringList SplitCsvRecords(QStringView text) {
    QStringList records;
    qsizetype from = 0;
    while (from < text.size())
        records << NextCsvRecord(text, from);
    return records;
}

} // namespace lumora::common
