/*
 * Edits a TEXT segment by byte offsets. Pieces splits the bytes into words at single delimiters
 * and is recomputed for each look-up or edit. Words pair up as 0 with 1, 2 with 3 and so on, so a
 * trailing odd word is never a key. Keys are compared after unescaping and trimming, with ASCII
 * case ignored. Set replaces values in place or inserts one new pair, so every byte it does not
 * touch is kept.
 */
#include "fcs/raw_text.h"

#include "common/error.h"

#include <QString>
#include <algorithm>
#include <utility>

namespace lumora::fcs {

namespace {

QByteArrayView Trimmed(QByteArrayView bytes) {
    qsizetype a = 0, b = bytes.size();
    // Every byte up to and including the space counts as blank, control characters among them.
    while (a < b && uchar(bytes[a]) <= ' ')
        ++a;
    while (b > a && uchar(bytes[b - 1]) <= ' ')
        --b;
    return bytes.sliced(a, b - a);
}

bool SameAscii(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TRawText::TRawText(QByteArray segment) : bytes_(std::move(segment)) {
    if (bytes_.isEmpty())
        bytes_ = "/";
}

std::vector<TRawText::Piece> TRawText::Pieces() const {
    std::vector<Piece> pieces;
    const char d = bytes_[0];
    qsizetype start = 1;
    for (qsizetype i = 1; i < bytes_.size(); ++i) {
        if (bytes_[i] != d)
            continue;
        // A doubled delimiter is escaped text: "/A/x//y/" gives the words "A" and "x//y".
        if (i + 1 < bytes_.size() && bytes_[i + 1] == d) {
            ++i;
            continue;
        }
        // A word is recorded only when its closing delimiter is found, so any bytes after the last
        // delimiter form no word.
        pieces.push_back({start, i});
        start = i + 1;
    }
    return pieces;
}

QByteArray TRawText::Unescaped(const Piece& p) const {
    const char d = bytes_[0];
    QByteArray word = bytes_.mid(p.start, p.end - p.start);
    word.replace(QByteArray(2, d), QByteArray(1, d));
    return word;
}

bool TRawText::KeyIs(const Piece& p, const QByteArray& key) const {
    // Every look-up runs over all pairs: a word without an escaped delimiter (nearly all of
    // them) is compared where it stands, without a copy.
    const QByteArrayView word(bytes_.constData() + p.start, p.end - p.start);
    if (!word.contains(bytes_[0]))
        return SameAscii(Trimmed(word), key);
    return SameAscii(Trimmed(Unescaped(p)), key);
}

bool TRawText::Contains(const QByteArray& key) const {
    const std::vector<Piece> pieces = Pieces();
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        if (KeyIs(pieces[i], key))
            return true;
    return false;
}

QByteArray TRawText::Value(const QByteArray& key) const {
    const std::vector<Piece> pieces = Pieces();
    QByteArray value;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        if (KeyIs(pieces[i], key))
            value = Trimmed(Unescaped(pieces[i + 1])).toByteArray();
    return value;
}

QHash<QByteArray, QByteArray> TRawText::Values() const {
    const std::vector<Piece> pieces = Pieces();
    QHash<QByteArray, QByteArray> values;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        values.insert(Trimmed(Unescaped(pieces[i])).toByteArray().toUpper(),
                      Trimmed(Unescaped(pieces[i + 1])).toByteArray());
    return values;
}

void TRawText::SetNumber(const QByteArray& key, int64_t number) {
    QByteArray text = QByteArray::number(qlonglong(number));
    if (Contains(key)) {
        const QByteArray old = Value(key);
        bool ok = false;
        // A value that already reads as the number, such as "007" for 7, is left byte for byte.
        if (old.toLongLong(&ok) == number && ok)
            return;
        const bool digits = !old.isEmpty() && std::all_of(old.begin(), old.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        // Example: an old value "000120" and the number 345 give "000345". A number longer than
        // the old value, or a negative one, is written without padding.
        if (digits && old.startsWith('0') && number >= 0 && old.size() > text.size())
            text = text.rightJustified(old.size(), '0');
    }
    Set(key, text);
}

void TRawText::Set(const QByteArray& key, const QByteArray& value) {
    const char d = bytes_[0];
    const auto refuse = [&key](const char* subject, const char* reason) {
        throw lumora::Error(
            QStringLiteral("%1 \"%2\" cannot be written: it %3")
                .arg(QLatin1String(subject), QString::fromUtf8(key), QLatin1String(reason)));
    };
    // A doubled delimiter beside a separating one makes a run of three, which readers split
    // differently; the source's delimiter stays, so such a word is refused.
    if (key.startsWith(d) || Trimmed(key).isEmpty())
        refuse("The keyword", "is empty or begins with the delimiter");
    if (key.endsWith(d))
        refuse("The keyword", "ends with the delimiter");
    if (value.startsWith(d))
        refuse("The value of the keyword", "begins with the delimiter");
    if (value.endsWith(d))
        refuse("The value of the keyword", "ends with the delimiter");
    // An empty value would leave two adjacent delimiters, which Pieces reads as an escape, so a
    // single blank is written instead. Value trims it back to empty.
    QByteArray escaped = value.isEmpty() ? QByteArray(" ") : value;
    escaped.replace(QByteArray(1, d), QByteArray(2, d));
    const std::vector<Piece> pieces = Pieces();
    bool found = false;
    // From the last pair to the first, so that earlier positions stay valid.
    for (size_t i = (pieces.size() / 2) * 2; i >= 2; i -= 2) {
        if (!KeyIs(pieces[i - 2], key))
            continue;
        const Piece& v = pieces[i - 1];
        bytes_.replace(v.start, v.end - v.start, escaped);
        found = true;
    }
    if (found)
        return;
    // After the last closed pair: a trailing odd word or padding stays behind the new pair.
    qsizetype at = 1;
    if (pieces.size() >= 2)
        at = pieces[(pieces.size() / 2) * 2 - 1].end + 1;
    QByteArray pair = key;
    pair.replace(QByteArray(1, d), QByteArray(2, d));
    bytes_.insert(at, pair + d + escaped + d);
}

} // namespace lumora::fcs
