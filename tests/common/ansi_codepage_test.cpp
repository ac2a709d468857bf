/*
 * Tests the conversion between QString and single-byte Windows-1252 text, and the decoding of
 * whole files that chooses between BOM-marked UTF-16, UTF-8 and Windows-1252. The cases cover the
 * assigned 0x80–0x9F codes, Latin-1 and ASCII passing through unchanged, unmappable characters
 * becoming '?', and the five unassigned codes surviving a round trip. They also check
 * ReadTextLines, which decodes before it splits and throws on a missing file.
 */
#include "common/ansi_codepage.h"
#include "common/error.h"
#include "gtest_qt.h"
#include "support/files.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

// These 27 bytes are the assigned codes from 0x80 to 0x9F; the five unassigned ones are tested
// separately below.
TEST(AnsiCodepage, MapsTheWindows1252HighCodes) {
    const QString text = QString::fromUtf16(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    const QByteArray bytes("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94"
                           "\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F");
    EXPECT_EQ(ToAnsi(text), bytes);
    EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(AnsiCodepage, Latin1RangeAndAsciiPassUnchanged) {
    const QString text = QString::fromUtf16(u"PE-Cy7 µ ° ± é ÿ \u00a0");
    EXPECT_EQ(ToAnsi(text), QByteArray("PE-Cy7 \xB5 \xB0 \xB1 \xE9 \xFF \xA0"));
    EXPECT_EQ(FromAnsi(ToAnsi(text)), text);
}

TEST(AnsiCodepage, UnmappableCharactersBecomeQuestionMarks) {
    // Greek beta, a CJK character, and an emoji (one surrogate pair -> one '?').
    EXPECT_EQ(ToAnsi(QString::fromUtf16(u"β-PE 蛍 😀!")), QByteArray("?-PE ? ?!"));
    // A lone surrogate is one unmappable unit.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    // The explicit length of 3 lets the view hold the lone high surrogate 0xD800 between 'a' and
    // 'b'.
    EXPECT_EQ(ToAnsi(QStringView(lone, 3)), QByteArray("a?b"));
}

// Unassigned bytes become the control characters with the same number, and those characters
// convert back, so no byte is lost.
TEST(AnsiCodepage, UnassignedCodesRoundTrip) {
    const QByteArray bytes("\x81\x8D\x8F\x90\x9D");
    const QString text = FromAnsi(bytes);
    EXPECT_EQ(text, QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d"));
    EXPECT_EQ(ToAnsi(text), bytes);
}

// The explicit length of 6 in the UTF-16 cases keeps the embedded zero bytes, which would
// otherwise end the literal. The BOM order picks the byte order: FF FE is little-endian and FE FF
// is big-endian. Empty input gives a null QString.
TEST(DecodeTextFile, ChoosesTheEncoding) {
    struct Case {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("plain ascii"), QStringLiteral("plain ascii")},
        {QByteArray("\xCE\xB2-PE \xE2\x82\xAC"), QString::fromUtf16(u"β-PE €")},
        {QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9"),
         QString::fromUtf16(u"café")},
        // Not valid UTF-8: Windows-1252.
        {QByteArray("caf\xE9 \x80"), QString::fromUtf16(u"café €")},
        // A UTF-8 sequence cut at the end of the file is not valid UTF-8 either.
        {QByteArray("ab\xC3"), QString::fromUtf16(u"abÃ")},
        {QByteArray("\xFF\xFE"
                    "a\0\xB2\x03",
                    6),
         QString::fromUtf16(u"aβ")},
        {QByteArray("\xFE\xFF\0a\x03\xB2", 6), QString::fromUtf16(u"aβ")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextFile(c.bytes), c.expected) << c.bytes.toHex().toStdString();
}

TEST(ReadTextLines, DecodesTheFileThenSplitsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    // The file uses CRLF line endings, and the expected lines contain no '\r'.
    ASSERT_TRUE(lumora::support::WriteFile(path, QByteArray("caf\xE9\r\n\xE2\x82\xAC?\r\n")));
    // Not valid UTF-8 as a whole, so the bytes are Windows-1252: "€" is three characters.
    EXPECT_EQ(ReadTextLines(path),
              QStringList({QString::fromUtf16(u"café"), QString::fromUtf16(u"â‚¬?")}));
    EXPECT_THROW(ReadTextLines(dir.filePath(QStringLiteral("missing.txt"))), lumora::Error);
}
