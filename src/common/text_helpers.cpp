/*
 * Text routines used across the program: splitting separated lists, reducing text to upper-case
 * letters and digits, scoring how alike two strings are, reading and writing ISO 8601 timestamps,
 * cleaning file names, quoting CSV fields and finding names in a list. The functions share no
 * state. The Jaro and Jaro-Winkler scores prepare both texts through PrepareCompareText, with
 * options packed by StringDistanceOptions. The ISO 8601 formatter works out the local offset from
 * the wall-clock fields alone.
 */
#include "common/text_helpers.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cstdlib>

namespace lumora::common {

// Both ';' and ',' separate, and empty pieces are kept: "a,,b;" gives "a", "", "b" and "". Empty
// text gives an empty list, not one empty item.
QStringList SplitTrimmed(QStringView text) {
    QStringList result;
    if (text.isEmpty())
        return result;
    qsizetype start = 0;
    // Running i up to text.size() closes the last piece, which has no separator after it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u';' || text[i] == u',') {
            result.append(TrimControl(text.mid(start, i - start)));
            start = i + 1;
        }
    }
    return result;
}

namespace {

bool KeptByCompact(char16_t upper) {
    return (upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9');
}

} // namespace

// Keeps only A-Z and 0-9 after AsciiUpper, so "a-b 1" gives "AB1". The buffer is sized for the
// whole input and then cut to what was kept.
QString CompactString(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    qsizetype kept = 0;
    for (QChar c : text) {
        const char16_t v = AsciiUpper(c).unicode();
        if (KeptByCompact(v))
            out[kept++] = v;
    }
    result.truncate(kept);
    return result;
}

// Returns the string itself when no character would change or be dropped; otherwise it builds a
// new one through the view form.
QString CompactString(const QString& text) {
    for (QChar c : text)
        if (c.unicode() != AsciiUpper(c).unicode() || !KeptByCompact(c.unicode()))
            return CompactString(QStringView(text));
    return text; // compact already: shared, not copied
}

// Sums the lengths of the distinct common runs of at least two characters that cannot be extended.
// Each text is counted once, however often it occurs. "ABCAB" and "ABC" score 3 for "ABC" plus 2
// for the trailing "AB", which is a different text, giving 5.
int CommonSubstringScore(QStringView a, QStringView b, bool caseSensitive) {
    const QString textA = caseSensitive ? a.toString() : AsciiUpperCase(a);
    const QString textB = caseSensitive ? b.toString() : AsciiUpperCase(b);
    const qsizetype lenA = textA.size();
    const qsizetype lenB = textB.size();
    if (lenA < 2 || lenB < 2)
        return 0;
    // Two rows of the common-suffix-length table; column j+1 belongs to textB[j].
    std::vector<int> previous(size_t(lenB + 1), 0);
    // current[j+1] is the length of the common run ending at textA[i] and textB[j], built from
    // column j of the previous row. A run therefore always reaches as far left as it can.
    std::vector<int> current(size_t(lenB + 1), 0);
    QSet<QString> seen;
    int score = 0;
    for (qsizetype i = 0; i < lenA; ++i) {
        current[0] = 0;
        for (qsizetype j = 0; j < lenB; ++j) {
            const int length = textA[i] == textB[j] ? previous[size_t(j)] + 1 : 0;
            current[size_t(j + 1)] = length;
            if (length < 2)
                continue;
            // A run is counted only where it ends: at the end of either text, or before two
            // differing characters. Its shorter stages on earlier rows were skipped.
            const bool maximal = i == lenA - 1 || j == lenB - 1 || textA[i + 1] != textB[j + 1];
            if (!maximal)
                continue;
            const QString common = textA.mid(i - length + 1, length);
            if (!seen.contains(common)) {
                seen.insert(common);
                score += length;
            }
        }
        std::swap(previous, current);
    }
    return score;
}

// Accepts only YYYY-MM-DDTHH:MM:SS with no fraction of a second, optionally followed by Z or an
// hour offset with optional minutes. Empty text, any other shape, or fields the encoders refuse
// give 0.
TDateTime ParseIso8601(QStringView text) {
    if (text.isEmpty())
        return 0;
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})"
                       "(Z|([+\\-])(\\d{2})(?::?(\\d{2}))?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    // A group that took no part reads as 0, so an offset of "+02" has no minutes.
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    TDateTime datePart = 0;
    TDateTime timePart = 0;
    if (!TryEncodeDate(number(1), number(2), number(3), datePart) ||
        !TryEncodeTime(number(4), number(5), number(6), 0, timePart))
        return 0;
    const QStringView zone = match.capturedView(7);
    // Without a zone the fields are taken as they stand, with no conversion.
    if (zone.isEmpty())
        return datePart + timePart;
    try {
        QDateTime utc(date, time, Qt::UTC);
        if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
            const int sign = match.capturedView(8) == u"+" ? 1 : -1;
            const int offsetMinutes = sign * (number(9) * 60 + number(10));
            // The offset is taken off to reach UTC: 12:00:00+05:30 subtracts 330 minutes and gives
            // 06:30:00 UTC.
            utc = utc.addSecs(-qint64(offsetMinutes) * 60);
        }
        return DateTimeFromQt(utc);
    } catch (const lumora::Error&) {
        return 0;
    }
}

namespace {

// The local zone's UTC offset in seconds at an instant.
int LocalOffsetAt(qint64 msecsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

// The local zone's UTC offset that holds at a wall-clock reading (given as the same fields in
// UTC). A reading skipped by a daylight-saving gap takes the offset from before the gap; a
// reading that occurs twice (the hour repeated when the clocks go back) takes the offset from
// after the change, the zone's standard time there.
int LocalOffsetAtWallClock(const QDateTime& wall) {
    // The fields are read as a UTC instant t, and the offsets a day either side are the
    // candidates. An offset holds when the local zone really has it at t minus that offset.
    constexpr qint64 day = 86400000;
    const qint64 t = wall.toMSecsSinceEpoch();
    const int before = LocalOffsetAt(t - day);
    const int after = LocalOffsetAt(t + day);
    const auto holds = [t](int offset) {
        return LocalOffsetAt(t - qint64(offset) * 1000) == offset;
    };
    // Tested first, so a repeated reading, where both candidates hold, takes the later offset.
    if (holds(after))
        return after;
    return before; // it holds, or the reading lies in a gap
}

} // namespace

// Mode 1 gives the UTC reading with Z, mode 2 the local fields with their offset, and any other
// mode the bare fields.
QString FormatIso8601(TDateTime value, int mode) {
    const auto fields = [](const QDateTime& dt) {
        const QDate d = dt.date();
        const QTime t = dt.time();
        return QStringLiteral("%1-%2-%3T%4:%5:%6")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(t.hour(), 2, 10, QLatin1Char('0'))
            .arg(t.minute(), 2, 10, QLatin1Char('0'))
            .arg(t.second(), 2, 10, QLatin1Char('0'));
    };
    // The wall-clock fields without a zone, so a local reading that does not exist (or exists
    // twice) keeps exactly the fields given.
    const QDateTime local = QtFromDateTime(value);
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    if (mode != 1 && mode != 2)
        return fields(wall);
    const int offset = LocalOffsetAtWallClock(wall);
    // An offset of 19800 seconds moves 12:00:00 to 06:30:00Z.
    if (mode == 1)
        return fields(wall.addMSecs(-qint64(offset) * 1000)) + QLatin1Char('Z');
    // Only whole minutes of the offset appear: -12600 seconds gives "-03:30".
    const int magnitude = std::abs(offset);
    return fields(wall) + (offset >= 0 ? QLatin1Char('+') : QLatin1Char('-')) +
           QStringLiteral("%1:%2")
               .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
               .arg((magnitude / 60) % 60, 2, 10, QLatin1Char('0'));
}

QString ValidFileName(QStringView name, QStringView replacement) {
    static const char16_t kForbidden[] = u"\\/:*?\"<>|";
    QString result;
    result.reserve(name.size());
    for (QChar c : name) {
        if (std::char_traits<char16_t>::find(kForbidden, 9, c.unicode()) != nullptr)
            result += replacement;
        else
            result += c;
    }
    // Runs after the replacement, so "name. ." becomes "name" and "..." becomes empty.
    while (!result.isEmpty() && (result.endsWith(u' ') || result.endsWith(u'.')))
        result.chop(1);
    const qsizetype dot = result.lastIndexOf(u'.');
    // Only the last dot splits off the extension: "com1.tar.gz" has the base "com1.tar".
    QString base = dot < 0 ? result : result.left(dot);
    const QString ext = dot < 0 ? QString() : result.mid(dot);
    static const char16_t* const kReserved[] = {
        u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
        u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
        u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};
    for (const char16_t* reserved : kReserved) {
        // Matched regardless of ASCII case, and the replacement is appended to the base: "con.txt"
        // with "_" gives "con_.txt".
        if (AsciiSameText(base, reserved)) {
            base += replacement;
            break;
        }
    }
    result = base + ext;
    // The cut counts UTF-16 code units and may fall inside the extension.
    result.truncate(255);
    return result;
}

// Quotes only for a comma, a double quote, CR or LF, and doubles the inner quotes: a"b gives
// "a""b". Leading blanks or ';' leave the field bare.
QString CsvQuote(QStringView field) {
    const bool needsQuotes = field.contains(u',') || field.contains(u'"') ||
                             field.contains(u'\r') || field.contains(u'\n');
    if (!needsQuotes)
        return field.toString();
    QString result = field.toString();
    result.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Gives, for each name, the index of the first entry equal to it under AsciiSameText. One absent
// name clears indices and returns false. An empty names list returns true with no indices.
bool NamesToIndices(const QStringList& list, const QStringList& names, std::vector<int>& indices) {
    indices.assign(size_t(names.size()), 0);
    for (qsizetype n = 0; n < names.size(); ++n) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const QString& entry) {
            return AsciiSameText(entry, names[n]);
        });
        if (it == list.end()) {
            indices.clear();
            return false;
        }
        indices[size_t(n)] = int(it - list.begin());
    }
    return true;
}

// Compares without case. Empty suffixes and ones longer than the text never match, and the first
// match ends the search.
bool EndsWithAny(QStringView text, const QStringList& suffixes) {
    for (const QString& suffix : suffixes) {
        if (suffix.isEmpty() || suffix.size() > text.size())
            continue;
        if (text.right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Averages every unsigned decimal run, since minus signs are not part of a match. "a12b3.5" gives
// (12 + 3.5) / 2 = 7.75, "1.5.2" reads as 1.5 and 2, and no number gives 0.
double MeanOfNumbersInText(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("\\d+(\\.\\d+)?"));
    double sum = 0;
    int count = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        sum += StrToFloatInvariant(it.next().capturedView(0));
        ++count;
    }
    return count == 0 ? 0.0 : sum / count;
}

uint16_t StringDistanceOptions(bool lowerCase, bool trim) {
    // The low byte holds the lower-case flag and the high byte the trim flag, so both set give
    // 0x0101.
    return uint16_t((lowerCase ? 1 : 0) | ((trim ? 1 : 0) << 8));
}

QString PrepareCompareText(QStringView text, uint16_t options) {
    // Trimming by TrimControl comes before lower-casing.
    QString result = (options >> 8) != 0 ? TrimControl(text) : text.toString();
    if ((options & 0xFF) != 0)
        result = AsciiLowerCase(result);
    return result;
}

// Each character of A takes the first unmatched equal character of B within the window. Matched
// characters that differ in order count as half a transposition each. For "MARTHA" and "MARHTA":
// window 2, 6 matches, 2 differing, t = 1, giving (1 + 1 + 5/6) / 3 ≈ 0.944.
double JaroSimilarity(QStringView a, QStringView b, uint16_t options) {
    const QString textA = PrepareCompareText(a, options);
    const QString textB = PrepareCompareText(b, options);
    const qsizetype lenA = textA.size();
    const qsizetype lenB = textB.size();
    if (lenA == 0 && lenB == 0)
        return 1;
    if (lenA == 0 || lenB == 0)
        return 0;
    // Half the longer length less one, never negative: lengths 6 and 4 give 2.
    const qsizetype window = std::max<qsizetype>(std::max(lenA, lenB) / 2 - 1, 0);
    std::vector<bool> matchedA(size_t(lenA), false);
    std::vector<bool> matchedB(size_t(lenB), false);
    int matches = 0;
    for (qsizetype i = 0; i < lenA; ++i) {
        const qsizetype last = std::min(i + window, lenB - 1);
        for (qsizetype k = std::max<qsizetype>(0, i - window); k <= last; ++k) {
            if (!matchedB[size_t(k)] && textA[i] == textB[k]) {
                matchedA[size_t(i)] = matchedB[size_t(k)] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0)
        return 0;
    int differing = 0;
    qsizetype k = 0;
    for (qsizetype i = 0; i < lenA; ++i) {
        if (!matchedA[size_t(i)])
            continue;
        // Both flag arrays carry the same number of marks, so the n-th matched character of A
        // pairs with the n-th of B.
        while (!matchedB[size_t(k)])
            ++k;
        if (textA[i] != textB[k])
            ++differing;
        ++k;
    }
    const double m = matches;
    const double t = differing / 2.0;
    return (m / double(lenA) + m / double(lenB) + (m - t) / m) / 3.0;
}

// The texts are prepared once here, so JaroSimilarity gets options 0. Up to four equal leading
// characters raise the score: MARTHA and MARHTA share 3, so with prefixScale 0.1 the 0.944 becomes
// about 0.961.
double JaroWinklerSimilarity(QStringView a, QStringView b, uint16_t options, double prefixScale) {
    const QString textA = PrepareCompareText(a, options);
    const QString textB = PrepareCompareText(b, options);
    const double jaro = JaroSimilarity(textA, textB, 0);
    const qsizetype limit = std::min<qsizetype>({4, textA.size(), textB.size()});
    int prefix = 0;
    while (prefix < limit && textA[prefix] == textB[prefix])
        ++prefix;
    return jaro + prefix * prefixScale * (1 - jaro);
}

// Identical texts give 0.
double JaroWinklerDistance(QStringView a, QStringView b, uint16_t options, double prefixScale) {
    return 1 - JaroWinklerSimilarity(a, b, options, prefixScale);
}

} // namespace lumora::common
