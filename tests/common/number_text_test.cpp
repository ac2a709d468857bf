/*
 * Checks the number-text helpers. These are locale-aware parsing and formatting (TryStrToFloat,
 * StrToFloat, FloatToStr), their invariant counterparts that use '.', integer parsing in decimal
 * and hex, TryParseNumber, which accepts either separator, and StrToFloatStrict. LocaleScope sets
 * the default locale by name for one scope through LocaleGuard, so each table case can run under
 * its own locale. Try* functions report failure by returning false, and the throwing forms raise
 * lumora::Error whose message quotes the rejected text.
 */
#include "common/error.h"
#include "common/number_text.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Sets the default locale, named like "de_DE", for one scope.
struct LocaleScope : lumora::support::LocaleGuard {
    explicit LocaleScope(const char* name) : LocaleGuard(QLocale(QString::fromLatin1(name))) {}
};

} // namespace

// Surrounding whitespace and exponents are accepted, while group separators, trailing letters and
// empty text are not; under de_DE the comma is the only decimal separator and a point fails.
TEST(NumberText, ParsesWithTheUserLocale) {
    struct Case {
        const char* locale;
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {"en_US", u"1.5", true, 1.5},        {"en_US", u"  -2.25\t", true, -2.25},
        {"en_US", u"1e3", true, 1000},       {"en_US", u"1,5", false, 0},
        {"en_US", u"1,000.5", false, 0},     {"en_US", u"", false, 0},
        {"en_US", u"abc", false, 0},         {"en_US", u"1.5x", false, 0},
        {"de_DE", u"1,5", true, 1.5},        {"de_DE", u" 488,25 ", true, 488.25},
        {"de_DE", u"1.5", false, 0},         {"de_DE", u"1.000,5", false, 0},
        {"de_DE", u"-3,5E-2", true, -0.035},
    };
    for (const auto& c : cases) {
        // Each case runs under its own locale, which ends with the loop iteration.
        LocaleScope scope(c.locale);
        // -99 is a marker that shows whether a failed parse wrote to the output.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.ok)
            << c.locale << " " << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(value, -99); // untouched on failure
        }
    }
}

TEST(NumberText, StrToFloatRaisesWithTheText) {
    try {
        // The message quotes the rejected text inside single quotes.
        StrToFloat(u"12a");
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12a' is not a valid floating point value"));
    }
    // StrToFloat follows the user's locale too, so 0,125 parses under de_DE.
    LocaleScope scope("de_DE");
    EXPECT_EQ(StrToFloat(u"0,125"), 0.125);
}

TEST(NumberText, FloatToStrGeneralFormat) {
    // At most 15 significant digits, plain notation from 1E-4 up to just below 1E15 and E notation
    // outside that range, with no '+' in the exponent and no trailing zeros; 0.1 + 0.2 rounds to
    // 0.3 at 15 digits.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {123456.789, "123456.789"},
        {1e14, "100000000000000"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {0.1 + 0.2, "0.3"},
        {1e-300, "1E-300"},
        {std::nan(""), "NAN"},
        {HUGE_VAL, "INF"},
        {-HUGE_VAL, "-INF"},
    };
    for (auto [value, expected] : cases) {
        // In the locale the test starts with, FloatToStr must give the same text as the invariant
        // form for every case.
        EXPECT_EQ(FloatToStr(value), QString::fromLatin1(expected)) << expected;
        EXPECT_EQ(FloatToStrInvariant(value), QString::fromLatin1(expected)) << expected;
    }
}

TEST(NumberText, FloatToStrUsesTheLocaleSeparatorButInvariantDoesNot) {
    LocaleScope scope("de_DE");
    // Under de_DE only the decimal separator changes.
    EXPECT_EQ(FloatToStr(-1.5), QStringLiteral("-1,5"));
    EXPECT_EQ(FloatToStr(1.5e-7), QStringLiteral("1,5E-7"));
    EXPECT_EQ(FloatToStr(1234567.25), QStringLiteral("1234567,25")); // no group separators
    EXPECT_EQ(FloatToStrInvariant(-1.5), QStringLiteral("-1.5"));
    // A value formatted in the locale parses back under that locale to the same double.
    EXPECT_EQ(StrToFloat(FloatToStr(0.1)), 0.1);
}

TEST(NumberText, InvariantParsingIgnoresTheLocale) {
    LocaleScope scope("de_DE");
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5}, {u" +2.5e2 ", true, 250}, {u"-0.125", true, -0.125},
        {u"1,5", false, 0},  {u"", false, 0},          {u"+-1", false, 0},
        {u"1.5.", false, 0}, {u"١", false, 0},         {u"1e999", false, 0},
        {u".5", true, 0.5},
    };
    for (const auto& c : cases) {
        double value = -99;
        EXPECT_EQ(TryStrToFloatInvariant(c.text, value), c.ok)
            << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The throwing form raises on text that does not parse.
    EXPECT_THROW(StrToFloatInvariant(u"x"), lumora::Error);
    // 0.1 + 0.2 prints as 0.3, which parses to the double 0.3 and not back to 0.1 + 0.2, so the
    // 15-digit text does not round-trip every value.
    EXPECT_EQ(StrToFloatInvariant(FloatToStrInvariant(0.1 + 0.2)), 0.3);
}

TEST(NumberText, Integers) {
    struct Case {
        const char16_t* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {u"42", true, 42},
        {u" -17 ", true, -17},
        {u"+5", true, 5},
        {u"2147483647", true, 2147483647},
        {u"-2147483648", true, INT32_MIN},
        {u"2147483648", false, 0},
        {u"1.0", false, 0},
        {u"", false, 0},
        {u"-", false, 0},
        {u"1 2", false, 0},
        {u"$1F", true, 31},
        {u"0x10", true, 16},
        {u"$FFFFFFFF", true, -1},
        {u"$100000000", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = -99;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        // StrToIntDef returns the default -7 exactly in the cases that TryStrToInt refuses.
        EXPECT_EQ(StrToIntDef(c.text, -7), c.ok ? c.value : -7);
    }
    try {
        StrToInt(u"4x");
        FAIL();
    } catch (const lumora::Error& e) {
        // The integer message quotes the text just as the floating-point message does.
        EXPECT_EQ(e.message(), QStringLiteral("'4x' is not a valid integer value"));
    }
}

TEST(NumberText, Integers64) {
    struct Case {
        const char16_t* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {u"4294967296", true, int64_t(1) << 32},
        {u" -17 ", true, -17},
        {u"9223372036854775807", true, INT64_MAX},
        {u"-9223372036854775808", true, INT64_MIN},
        {u"9223372036854775808", false, 0},
        {u"-9223372036854775809", false, 0},
        {u"$FFFFFFFF", true, 4294967295LL},
        {u"0x7FFFFFFFFFFFFFFF", true, INT64_MAX},
        {u"$8000000000000000", false, 0},
        {u"", false, 0},
        {u"+", false, 0},
        {u"12a", false, 0},
    };
    for (const auto& c : cases) {
        int64_t value = -99;
        EXPECT_EQ(TryStrToInt64(c.text, value), c.ok) << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    // E notation is never an integer, even when its value is whole.
    EXPECT_THROW(StrToInt64(u"1e3"), lumora::Error);
}

TEST(NumberText, TryParseNumberAcceptsBothSeparators) {
    // Under both an English and a German default, '.' and ',' are each read as the decimal point.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        const lumora::support::LocaleGuard scope(locale);
        double v = 0;
        EXPECT_TRUE(TryParseNumber(u"488.5", v));
        EXPECT_EQ(v, 488.5);
        EXPECT_TRUE(TryParseNumber(u"488,5", v));
        EXPECT_EQ(v, 488.5);
        EXPECT_TRUE(TryParseNumber(u"-1e-3", v));
        EXPECT_EQ(v, -0.001);
        EXPECT_FALSE(TryParseNumber(u"abc", v));
        EXPECT_FALSE(TryParseNumber(u"", v));
    }
}

TEST(NumberText, StrictFormAcceptsOnlyTheInvariantForm) {
    {
        // The user's decimal comma changes nothing.
        const lumora::support::LocaleGuard german{QLocale(QLocale::German)};
        // Empty text gives 0 rather than an error, yet blank text fails.
        EXPECT_EQ(StrToFloatStrict(""), 0.0);
        EXPECT_EQ(StrToFloatStrict(" 1.5e3"), 1500.0);
        EXPECT_EQ(StrToFloatStrict("-2"), -2.0);
        EXPECT_EQ(StrToFloatStrict("+2.25E-2"), 0.0225);
        // A trailing point with no digits after it is accepted.
        EXPECT_EQ(StrToFloatStrict("7."), 7.0);
        // Only leading blanks are allowed; trailing blanks, a comma, a bare sign or exponent and
        // an overflowing value all raise the same fixed message.
        for (const char* bad : {"1.5 ", "1,5", "   ", "abc", "1e", "-", "1.5x", "e5", "1e400"}) {
            try {
                StrToFloatStrict(QString::fromLatin1(bad));
                ADD_FAILURE() << "accepted '" << bad << "'";
            } catch (const lumora::Error& e) {
                EXPECT_EQ(e.message(), "Error Converting Floting point string");
            }
        }
    }
}
