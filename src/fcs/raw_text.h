#pragma once
// The TEXT segment of a data set as the file holds its bytes, with the values of some keywords
// replaced in place. Every other byte stays as the source wrote it (its delimiter, its escapes,
// its code page), so a copy reads in any reader as the source does.
#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <vector>

namespace lumora::fcs {

class TRawText {
public:
    // segment: the whole TEXT segment, its first byte the delimiter.
    explicit TRawText(QByteArray segment);

    // Sets the value of every pair whose key equals key (ASCII case and surrounding blanks
    // ignored); appends the pair after the last closed pair when there is none. A delimiter
    // inside key or value is doubled. Raises lumora::Error naming the keyword when key is empty
    // or key or value begins or ends with the delimiter (no doubling reads back exactly).
    void Set(const QByteArray& key, const QByteArray& value);
    // Set with the decimal number, unless the value already states it: a zero-padded value
    // keeps its width when the number fits, so that padded offsets keep the TEXT's length.
    void SetNumber(const QByteArray& key, int64_t number);
    bool Contains(const QByteArray& key) const;
    // The value of the last pair of that key, without surrounding blanks and escapes; empty
    // when there is none.
    QByteArray Value(const QByteArray& key) const;
    // Every key (upper-cased, without surrounding blanks and escapes) with its last value.
    QHash<QByteArray, QByteArray> Values() const;
    const QByteArray& Bytes() const { return bytes_; }

private:
    struct Piece {
        qsizetype start; // first byte
        qsizetype end;   // one past the last byte
    };
    // Words between single delimiters, from byte 1 on; a doubled delimiter is part of a word.
    std::vector<Piece> Pieces() const;
    bool KeyIs(const Piece& p, const QByteArray& key) const;
    QByteArray Unescaped(const Piece& p) const;

    QByteArray bytes_;
};

} // namespace lumora::fcs
