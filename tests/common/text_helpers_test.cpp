/*
 * Tests the text helpers: splitting and compacting names, substring scores, ISO 8601 parsing and
 * formatting in local time, file-name and CSV sanitizing, name lookup, suffix tests, averaging
 * numbers found in text, and the Jaro family of similarities. The date tests set the process time
 * zone through the TZ variable with TimeZoneScope, so each result depends only on the zone named
 * in the test, including its daylight-saving rule. Dates are built with At and compared as
 * TDateTime values, with a small tolerance wherever a value passes through UTC.
 */
#include "common/date_time.h"
#include "common/error.h"
#include "common/text_helpers.h"
#include "gtest_qt.h"
#include "support/date_at.h"
#include "support/locale_guard.h"
#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>

using namespace lumora::common;
using lumora::support::At;

namespace {

// Sets the process time zone for one test and restores the previous one afterwards.
class TimeZoneScope {
public:
    // Saves whether TZ was set and its old value before overwriting it; tzset makes the C library
    // re-read the variable, so local-time conversions use the new zone at once.
    explicit TimeZoneScope(const char* tz)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Separates an unset TZ from one set to an empty value, so the destructor restores the exact
    // earlier state.
    bool had_;
    QByteArray old_;
};

QString Text(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

TEST(TextHelpers, SplitTrimmed) {
    // Pieces are split on both ';' and ',' and trimmed; the empty piece between ",," is kept.
    EXPECT_EQ(SplitTrimmed(u" CD4 ; T4,, Leu-3a "), (QStringList{"CD4", "T4", "", "Leu-3a"}));
    // Empty input gives no pieces, while a lone separator gives two empty ones.
    EXPECT_EQ(SplitTrimmed(u""), QStringList());
    EXPECT_EQ(SplitTrimmed(u";"), (QStringList{"", ""}));
    EXPECT_EQ(SplitTrimmed(u"\tPE\r\n"), QStringList{"PE"});
}

TEST(TextHelpers, CompactString) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Alexa Fluor 488", "ALEXAFLUOR488"},
        {u"PE-Cy5.5", "PECY55"},
        {u"", ""},
        {u"β-Phycoerythrin", "PHYCOERYTHRIN"},
        {u"éclair_9", "CLAIR9"},
        {u"FITC", "FITC"},
        {u"BV421", "BV421"},
        {u"BV 421", "BV421"},
        {u"bv421", "BV421"},
        {u"ÉCLAIR", "CLAIR"},
        {u"PE\u0130", "PE"},
    };
    for (auto [text, expected] : cases) {
        // The view and the string forms agree, also where the string is returned unchanged.
        EXPECT_EQ(CompactString(QStringView(text)), QString::fromLatin1(expected));
        EXPECT_EQ(CompactString(QString::fromUtf16(text)), QString::fromLatin1(expected));
    }
}

TEST(TextHelpers, CommonSubstringScore) {
    // Single-character matches and reversed pairs score 0; with case folding off, BV421 against
    // "bv 421" scores only on its digits.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool caseSensitive;
        int expected;
    } cases[] = {
        {u"ABCD", u"XABCYBCD", true, 6}, {u"BV421", u"bv 421", false, 5},
        {u"BV421", u"bv 421", true, 3},  {u"ABAB", u"ABAB", true, 6},
        {u"A", u"AAAA", true, 0},        {u"ab", u"", false, 0},
        {u"xy", u"yx", true, 0},         {u"éé", u"ÉÉ", false, 0}, // only ASCII letters fold
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonSubstringScore(c.a, c.b, c.caseSensitive), c.expected)
            << Text(c.a).toStdString() << " / " << Text(c.b).toStdString();
}

TEST(TextHelpers, ParseIso8601LocalAndInvalid) {
    // POSIX TZ signs are inverted: CET-1 is one hour east of UTC.
    TimeZoneScope tz("CET-1");
    EXPECT_EQ(ParseIso8601(u"2024-03-05T14:07:09"), At(2024, 3, 5, 14, 7, 9));
    // Each of these must give 0: fractional seconds, a space in place of T, a one-digit month,
    // month 13, February 30th, hour 25, a one-digit or cut-short offset, a leading blank and year
    // 0000.
    const char16_t* invalid[] = {u"",
                                 u"2024-03-05T14:07:09.5Z",
                                 u"2024-03-05 14:07:09",
                                 u"2024-3-05T14:07:09",
                                 u"2024-13-05T14:07:09",
                                 u"2024-02-30T14:07:09",
                                 u"2024-03-05T25:00:00",
                                 u"2024-03-05T14:07:09+1",
                                 u"2024-03-05T14:07:09+01:3",
                                 u" 2024-03-05T14:07:09",
                                 u"0000-01-01T00:00:00"};
    for (const char16_t* text : invalid)
        EXPECT_EQ(ParseIso8601(text), 0) << Text(text).toStdString();
}

TEST(TextHelpers, ParseIso8601ZonesGoToLocalTime) {
    TimeZoneScope tz("CET-1"); // UTC+01:00, no daylight saving
    const TDateTime local = At(2024, 3, 5, 15, 7, 9);
    // Each text names the same instant. With the zone at UTC+1, 14:07:09Z becomes 15:07:09 local,
    // and 12:37:09-01:30 is 14:07:09 UTC, also 15:07:09 local. T and Z may be lower case, and
    // offsets may be +hh, +hhmm or +hh:mm.
    const char16_t* sameInstant[] = {u"2024-03-05T14:07:09Z",      u"2024-03-05t14:07:09z",
                                     u"2024-03-05T15:07:09+01",    u"2024-03-05T15:07:09+0100",
                                     u"2024-03-05T15:07:09+01:00", u"2024-03-05T12:37:09-01:30",
                                     u"2024-03-05T15:37:09+0130",  u"2024-03-05T15:37:09+01:30"};
    for (const char16_t* text : sameInstant)
        EXPECT_NEAR(ParseIso8601(text), local, 1e-9) << Text(text).toStdString();
    // Crossing midnight.
    EXPECT_NEAR(ParseIso8601(u"2024-03-05T23:30:00Z"), At(2024, 3, 6, 0, 30, 0), 1e-9);
}

TEST(TextHelpers, FormatIso8601) {
    // The 999 milliseconds are dropped, not rounded, so every form shows 09 seconds.
    const TDateTime value = At(2024, 3, 5, 14, 7, 9, 999);
    {
        TimeZoneScope tz("CET-1");
        // Mode 0 writes local time without a zone, mode 1 converts to UTC with Z, and mode 2
        // writes local time with its offset.
        EXPECT_EQ(FormatIso8601(value, 0), QStringLiteral("2024-03-05T14:07:09"));
        EXPECT_EQ(FormatIso8601(value, 1), QStringLiteral("2024-03-05T13:07:09Z"));
        EXPECT_EQ(FormatIso8601(value, 2), QStringLiteral("2024-03-05T14:07:09+01:00"));
        // 00:30 local at UTC+1 is 23:30 UTC the day before, crossing into the previous year.
        EXPECT_EQ(FormatIso8601(At(2024, 1, 1, 0, 30, 0), 1),
                  QStringLiteral("2023-12-31T23:30:00Z"));
    }
    {
        // NST+3:30 is 3 h 30 min west of UTC, so 14:07:09 local is 17:37:09Z.
        TimeZoneScope tz("NST+3:30"); // UTC-03:30
        EXPECT_EQ(FormatIso8601(value, 1), QStringLiteral("2024-03-05T17:37:09Z"));
        EXPECT_EQ(FormatIso8601(value, 2), QStringLiteral("2024-03-05T14:07:09-03:30"));
    }
    {
        TimeZoneScope tz("UTC0");
        // At UTC, mode 2 still writes +00:00 rather than Z.
        EXPECT_EQ(FormatIso8601(value, 2), QStringLiteral("2024-03-05T14:07:09+00:00"));
        // Year 1 is padded to four digits.
        EXPECT_EQ(FormatIso8601(EncodeDate(1, 1, 1), 0), QStringLiteral("0001-01-01T00:00:00"));
    }
    {
        // Daylight saving time: the offset at the value itself.
        TimeZoneScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
        // M3.5.0 and M10.5.0/3 put the changes on the last Sundays of March and October, at 02:00
        // and 03:00 local.
        EXPECT_EQ(FormatIso8601(At(2024, 7, 1, 12, 0, 0), 2),
                  QStringLiteral("2024-07-01T12:00:00+02:00"));
        EXPECT_EQ(FormatIso8601(At(2024, 1, 1, 12, 0, 0), 2),
                  QStringLiteral("2024-01-01T12:00:00+01:00"));
        // Written and read back: the same instant.
        const TDateTime summer = At(2024, 7, 1, 12, 0, 0);
        EXPECT_NEAR(ParseIso8601(FormatIso8601(summer, 1)), summer, 1e-9);
        EXPECT_NEAR(ParseIso8601(FormatIso8601(summer, 2)), summer, 1e-9);
    }
}

TEST(TextHelpers, FormatIso8601AroundDaylightSavingChanges) {
    // A reading skipped by the spring gap takes the offset from before it; a reading of the
    // repeated autumn hour takes the standard offset from after the change.
    const struct {
        const char* zone;
        TDateTime value;
        const char* mode1;
        const char* mode2;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 3, 31, 2, 30, 0), "2024-03-31T01:30:00Z",
         "2024-03-31T02:30:00+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 3, 31, 1, 59, 59), "2024-03-31T00:59:59Z",
         "2024-03-31T01:59:59+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 3, 31, 3, 0, 0), "2024-03-31T01:00:00Z",
         "2024-03-31T03:00:00+02:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 10, 27, 2, 30, 0), "2024-10-27T01:30:00Z",
         "2024-10-27T02:30:00+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 10, 27, 1, 59, 59), "2024-10-26T23:59:59Z",
         "2024-10-27T01:59:59+02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 3, 10, 2, 30, 0), "2024-03-10T07:30:00Z",
         "2024-03-10T02:30:00-05:00"},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 11, 3, 1, 30, 0), "2024-11-03T06:30:00Z",
         "2024-11-03T01:30:00-05:00"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2024, 10, 6, 2, 30, 0), "2024-10-05T16:30:00Z",
         "2024-10-06T02:30:00+10:00"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", At(2024, 4, 7, 2, 30, 0), "2024-04-06T16:30:00Z",
         "2024-04-07T02:30:00+10:00"},
    };
    // Example: 02:30 on the CET spring-change day does not exist; it takes +01:00, so mode 1 gives
    // 01:30Z. In EST5EDT the repeated 01:30 in November takes -05:00, giving 06:30Z.
    for (const auto& c : cases) {
        TimeZoneScope tz(c.zone);
        SCOPED_TRACE(c.mode2);
        // Mode 0 must match the first 19 characters of mode 2, that is the local text without its
        // offset.
        EXPECT_EQ(FormatIso8601(c.value, 0), QString(c.mode2).left(19));
        EXPECT_EQ(FormatIso8601(c.value, 1), c.mode1);
        EXPECT_EQ(FormatIso8601(c.value, 2), c.mode2);
        // Both forms name the same instant.
        EXPECT_NEAR(ParseIso8601(FormatIso8601(c.value, 1)),
                    ParseIso8601(FormatIso8601(c.value, 2)), 1e-9);
    }
}

TEST(TextHelpers, ValidFileName) {
    // Reserved device names get the replacement after the part before the last dot, so con.txt
    // becomes con#.txt, but aux.tar.gz is left alone because its base is aux.tar; COM10 is not
    // reserved.
    const std::pair<QString, QString> cases[] = {
        {"con.txt", "con#.txt"},
        {"LPT1", "LPT1#"},
        {"COM10", "COM10"},
        {"a:b?.csv", "a#b#.csv"},
        {"report. . ", "report"},
        {"aux", "aux#"},
        {"aux.tar.gz", "aux.tar.gz"},
        {" . .", ""},
        {"a\\b/c*d\"e<f>g|h", "a#b#c#d#e#f#g#h"},
        {"tab\there", "tab\there"}, // control characters are not replaced
        {"Nul.", "Nul#"},
    };
    // Trailing dots and blanks go before the reserved-name check, so Nul. becomes Nul# and " . ."
    // becomes empty.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ValidFileName(name, u"#"), expected) << name.toStdString();
    // The replacement may be longer than one character.
    EXPECT_EQ(ValidFileName(u"a/b", u"_-"), QStringLiteral("a_-b"));

    // Cut to 255 after the other steps, which may leave a trailing blank.
    const QString longName = QString(254, 'x') + " y";
    // 254 x's plus " y" is 256 characters; cutting to 255 keeps the blank, since the stripping
    // came earlier.
    EXPECT_EQ(ValidFileName(longName, u"#"), QString(254, 'x') + " ");
    EXPECT_EQ(ValidFileName(QString(300, 'z'), u"#").size(), 255);
}

TEST(TextHelpers, CsvQuote) {
    // Fields with a comma, a quote, CR or LF are quoted, with inner quotes doubled; semicolons and
    // tabs do not cause quoting, and an empty field stays empty.
    const std::pair<QString, QString> cases[] = {
        {"5,5", "\"5,5\""},
        {"\"", "\"\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"", ""},
        {"a;b\tc", "a;b\tc"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(CsvQuote(field), expected) << field.toStdString();
}

TEST(TextHelpers, NamesToIndices) {
    const QStringList list{"FSC-A", "B1-A", "b1-a", "V1-A"};
    std::vector<int> indices{7};
    // Matching ignores case and takes the first hit, so b1-A gives 1 (B1-A), not 2; the 7 already
    // in indices is replaced, not appended to.
    EXPECT_TRUE(NamesToIndices(list, {"b1-A"}, indices));
    EXPECT_EQ(indices, std::vector<int>{1});
    EXPECT_TRUE(NamesToIndices(list, {"v1-a", "fsc-a"}, indices));
    // Indices follow the order of the wanted names, not the order of the list.
    EXPECT_EQ(indices, (std::vector<int>{3, 0}));
    // A single missing name makes the whole call fail and leaves indices empty.
    EXPECT_FALSE(NamesToIndices(list, {"FSC-A", "X", "V1-A"}, indices));
    EXPECT_TRUE(indices.empty());
    indices = {5};
    EXPECT_TRUE(NamesToIndices(list, {}, indices));
    EXPECT_TRUE(indices.empty());
}

TEST(TextHelpers, EndsWithAny) {
    EXPECT_TRUE(EndsWithAny(u"FL1-A", {"-H", "-a"}));
    EXPECT_FALSE(EndsWithAny(u"FL1-W", {"-H", "-A"}));
    EXPECT_FALSE(EndsWithAny(u"FL1-A", {}));
    // An empty suffix never matches, and a suffix longer than the text cannot match.
    EXPECT_FALSE(EndsWithAny(u"FL1-A", {""}));
    EXPECT_FALSE(EndsWithAny(u"A", {"-A"}));
    EXPECT_TRUE(EndsWithAny(u"CD45-PÉ", {Text(u"-pé")})); // the comparison folds all letters
}

TEST(TextHelpers, MeanOfNumbersInText) {
    // Runs of ASCII digits with an optional decimal point are averaged: BV421 / 2.5 gives (421 +
    // 2.5) / 2 = 211.75. Signs are ignored, and 1e5 and 1,5 each give the numbers 1 and 5, mean 3.
    const std::pair<const char16_t*, double> cases[] = {
        {u"BV421 / 2.5", 211.75},
        {u"none", 0},
        {u"-3", 3},
        {u"1e5", 3},
        {u"1,5", 3},
        {u"2.", 2},
        {u"", 0},
        {u"x 10.25 y", 10.25},
        {u"١٢", 0}, // only ASCII digits
    };
    for (auto [text, expected] : cases)
        EXPECT_DOUBLE_EQ(MeanOfNumbersInText(text), expected) << Text(text).toStdString();
    const lumora::support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // Under a German locale the comma still separates numbers and the point stays the decimal
    // mark: 2.5, 3 and 5 average to 3.5.
    EXPECT_DOUBLE_EQ(MeanOfNumbersInText(u"2.5 und 3,5"), (2.5 + 3 + 5) / 3);
}

TEST(TextHelpers, StringDistanceOptionsAndPreparation) {
    // Bit 0x0001 asks for ASCII lower-casing and bit 0x0100 for trimming; the preparation calls
    // below show each bit alone and both together.
    EXPECT_EQ(StringDistanceOptions(false, false), 0);
    EXPECT_EQ(StringDistanceOptions(true, false), 0x0001);
    EXPECT_EQ(StringDistanceOptions(false, true), 0x0100);
    EXPECT_EQ(StringDistanceOptions(true, true), 0x0101);
    // É stays upper case, as only ASCII letters are lowered.
    EXPECT_EQ(PrepareCompareText(u" PE-Cy7 É ", 0x0101), Text(u"pe-cy7 É"));
    EXPECT_EQ(PrepareCompareText(u" PE ", 0x0001), QStringLiteral(" pe "));
    EXPECT_EQ(PrepareCompareText(u" PE ", 0x0100), QStringLiteral("PE"));
}

TEST(TextHelpers, JaroFamilyReferenceValues) {
    // FLUOR/FLOUR share the prefix FL, so Winkler adds 2 × 0.1 × (1 − 0.933333) = 0.013333.
    // CYANINE/CYANIN has Jaro (6/7 + 6/6 + 1) / 3 = 0.952381, and its prefix bonus is capped at 4
    // characters. For ab/ba the match window for two characters is 0, so nothing matches. Two
    // blank strings trim to empty and count as equal.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        uint16_t options;
        double jaro;
        double winkler;
    } cases[] = {
        {u"FLUOR", u"FLOUR", 0, 0.933333, 0.946667},
        {u"PACIFIC", u"PACFIIC", 0, 0.952381, 0.966667},
        {u"CYANINE", u"CYANIN", 0, 0.952381, 0.971429},
        {u"ab", u"ba", 0, 0, 0.0},
        {u"FITC", u"fitc", 0, 0, 0},
        {u"FITC", u"fitc", 1, 1, 1},
        {u"FITC", u"FITC", 0, 1, 1},
        {u"  ", u"\t", 0x0100, 1, 1},
        {u"", u"x", 0x0101, 0, 0},
        {u" apc", u"APC ", 0x0101, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string label = Text(c.a).toStdString() + "/" + Text(c.b).toStdString();
        EXPECT_NEAR(JaroSimilarity(c.a, c.b, c.options), c.jaro, 5e-7) << label;
        EXPECT_NEAR(JaroWinklerSimilarity(c.a, c.b, c.options, 0.1), c.winkler, 5e-7) << label;
        // The distance is checked as one minus the Winkler similarity.
        EXPECT_NEAR(JaroWinklerDistance(c.a, c.b, c.options, 0.1), 1 - c.winkler, 5e-7) << label;
    }
    // The prefix bonus applies even to a low Jaro value.
    const double jaro = JaroSimilarity(u"abcdxyz", u"abcdqrs", 0);
    // abcd is a full four-character prefix, so the bonus uses 4.
    EXPECT_DOUBLE_EQ(JaroWinklerSimilarity(u"abcdxyz", u"abcdqrs", 0, 0.1),
                     jaro + 4 * 0.1 * (1 - jaro));
}
