/*
 * Writes values in a fixed little-endian layout into one growing byte array, and every call
 * returns the builder so calls can be chained in the order the reader expects them.
 */
#pragma once
// Builds stored bytes by hand, independent of the stream code under test: little-endian Int32
// and Single, UTF-16LE strings with their count.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

class ByteBuilder {
public:
    ByteBuilder& Int32(int32_t v) {
        // Converting to unsigned first keeps the shifts defined for negative values; for example,
        // −1 becomes FF FF FF FF.
        const auto u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            bytes_.append(char((u >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteBuilder& Single(float f) {
        uint32_t u;
        // The float's bit pattern is copied unchanged and then written like any Int32.
        std::memcpy(&u, &f, 4);
        return Int32(int32_t(u));
    }
    ByteBuilder& Byte(uint8_t b) {
        bytes_.append(char(b));
        return *this;
    }
    ByteBuilder& String(const QString& s) {
        // The count is in UTF-16 code units, and each unit is written low byte first.
        Int32(int32_t(s.size()));
        for (QChar c : s) {
            bytes_.append(char(c.unicode() & 0xFF));
            bytes_.append(char(c.unicode() >> 8));
        }
        return *this;
    }
    ByteBuilder& Points(std::initializer_list<std::pair<float, float>> points) {
        // The pair count comes first, then each x and y as Single.
        Int32(int32_t(points.size()));
        for (auto [x, y] : points)
            Single(x).Single(y);
        return *this;
    }
    ByteBuilder& Raw(const QByteArray& b) {
        bytes_.append(b);
        return *this;
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
