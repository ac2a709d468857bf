/*
 * Checks the date-time helpers. Dates encode to whole days counted from 1899-12-30, and times
 * encode to fractions of a day. The two compose into one double, and decoding splits such a value
 * back into date and time parts, negative values included. Invalid dates, times and out-of-range
 * values throw lumora::Error. Conversions to and from QDateTime use local time, and the last test
 * formats one date-time under two locales, each held in place by a LocaleGuard.
 */
#include "common/date_time.h"
#include "common/error.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"
#include <gtest/gtest.h>

using namespace lumora::common;

// Worked check: 1900-01-01 is 2 because 1899-12-30 and 1899-12-31 come before it, and 6:00 is a
// quarter of a day, 0.25.
TEST(DateTime, EncodesDaysSince18991230) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    // Year 1 and year 9999 are the ends of the accepted range; the next test shows that years 0
    // and 10000 throw.
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTime, RejectsDatesAndTimesThatDoNotExist) {
    const int badDates[][3] = {{2024, 4, 31}, {2023, 2, 29}, {2024, 0, 1}, {2024, 13, 1},
                               {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& d : badDates) {
        // A try/catch is used instead of EXPECT_THROW so that the message text can be compared
        // too; ADD_FAILURE prints any date that was accepted.
        try {
            EncodeDate(d[0], d[1], d[2]);
            ADD_FAILURE() << d[0] << "-" << d[1] << "-" << d[2];
        } catch (const lumora::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid argument to date encode"));
        }
    }
    // 2024 is a leap year, so its February 29 is accepted, unlike 2023's.
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    const int badTimes[][4] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : badTimes)
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), lumora::Error);
}

TEST(DateTime, DecodesIncludingNegativeValues) {
    // For negative values the whole part picks the day and the fraction's size picks the time. So
    // -1.25 is day -1, 1899-12-29, at a quarter day, 6:00, and -0.75 is day 0 at 18:00.
    struct Case {
        double value;
        DateParts date;
        TimeParts time;
    } cases[] = {
        {45356.5884375, {2024, 3, 5}, {14, 7, 21, 0}},
        {-1.25, {1899, 12, 29}, {6, 0, 0, 0}},
        {-0.75, {1899, 12, 30}, {18, 0, 0, 0}},
        {2.0 - 1e-10, {1900, 1, 1}, {0, 0, 0, 0}}, // rounds to the next midnight
    };
    for (const auto& c : cases) {
        const DateParts d = DecodeDate(c.value);
        const TimeParts t = DecodeTime(c.value);
        EXPECT_EQ(std::tie(d.year, d.month, d.day), std::tie(c.date.year, c.date.month, c.date.day))
            << c.value;
        EXPECT_EQ(std::tie(t.hour, t.minute, t.second, t.milliSecond),
                  std::tie(c.time.hour, c.time.minute, c.time.second, c.time.milliSecond))
            << c.value;
    }
    // Composing is the inverse of that split: day -1 with 0.25 of time gives -1.25, not -0.75, so
    // the time goes away from zero for days before it.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_THROW(DecodeDate(std::nan("")), lumora::Error);
    // 3e6 lies past 2958465, the value of 9999-12-31, so it cannot decode.
    EXPECT_THROW(DecodeDate(3e6), lumora::Error);
}

TEST(DateTime, ConvertsToAndFromQtLocalTime) {
    const QDateTime qt(QDate(2024, 3, 5), QTime(14, 7, 9, 500), Qt::LocalTime);
    const TDateTime value = DateTimeFromQt(qt);
    EXPECT_DOUBLE_EQ(value, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 500));
    // The round trip is exact down to the millisecond.
    EXPECT_EQ(QtFromDateTime(value), qt);
    EXPECT_EQ(QtFromDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime));
    // An invalid QDateTime maps to 0.
    EXPECT_EQ(DateTimeFromQt(QDateTime()), 0);
    const TDateTime now = NowDateTime();
    // Only a lower bound is checked, since the clock's reading is not fixed.
    EXPECT_GT(now, EncodeDate(2024, 1, 1));
}

TEST(DateTime, DefaultTextHasTheShortDateAndTheLongTimeWithoutZone) {
    // No time spec is given, so this is local time; the 999 ms do not show in the text and are not
    // rounded up to the next second.
    const QDateTime at(QDate(2024, 12, 5), QTime(14, 7, 9, 999));
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/5/24 2:07:09\u202fPM"},
        {QLocale(QLocale::German, QLocale::Germany), "05.12.24 14:07:09"},
    };
    for (const auto& c : cases) {
        // The guard keeps this case's locale in force for one pass of the loop only.
        lumora::support::LocaleGuard locale(c.locale);
        const QString text = lumora::common::DateTimeText(at);
        // Some locale data put a narrow no-break space before AM/PM, others a blank.
        EXPECT_TRUE(text == QString::fromUtf8(c.text) ||
                    text == QString::fromUtf8(c.text).replace(QChar(0x202F), u' '))
            << text.toStdString();
    }
}
