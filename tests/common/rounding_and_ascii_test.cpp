/*
 * Checks rounding to integers and to decimal places, with ties going to the even neighbour. Also
 * checks the errors for values that have no Int32 result, and the ASCII-only case folding,
 * comparison and trimming of Qt strings.
 */
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/rounding.h"
#include "gtest_qt.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

using namespace lumora::common;

TEST(Round, HalvesGoToEven) {
    // 437.5 and 462.5 lie exactly halfway, so they go to the even neighbours 438 and 462; 2.4999
    // lies below the half and goes down.
    const std::pair<double, int> cases[] = {{437.5, 438}, {462.5, 462}, {0.5, 0},    {1.5, 2},
                                            {-0.5, 0},    {-1.5, -2},   {2.4999, 2}, {-2.6, -3}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(Round(value), expected) << value;
}

TEST(Round, RejectsValuesWithoutAnInteger) {
    // 2^31 is one past the Int32 maximum and -2^31 - 1 is one below the minimum, while -2^31
    // itself fits.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 2147483648.0, -2147483649.0})
        EXPECT_THROW(Round(bad), lumora::Error) << bad;
    EXPECT_EQ(Round(-2147483648.0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Trunc(-2.9), -2);
}

TEST(Round, ToDecimalPlacesWithHalvesToEven) {
    // The digit is the power of ten to round at: -1 keeps one decimal and 2 rounds to hundreds.
    // There 250 and 350 are ties and go to 200 and 400.
    const std::tuple<double, int, double> cases[] = {
        {0.123456, -4, 0.1235}, {0.25, -1, 0.2}, {0.75, -1, 0.8}, {-0.25, -1, -0.2},
        {5.2349, -2, 5.23},     {250, 2, 200},   {350, 2, 400},   {2.5, 0, 2}};
    for (auto [value, digit, expected] : cases)
        EXPECT_EQ(RoundTo(value, digit), expected) << value << " at " << digit;
    // NaN, infinity and the most negative Double come back unchanged.
    EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), -4)));
    EXPECT_EQ(RoundTo(HUGE_VAL, -4), HUGE_VAL);
    EXPECT_EQ(RoundTo(-1.7976931348623157e308, -4), -1.7976931348623157e308);
}

TEST(AsciiText, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(AsciiUpperCase(u"alexa fluor® 488 ß é"), QString::fromUtf16(u"ALEXA FLUOR® 488 ß é"));
    EXPECT_EQ(AsciiLowerCase(u"PE-Cy7 É"), QString::fromUtf16(u"pe-cy7 É"));
    EXPECT_TRUE(AsciiSameText(u"fitc", u"FITC"));
    // Only a-z and A-Z fold, so é and É stay different.
    EXPECT_FALSE(AsciiSameText(u"é", u"É"));
    EXPECT_LT(AsciiCompareText(u"apc", u"APC-Cy7"), 0);
    EXPECT_GT(AsciiCompareText(u"b", u"A"), 0);
}

TEST(AsciiText, TrimsEveryControlCharacterAndBlank) {
    EXPECT_EQ(TrimControl(u"\t\r\n x y \x01"), QString("x y"));
    EXPECT_EQ(TrimControl(u" \t "), QString());
    EXPECT_EQ(TrimControlLeft(u"  a "), QString("a "));
    EXPECT_EQ(TrimControlRight(u"  a "), QString("  a"));
    EXPECT_EQ(TrimControl(u"\u00a0a"), QString::fromUtf16(u"\u00a0a")); // no-break space is kept
}
