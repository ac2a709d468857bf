/*
 * Tests reading CSV into a string matrix, from text and from files, along with helpers for names,
 * numbers and a colour table. WriteFile writes into a temporary directory under one fixed name, so
 * each call replaces the previous file.
 */
#include "common/colour_scale.h"
#include "common/common_helpers.h"
#include "common/csv_matrix.h"
#include "common/error.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Writes the bytes unchanged and returns the path. A failed open is recorded as a test failure,
// not thrown.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString name = dir.filePath("matrix.csv");
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return name;
}

} // namespace

TEST(CsvMatrix, FieldsOfOneLine) {
    struct Case {
        QString line;
        TStringVector fields;
    };
    // Quoted fields may hold commas and doubled quotes, and spaces are kept. Text after a closing
    // quote starts a new field, a quote inside a field is literal, and an unclosed quote runs to
    // the line end.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"   ", {"   "}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"a\"b, c ", {"a\"b", " c "}},
        {"1,\"open, to the end", {"1", "open, to the end"}},
        {",", {"", ""}},
    };
    for (const Case& c : cases) {
        const TStringMatrix m = ParseCsvText(c.line);
        ASSERT_EQ(m.size(), 1u) << c.line.toStdString();
        EXPECT_EQ(m[0], c.fields) << c.line.toStdString();
    }
}

TEST(CsvMatrix, LinesOfAFile) {
    QTemporaryDir dir;
    // An empty line gives an empty row, a trailing break adds no row, and an empty file gives no
    // rows.
    EXPECT_EQ(ReadCsvMatrix(WriteFile(dir, "a,b\r\n\nc")), (TStringMatrix{{"a", "b"}, {}, {"c"}}));
    EXPECT_EQ(ReadCsvMatrix(WriteFile(dir, "a\nb\n")), (TStringMatrix{{"a"}, {"b"}}));
    EXPECT_TRUE(ReadCsvMatrix(WriteFile(dir, "")).empty());
    EXPECT_EQ(ReadCsvMatrix(WriteFile(dir, "\n")), (TStringMatrix{{}}));
    // Windows-1252 when the bytes are not UTF-8, UTF-8 when they are
    EXPECT_EQ(ReadCsvMatrix(WriteFile(dir, "\xB5m,x")), (TStringMatrix{{u"\u00B5m"_qs, "x"}}));
    EXPECT_EQ(ReadCsvMatrix(WriteFile(dir, "\xC2\xB5m")), (TStringMatrix{{u"\u00B5m"_qs}}));
}

TEST(CsvMatrix, AMissingFileRaises) {
    QTemporaryDir dir;
    try {
        ReadCsvMatrix(dir.filePath("none.csv"));
        FAIL() << "no error";
    } catch (const lumora::Error& e) {
        // The message starts with a fixed phrase followed by the quoted file name.
        EXPECT_TRUE(e.message().startsWith("Cannot open file \"")) << e.what();
    }
}

TEST(CommonHelpers, TextsAndNames) {
    // Matching ignores case for a-z only, so ä and Ä do not match.
    EXPECT_EQ(LongestCommonSubstring(u"CD45RA", u"cd45"), 4);
    EXPECT_EQ(LongestCommonSubstring(u"", u"cd45"), 0);
    EXPECT_EQ(LongestCommonSubstring(u"xAlexa488", u"alexa-488"), 5);
    EXPECT_EQ(LongestCommonSubstring(u"\u00E4b", u"\u00C4b"), 1); // only a-z fold

    EXPECT_TRUE(IsDigitString(u"123"));
    EXPECT_FALSE(IsDigitString(u" 123"));
    EXPECT_FALSE(IsDigitString(u""));
    EXPECT_FALSE(IsDigitString(u"12a"));
    EXPECT_TRUE(IsDigitChar(u'7'));
    EXPECT_FALSE(IsDigitChar(u'x'));

    // Trims spaces and appends a slash when none ends the path; blank input gives an empty string.
    EXPECT_EQ(TrimWithTrailingBackslash(u" /data/spectra "), "/data/spectra/");
    EXPECT_EQ(TrimWithTrailingBackslash(u"/data/"), "/data/");
    EXPECT_EQ(TrimWithTrailingBackslash(u"   "), "");

    // Only the last extension is removed, and dots in directory names are ignored.
    EXPECT_EQ(FileNameWithoutExt(u"/home/x/panel.v2.csv"), "panel.v2");
    EXPECT_EQ(FileNameWithoutExt(u"dyes"), "dyes");
    EXPECT_EQ(FileNameWithoutExt(u"/a.b/dyes"), "dyes");
}

TEST(CommonHelpers, NumbersAndWavelengths) {
    EXPECT_EQ(StrToFloatDefault(u"abc", 7), 7);
    EXPECT_EQ(StrToFloatDefault(u" 2.5 ", 7), 2.5);
    {
        // Under a German locale the decimal comma is accepted; the guard restores the locale at
        // the closing brace.
        const lumora::support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(StrToFloatDefault(u"2,5", 7), 2.5);
    }

    EXPECT_NEAR(WaterRamanWavelength(488), 585.08, 0.01);
    EXPECT_NEAR(WaterRamanWavelength(405), 469.67, 0.01);
}

TEST(CommonHelpers, RainbowColors256) {
    const auto& colors = RainbowColors256();
    // Entry 0 is 0 (transparent), entries from 1 follow RainbowColor over 0..255, and the last is
    // red.
    EXPECT_EQ(colors[0], 0u);
    EXPECT_EQ(colors[1], RainbowColor(1, 0, 255, false));
    EXPECT_EQ(colors[255], 0xFFFF0000u);
}
