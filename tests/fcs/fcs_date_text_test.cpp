/*
 * Tests the parsing of FCS date keywords: three-letter month names, the time text of $BTIM with an
 * optional fraction, and a date with a time combined into one date-time value. Bad input takes one
 * of three paths the cases separate: a thrown lumora::Error (unknown month, impossible day), a
 * false or partial time that leaves only the date, or a result of 0 when the year cannot be read.
 */
#include "common/date_time.h"
#include "common/error.h"
#include "fcs/fcs_date_keywords.h"
#include "gtest_qt.h"
#include "support/date_at.h"

#include <gtest/gtest.h>

using namespace lumora::common;
using lumora::support::At;
using namespace lumora::fcs;

TEST(FcsDateText, FcsMonthNumber) {
    // Case does not matter and surrounding blanks are trimmed, but the error text quotes the input
    // unchanged, leading blank included.
    EXPECT_EQ(FcsMonthNumber(u"JAN"), 1);
    EXPECT_EQ(FcsMonthNumber(u" dec "), 12);
    EXPECT_EQ(FcsMonthNumber(u"Sep"), 9);
    try {
        FcsMonthNumber(u" Mrz");
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid month in $DATE:  Mrz"));
    }
    EXPECT_THROW(FcsMonthNumber(u"JANUARY"), lumora::Error);
}

TEST(FcsDateText, ParseFcsTime) {
    // The fraction counts hundredths: ".5" is 50 hundredths = 500 ms, ".05" is 50 ms, and ".123"
    // keeps only 12, so 120 ms.
    struct Case {
        const char16_t* text;
        bool ok;
        int h, m, s, ms;
    } cases[] = {
        {u"14:07:09", true, 14, 7, 9, 0},
        {u"14:07:09.5", true, 14, 7, 9, 500},
        {u"14:07:09.05", true, 14, 7, 9, 50},
        {u"14:07:09.123", true, 14, 7, 9, 120},
        {u"14:07:09.", true, 14, 7, 9, 0},
        {u"00:00:59.99", true, 0, 0, 59, 990},
        {u"25:00:00", false, 0, 0, 0, 0},
        {u"14:07", false, 0, 0, 0, 0},
        {u"14:60:00", false, 0, 0, 0, 0},
        {u"14:07:60", false, 0, 0, 0, 0},
        {u"-1:07:09", false, 0, 0, 0, 0},
        {u"aa:07:09", false, 0, 0, 0, 0},
        {u"14:07:09.x", false, 0, 0, 0, 0},
        {u"1:2:3:4", false, 0, 0, 0, 0},
        {u"14:07:60.5", false, 0, 0, 0, 0},
        // Blanks may lead a field; inside or after its digits they make it no integer.
        {u" 14: 07: 09", true, 14, 7, 9, 0},
        {u"14:07:09. 5", true, 14, 7, 9, 50},
        {u"14 :07:09", false, 0, 0, 0, 0},
        {u"14:0 7:09", false, 0, 0, 0, 0},
        {u"14:07:09 ", false, 0, 0, 0, 0},
        {u"14:07:09 .5", false, 0, 0, 0, 0},
        {u"14:07:09.5 ", false, 0, 0, 0, 0},
        {u"14:07:09.1 2", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Preset to 9 so a success has to overwrite each field.
        uint16_t h = 9, m = 9, s = 9, ms = 9;
        EXPECT_EQ(ParseFcsTime(c.text, h, m, s, ms), c.ok)
            << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_EQ(std::tie(h, m, s, ms),
                      std::make_tuple(uint16_t(c.h), uint16_t(c.m), uint16_t(c.s), uint16_t(c.ms)))
                << QString::fromUtf16(c.text).toStdString();
        }
    }
    uint16_t h, m, s, ms;
    // The call fails, yet the hour already holds −1 cut to 16 bits.
    ParseFcsTime(u"-1:00:00", h, m, s, ms);
    EXPECT_EQ(h, 65535); // kept as the low 16 bits
}

TEST(FcsDateText, ParseFcsDateTime) {
    EXPECT_EQ(ParseFcsDateTime(u"05-mar-2024", u"14:07:09.5"), At(2024, 3, 5, 14, 7, 9, 500));
    EXPECT_EQ(ParseFcsDateTime(u" 05-MAR-2024 ", u" 14:07:09 "), At(2024, 3, 5, 14, 7, 9));
    // A time that does not parse leaves the date alone, at midnight.
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-2024", u"25:00:00"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-2024", u"14:07"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-2024", u"14:07:09.123"), At(2024, 3, 5, 14, 7, 9, 120));
    // A year of 0 or one that is not a number gives 0 rather than an error.
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-0", u"14:07:09"), 0);
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-xx", u"14:07:09"), 0);
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar", u""), 0);
    // The month field "03" is no month name, so this throws instead of returning 0.
    EXPECT_THROW(ParseFcsDateTime(u"2024-03-05", u""), lumora::Error); // month "03"
    EXPECT_EQ(ParseFcsDateTime(u"05/Mar/2024", u""), 0);
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-99", u""), EncodeDate(99, 3, 5)); // used as it stands
    try {
        ParseFcsDateTime(u"05-Mrz-2024", u"");
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid month in $DATE: Mrz"));
    }
    EXPECT_THROW(ParseFcsDateTime(u"31-Apr-2024", u""), lumora::Error);
    // "x" reads as day 0, which is no date.
    EXPECT_THROW(ParseFcsDateTime(u"x-Apr-2024", u""), lumora::Error); // day 0
    // A blank inside or after a field: the time reads as midnight, the year as none, the day
    // as 0 (no such date).
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-2024", u"14:07 :09"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar-20 24", u""), 0);
    // A blank after the day's digits makes it day 0, hence the throw, while a blank before the
    // year's digits is allowed.
    EXPECT_THROW(ParseFcsDateTime(u"05 -Mar-2024", u""), lumora::Error);
    EXPECT_EQ(ParseFcsDateTime(u"05-Mar- 2024", u""), EncodeDate(2024, 3, 5));
}
