/*
 * Checks the binary stream helpers against hand-written bytes: little-endian scalars, UTF-16 and
 * one-byte strings led by a 32-bit count, double arrays, string arrays, optional string lists,
 * count checks, bare PNG pictures, and reads to the end of a device. Bytes builds the expected
 * data, Written captures what a write call puts into a fresh buffer, Source wraps bytes in a
 * read-only buffer, and ExpectError asserts the exact message of a thrown lumora::Error. Many
 * tests read several fields in a row from one Source, so each read must stop where the next field
 * starts.
 */
#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/image/png_stream.h"
#include "common/stream_tools.h"
#include "gtest_qt.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Each int is narrowed to char, so callers pass 0..255 and 0xFE becomes the byte 0xFE.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

QByteArray Written(const std::function<void(QIODevice&)>& write) {
    // The buffer works on its own internal array, which data() returns once the callback has
    // written.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

// A read-only stream over the given bytes, positioned at the start.
struct Source {
    // data is declared before buffer, so it is built first and the buffer points at this Source's
    // own copy for as long as the Source lives.
    explicit Source(const QByteArray& bytes) : data(bytes), buffer(&data) {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray data;
    QBuffer buffer;
};

// Only lumora::Error is caught, so any other exception escapes and fails the test. A call that
// throws nothing is reported as a failure naming the expected message.
void ExpectError(const std::function<void()>& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(message));
    }
}

} // namespace

TEST(StreamTools, ScalarsAreLittleEndian) {
    // 0x01020304 goes out low byte first as 04 03 02 01, and -2 as its two's complement FE FF FF
    // FF. 1.0f is 0x3F800000 and -2.5 is 0xC004000000000000, both low byte first.
    EXPECT_EQ(Written([](QIODevice& s) { WriteInt32(s, 0x01020304); }), Bytes({4, 3, 2, 1}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteInt32(s, -2); }), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteSingle(s, 1.0f); }), Bytes({0, 0, 0x80, 0x3F}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteDouble(s, -2.5); }),
              Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteByte(s, 0xAB); }), Bytes({0xAB}));

    // The same fields are read back in write order, with -2 last through the form that fills a
    // variable, and they must consume all 21 bytes.
    Source src(Bytes({4, 3, 2, 1,    0,    0,    0x80, 0x3F, 0,    0,   0,
                      0, 0, 0, 0x04, 0xC0, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ReadInt32(src.buffer), 0x01020304);
    EXPECT_EQ(ReadSingle(src.buffer), 1.0f);
    EXPECT_EQ(ReadDouble(src.buffer), -2.5);
    EXPECT_EQ(ReadByte(src.buffer), 0xAB);
    int32_t value = 0;
    ReadInt32(src.buffer, value);
    EXPECT_EQ(value, -2);
    EXPECT_TRUE(src.buffer.atEnd());
}

TEST(StreamTools, VariableFormsMatchResultForms) {
    Source src(Bytes({0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 7}));
    float f = 0;
    double d = 0;
    uint8_t b = 0;
    ReadSingle(src.buffer, f);
    ReadDouble(src.buffer, d);
    ReadByte(src.buffer, b);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(b, 7);
    ExpectError([&] { ReadByte(src.buffer, b); }, "Stream Read Error");
    ExpectError([&] { ReadDouble(src.buffer, d); }, "Stream Read Error");
}

TEST(StreamTools, ShortScalarsFillTheLowOrderBytes) {
    {
        Source src(Bytes({1, 2}));
        // Two bytes 01 02 fill the low bytes of the result: 1 + 2 * 256 = 513, with no error.
        EXPECT_EQ(ReadInt32(src.buffer), 513);
        EXPECT_TRUE(src.buffer.atEnd());
    }
    {
        Source src(QByteArray{});
        ExpectError([&] { ReadInt32(src.buffer); }, "Stream Read Error");
        ExpectError([&] { ReadDouble(src.buffer); }, "Stream Read Error");
        ExpectError([&] { ReadByte(src.buffer); }, "Stream Read Error");
        EXPECT_EQ(ReadSingle(src.buffer), 0.0f); // no error at the end
    }
    {
        Source src(Bytes({0, 0, 0, 0, 0, 0, 0xF0}));
        const double d = ReadDouble(src.buffer);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        EXPECT_EQ(bits, 0x00F0000000000000u); // bytes 0..6 of the double, the top byte 0
    }
    {
        Source src(Bytes({0x01, 0x00}));
        float f = ReadSingle(src.buffer);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        EXPECT_EQ(bits, 1u); // the smallest subnormal
    }
}

TEST(StreamTools, VariableInt32NeedsAllFourBytes) {
    Source src(Bytes({1, 2, 3}));
    int32_t value = int32_t(0xAABBCCDDu);
    // The variable form of ReadInt32 throws its own message when fewer than four bytes arrive,
    // unlike the result form that took two bytes above.
    ExpectError([&] { ReadInt32(src.buffer, value); }, "Stream Read Error (integer)");
    // The bytes that arrived replace the low-order bytes; the high byte is the variable's own.
    EXPECT_EQ(uint32_t(value), 0xAA030201u);
    Source empty(QByteArray{});
    ExpectError([&] { ReadInt32(empty.buffer, value); }, "Stream Read Error (integer)");
}

TEST(StreamTools, UnicodeStrings) {
    // The count is in UTF-16 code units, not bytes, and each unit goes low byte first. β is
    // U+03B2, so it is written as B2 03.
    EXPECT_EQ(Written([](QIODevice& s) { WriteUnicodeString(s, u""); }), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteUnicodeString(s, u"Aβ"); }),
              Bytes({2, 0, 0, 0, 'A', 0, 0xB2, 0x03}));
    // A surrogate pair is two code units.
    const QByteArray emoji = Bytes({2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE});
    EXPECT_EQ(Written([](QIODevice& s) { WriteUnicodeString(s, u"😀"); }), emoji);
    // After the emoji, a zero count reads as an empty string and replaces the old value x.
    Source src(emoji + Bytes({0, 0, 0, 0}));
    EXPECT_EQ(ReadUnicodeString(src.buffer), QString::fromUtf16(u"😀"));
    QString value = "x";
    ReadUnicodeString(src.buffer, value);
    EXPECT_EQ(value, QString());
    EXPECT_TRUE(src.buffer.atEnd());
    // A lone surrogate is kept as it is.
    Source lone(Bytes({1, 0, 0, 0, 0x00, 0xDC}));
    EXPECT_EQ(ReadUnicodeString(lone.buffer), QString(QChar(char16_t(0xDC00))));
}

TEST(StreamTools, UnicodeStringEdgeCases) {
    {
        Source src(QByteArray{});
        // An open, empty stream gives an empty string without an error; a device that was never
        // opened throws instead.
        EXPECT_EQ(ReadUnicodeString(src.buffer), QString());
    }
    {
        // Count 10 but only 6 bytes: the 3 characters present.
        Source src(Bytes({10, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}));
        EXPECT_EQ(ReadUnicodeString(src.buffer), QStringLiteral("abc"));
    }
    {
        // An odd byte left over is not read.
        Source src(Bytes({5, 0, 0, 0, 'a', 0, 'b'}));
        // Count 5 asks for 10 bytes but only 3 remain. One whole unit is read and the odd byte
        // stays, so the position is 4 + 2 = 6.
        EXPECT_EQ(ReadUnicodeString(src.buffer), QStringLiteral("a"));
        EXPECT_EQ(src.buffer.pos(), 6);
    }
    {
        Source src(Bytes({0xFB, 0xFF, 0xFF, 0xFF, 'a', 0}));
        // 0xFFFFFFFB is -5 as a signed count.
        EXPECT_EQ(ReadUnicodeString(src.buffer), QString());
        EXPECT_EQ(src.buffer.pos(), 4); // a negative count consumes nothing more
    }
    {
        // A count cut short is read from the bytes there are: 1 character.
        Source src(Bytes({1, 0}));
        EXPECT_EQ(ReadUnicodeString(src.buffer), QString());
    }
}

TEST(StreamTools, AnsiStrings) {
    // ToAnsi gives one byte per character in a code page where µ is 0xB5 and € is 0x80. The count
    // is that byte length, 4.
    EXPECT_EQ(Written([](QIODevice& s) { WriteAnsiString(s, ToAnsi(u"µm €")); }),
              Bytes({4, 0, 0, 0, 0xB5, 'm', ' ', 0x80}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteAnsiString(s, QByteArray()); }), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Written([](QIODevice& s) { WriteAnsiString(s, "C"); }), Bytes({1, 0, 0, 0, 'C'}));
    {
        Source src(Bytes({1, 0, 0, 0, 0xB5}));
        EXPECT_EQ(ReadAnsiString(src.buffer), QString::fromUtf16(u"µ"));
        EXPECT_TRUE(src.buffer.atEnd());
    }
    {
        Source src(Bytes({4, 0, 0, 0, 0xB5, 'm', ' ', 0x80}));
        EXPECT_EQ(ReadAnsiString(src.buffer), QString::fromUtf16(u"µm €"));
    }
    {
        Source src(Bytes({10, 0, 0, 0, 'a', 'b', 'c', 'd'}));
        EXPECT_EQ(ReadAnsiString(src.buffer), QStringLiteral("abcd"));
    }
    {
        Source src(Bytes({0xFB, 0xFF, 0xFF, 0xFF, 'a'}));
        EXPECT_EQ(ReadAnsiString(src.buffer), QString());
        EXPECT_EQ(src.buffer.pos(), 4);
    }
    {
        Source src(QByteArray{});
        // Unlike ReadUnicodeString, an empty stream throws here.
        ExpectError([&] { ReadAnsiString(src.buffer); }, "Stream Read Error");
    }
}

TEST(StreamTools, DoubleArrays) {
    const std::vector<double> values{1.0, -2.5};
    const QByteArray bytes =
        Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0});
    // 1.0 and -2.5 take 4 + 2 * 8 = 20 bytes: the count, then each double low byte first.
    EXPECT_EQ(Written([&](QIODevice& s) { WriteDoubleArray(s, values); }), bytes);
    EXPECT_EQ(Written([](QIODevice& s) { WriteDoubleArray(s, {}); }), Bytes({0, 0, 0, 0}));
    {
        Source src(bytes);
        EXPECT_EQ(ReadDoubleArray(src.buffer), values);
    }
    {
        Source src(bytes);
        std::vector<double> into{9, 9, 9, 9};
        // The variable form replaces the four old values; it does not append to them.
        ReadDoubleArray(src.buffer, into);
        EXPECT_EQ(into, values);
    }
}

TEST(StreamTools, CheckedDoubleArrayEdgeCases) {
    {
        // Three bytes are too few for the count, so the result form returns empty and the position
        // stays at 0.
        Source src(Bytes({1, 2, 3}));
        EXPECT_TRUE(ReadDoubleArray(src.buffer).empty());
        EXPECT_EQ(src.buffer.pos(), 0);
    }
    {
        // Count 3 with 16 bytes after it.
        Source src(Bytes({3, 0, 0, 0}) + QByteArray(16, '\0'));
        // Three doubles need 24 bytes but only 16 follow, so the check throws once the count has
        // been read, at position 4.
        ExpectError([&] { ReadDoubleArray(src.buffer); }, "Stream Read Error");
        EXPECT_EQ(src.buffer.pos(), 4);
    }
    {
        Source src(Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + QByteArray(16, '\0'));
        ExpectError([&] { ReadDoubleArray(src.buffer); }, "Stream Read Error");
    }
    {
        Source src(Bytes({0, 0, 0, 0}));
        EXPECT_TRUE(ReadDoubleArray(src.buffer).empty());
    }
}

TEST(StreamTools, UncheckedDoubleArrayRefusesCountsThatCannotFit) {
    std::vector<double> into{5.0};
    {
        // A huge count must not allocate anything.
        Source src(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}));
        // Count 0x7FFFFFFF needs 17179869176 bytes of doubles against 4 left, so the check throws
        // before any allocation.
        ExpectError([&] { ReadDoubleArray(src.buffer, into); }, "Stream Read Error");
    }
    {
        Source src(Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
        ExpectError([&] { ReadDoubleArray(src.buffer, into); }, "Stream Read Error");
    }
    {
        Source src(Bytes({1, 0, 0}));
        // A count cut to three bytes gives the integer message, as in ReadInt32's variable form.
        ExpectError([&] { ReadDoubleArray(src.buffer, into); }, "Stream Read Error (integer)");
    }
    // None of the failures touched the old content; only a successful zero count empties it.
    EXPECT_EQ(into, std::vector<double>{5.0});
    Source empty(Bytes({0, 0, 0, 0}));
    ReadDoubleArray(empty.buffer, into);
    EXPECT_TRUE(into.empty());
}

TEST(StreamTools, StringArrays) {
    const QStringList values{"CD4", "", QString::fromUtf16(u"β")};
    const QByteArray bytes =
        Bytes({3, 0, 0, 0, 3, 0, 0, 0, 'C', 0, 'D', 0, '4', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xB2, 0x03});
    EXPECT_EQ(Written([&](QIODevice& s) { WriteStringArray(s, values); }), bytes);
    Source src(bytes);
    EXPECT_EQ(ReadStringArray(src.buffer), values);

    EXPECT_EQ(Written([](QIODevice& s) { WriteStringArray(s, {}); }), Bytes({0, 0, 0, 0}));
    Source empty(Bytes({0, 0, 0, 0}));
    EXPECT_TRUE(ReadStringArray(empty.buffer).isEmpty());

    Source negative(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    ExpectError([&] { ReadStringArray(negative.buffer); }, "Stream Read Error");
    // Two strings need at least 8 more bytes.
    Source tooMany(Bytes({2, 0, 0, 0, 0, 0, 0, 0}));
    ExpectError([&] { ReadStringArray(tooMany.buffer); }, "Stream Read Error");
    Source huge(Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
    ExpectError([&] { ReadStringArray(huge.buffer); }, "Stream Read Error");
    Source noCount(Bytes({2, 0}));
    ExpectError([&] { ReadStringArray(noCount.buffer); }, "Stream Read Error (integer)");
}

TEST(StreamTools, StringLists) {
    // A null list is one presence byte 0. A list, even an empty one, is presence byte 1 followed
    // by the string-array form.
    EXPECT_EQ(Written([](QIODevice& s) { WriteStringList(s, nullptr); }), Bytes({0}));
    const QStringList lines{"a", "bc"};
    const QByteArray bytes = Bytes({1, 2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 2, 0, 0, 0, 'b', 0, 'c', 0});
    EXPECT_EQ(Written([&](QIODevice& s) { WriteStringList(s, &lines); }), bytes);
    const QStringList empty;
    EXPECT_EQ(Written([&](QIODevice& s) { WriteStringList(s, &empty); }), Bytes({1, 0, 0, 0, 0}));

    QStringList list{"old"};
    Source src(bytes);
    ReadStringList(src.buffer, list);
    EXPECT_EQ(list, lines);

    list = QStringList{"old"};
    Source none(Bytes({0, 9, 9}));
    ReadStringList(none.buffer, list);
    EXPECT_TRUE(list.isEmpty());
    // Presence 0 reads nothing more, so the two 9 bytes stay unread from position 1.
    EXPECT_EQ(none.buffer.pos(), 1);

    // Any non-zero presence byte means a list follows; a negative count adds nothing.
    Source negative(Bytes({7, 0xFF, 0xFF, 0xFF, 0xFF}));
    ReadStringList(negative.buffer, list);
    EXPECT_TRUE(list.isEmpty());

    list = QStringList{"old"};
    Source atEnd(QByteArray{});
    ExpectError([&] { ReadStringList(atEnd.buffer, list); }, "Stream Read Error");
    EXPECT_TRUE(list.isEmpty()); // cleared before reading
    // Presence 1 is followed by count bytes 00 00 00 10, that is 0x10000000 strings, with no bytes
    // left for them.
    Source tooMany(Bytes({1, 0, 0, 0, 0x10}));
    ExpectError([&] { ReadStringList(tooMany.buffer, list); }, "Stream Read Error");
}

TEST(StreamTools, ReadChecksCountBytesLeftBeforeReading) {
    Source src(Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(BytesLeft(src.buffer), 6);
    struct Case {
        qint64 count, perElement;
        bool fits;
    };
    // A case fits when count is not negative and count * perElement is at most the 6 bytes left. 3
    // * 2 = 6 fits, 7 * 1 and 1 * 7 do not, and 0x7FFFFFFF * 4 = 8589934588 is far above 6.
    const Case cases[] = {{0, 8, true},  {3, 2, true},   {6, 1, true},          {7, 1, false},
                          {1, 7, false}, {-1, 1, false}, {0x7FFFFFFF, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        if (c.fits)
            EXPECT_NO_THROW(CheckCount(src.buffer, c.count, c.perElement));
        else
            ExpectError([&] { CheckCount(src.buffer, c.count, c.perElement); },
                        "Stream Read Error");
    }
    ExpectError([&] { RequireBytes(src.buffer, 7, "Truncated"); }, "Truncated");
    EXPECT_NO_THROW(RequireBytes(src.buffer, 6));
    EXPECT_EQ(src.buffer.pos(), 0); // checks read nothing

    EXPECT_EQ(ReadExactly(src.buffer, 2), Bytes({1, 2}));
    EXPECT_EQ(BytesLeft(src.buffer), 4);
    ExpectError([&] { ReadExactly(src.buffer, 5); }, "Stream Read Error");
    ExpectError([&] { ReadExactly(src.buffer, -1); }, "Stream Read Error");
    EXPECT_EQ(src.buffer.pos(), 2); // a refused read consumes nothing
    // The four bytes left are 03 04 05 06, read low byte first. ReadWholeInt32 needs all four,
    // unlike ReadInt32's result form, so with none left it throws.
    EXPECT_EQ(ReadWholeInt32(src.buffer), 0x06050403);
    EXPECT_EQ(BytesLeft(src.buffer), 0);
    ExpectError([&] { ReadWholeInt32(src.buffer); }, "Stream Read Error");
}

TEST(StreamTools, Int64AndCountsAndDoublesMustArriveWhole) {
    const QByteArray written = Written([](QIODevice& s) {
        // -0x0102030405060708 in two's complement is 0xFEFDFCFBFAF9F8F8, written low byte first.
        WriteInt64(s, -0x0102030405060708LL);
        WriteInt32(s, 2);
        WriteDouble(s, 1.5);
        WriteDouble(s, -3);
        WriteInt32(s, 3); // a count the bytes after it cannot hold
        WriteDouble(s, 7);
    });
    EXPECT_EQ(written.left(8), Bytes({0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}));
    Source src(written);
    EXPECT_EQ(ReadInt64(src.buffer), -0x0102030405060708LL);
    // ReadCount(8) reads the count 2 and checks that 2 * 8 = 16 bytes remain. 20 do: two doubles,
    // the count 3 and one double.
    const int32_t n = ReadCount(src.buffer, 8);
    EXPECT_EQ(n, 2);
    std::vector<double> values{9};
    ReadDoubles(src.buffer, values, n);
    EXPECT_EQ(values, (std::vector<double>{1.5, -3}));
    // The count 3 needs 24 bytes, but only the last double's 8 remain.
    ExpectError([&] { ReadCount(src.buffer, 8); }, "Stream Read Error");
    Source shortDoubles(Written([](QIODevice& s) { WriteDouble(s, 1); }));
    std::vector<double> kept{4, 5};
    ExpectError([&] { ReadDoubles(shortDoubles.buffer, kept, 2); }, "Stream Read Error");
    EXPECT_EQ(kept, (std::vector<double>{4, 5})); // untouched when the doubles do not arrive
    Source shortInt64(Bytes({1, 2, 3}));
    ExpectError([&] { ReadInt64(shortInt64.buffer); }, "Stream Read Error");
}

TEST(StreamTools, DeviceFailuresBecomeErrors) {
    // A QBuffer that was never opened makes every call throw, the write with its own lower-case
    // message. ReadSingle and ReadUnicodeString throw too, though on an open, empty stream they
    // return 0 and an empty string.
    QBuffer closed;
    ExpectError([&] { WriteInt32(closed, 1); }, "Stream write error");
    ExpectError([&] { ReadInt32(closed); }, "Stream Read Error");
    int32_t value = 0;
    ExpectError([&] { ReadInt32(closed, value); }, "Stream Read Error (integer)");
    ExpectError([&] { ReadSingle(closed); }, "Stream Read Error");
    ExpectError([&] { ReadUnicodeString(closed); }, "Stream Read Error");
}

TEST(PngStream, WritesACompletePngWithoutLength) {
    // The half-transparent pixel checks that alpha survives the round trip in ARGB32.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(2, 1, qRgba(200, 100, 50, 128));
    const QByteArray bytes = Written([&](QIODevice& s) { SaveBitmapAsPng(s, image); });
    // The output starts directly with the eight-byte PNG signature, with no length field in front.
    ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);

    Source readOnly(QByteArray{});
    ExpectError([&] { SaveBitmapAsPng(readOnly.buffer, image); }, "PNG codec not available.");
    ExpectError([] { Written([](QIODevice& s) { SaveBitmapAsPng(s, QImage()); }); },
                "PNG codec not available.");
}

TEST(PngStream, ABarePngIsReadToItsEndAndNoFurther) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 255));
    // EncodePng gives the same bytes SaveBitmapAsPng writes, so png is exactly the picture as it
    // sits on a stream.
    const QByteArray png = EncodePng(image);
    EXPECT_EQ(png, Written([&](QIODevice& s) { SaveBitmapAsPng(s, image); }));
    // The int32 after the picture checks that ReadBarePng stops right after the IEND chunk.
    Source src(png + Bytes({7, 0, 0, 0}));
    EXPECT_EQ(ReadBarePng(src.buffer), png);
    EXPECT_EQ(ReadWholeInt32(src.buffer), 7); // the field after the picture
    struct Case {
        QByteArray bytes;
        const char* error;
    };
    // The 20-byte cut ends inside IHDR's 13 data bytes: 8 bytes of signature plus 8 of length and
    // type leave 4 of them. Replacing the first six bytes breaks the signature, which gives the
    // loading message instead of a read error.
    const Case cases[] = {
        {png.left(png.size() - 1), "Stream Read Error"}, // ends inside IEND
        {png.left(20), "Stream Read Error"},             // ends inside a chunk
        {png.left(5), "Stream Read Error"},              // inside the signature
        {"GIF89a" + png.mid(6), "Bitmap loading failed."},
    };
    for (const Case& c : cases) {
        Source bad(c.bytes);
        ExpectError([&] { ReadBarePng(bad.buffer); }, c.error);
    }
}

TEST(StreamTools, ReadAllBytesReadsFromThePositionToTheEnd) {
    QTemporaryDir dir;
    const QString name = dir.filePath("bytes.bin");
    // The pattern i * 7, narrowed to a byte, is read back from a file in both buffered and
    // unbuffered mode.
    QByteArray content(100000, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    for (QIODevice::OpenMode mode :
         {QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::ReadOnly | QIODevice::Unbuffered}) {
        QFile in(name);
        ASSERT_TRUE(in.open(mode));
        EXPECT_EQ(ReadAllBytes(in), content);
        EXPECT_TRUE(in.atEnd());
        ASSERT_TRUE(in.seek(99990));
        // After the seek, only the 10 bytes from 99990 to the end come back, and a further call at
        // the end returns empty.
        EXPECT_EQ(ReadAllBytes(in), content.right(10));
        EXPECT_EQ(ReadAllBytes(in), QByteArray());
    }
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadAllBytes(buffer), QByteArray());
}
