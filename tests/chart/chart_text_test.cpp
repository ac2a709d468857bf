/*
 * Tests how chart labels turn numbers into text and draw them, along with the colour and geometry
 * helpers. FormatNumber and ToDecimalDigits are checked against a table of values. Text sizes come
 * from FixedMeasurer, where a test installs it, so each width can be worked out from the character
 * count. The drawing tests start from a white picture, and Ink gives the bounding box of every
 * non-white pixel. Through Ink, a test checks whether anything was drawn and roughly where. The
 * last tests cover TKwColorTable's ramp, range, gamma and INI round trip.
 */
#include "chart/chart_color_table.h"
#include "chart/chart_drawing.h"
#include "chart/chart_text.h"
#include "chart_test_support.h"
#include "common/error.h"
#include "common/ini_file.h"
#include "gtest_qt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::chart;
using lumora::chart::testing::FixedMeasurer;
using lumora::chart::testing::Pixel;
using lumora::common::Canvas;
using lumora::common::CreateBitmap;

namespace {

// CreateBitmap's initial contents are not relied on; the white fill makes every non-white pixel
// something the test drew.
QImage White(int w, int h) {
    QImage image = CreateBitmap(w, h);
    image.fill(Qt::white);
    return image;
}

// Uniting with a default QRect gives the other rectangle, so the box grows from the first inked
// pixel. The result stays an empty QRect when nothing was drawn.
QRect Ink(const QImage& image) {
    QRect box;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != 0xFFFFFFFFu)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

// text is the expected output of FormatNumber. exponent is compared only for cases in exponent
// form.
struct NumberCase {
    double value;
    int precision;
    bool exponentForm;
    const char* text;
    int exponent;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, WritesTheLabelTextOfTheValue) {
    const NumberCase& c = GetParam();
    const NumberText n = FormatNumber(c.value, c.precision);
    EXPECT_EQ(n.exponentForm, c.exponentForm) << c.value;
    EXPECT_EQ(n.text, QString::fromLatin1(c.text)) << c.value;
    if (c.exponentForm) {
        EXPECT_EQ(n.exponent, c.exponent) << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{1234.5, 3, false, "1230", 0}, NumberCase{999, 3, false, "999", 0},
                      NumberCase{9999.6, 3, true, "", 4}, NumberCase{0.001, 3, false, "0.001", 0},
                      NumberCase{0.0009, 3, true, "9*", -4},
                      NumberCase{0.00025, 2, true, "2.5*", -4},
                      NumberCase{0.0002, 2, true, "2*", -4}, NumberCase{1.05e5, 3, true, "", 5},
                      NumberCase{12345, 3, true, "1.23*", 4},
                      NumberCase{-12345, 3, true, "-1.23*", 4},
                      NumberCase{-10000, 3, true, "-1*", 4}, NumberCase{10000, 3, true, "", 4},
                      NumberCase{0.0001, 3, true, "", -4}, NumberCase{105000, 3, true, "", 5},
                      NumberCase{1.5, 3, false, "1.50", 0}, NumberCase{12.5, 3, false, "12.5", 0},
                      NumberCase{100, 3, false, "100", 0}, NumberCase{0.05, 3, false, "0.05", 0},
                      NumberCase{0.00123, 3, false, "0.00123", 0}, NumberCase{0, 3, false, "0", 0},
                      NumberCase{-2.5, 2, false, "-2.5", 0}, NumberCase{-0.4, 3, false, "-0.4", 0},
                      NumberCase{0.1, 2, false, "0.1", 0}, NumberCase{450, 2, false, "450", 0},
                      NumberCase{0.125, 2, false, "0.13", 0}));

// 9.96 at two digits rounds to 10.0, which carries into one digit "1" with exponent 1. Zero
// reports exponent -1.
TEST(DecimalDigits, HalvesRoundAwayFromZeroAndCarry) {
    EXPECT_EQ(ToDecimalDigits(0.125, 2).digits, QStringLiteral("13"));
    const DecimalDigits carry = ToDecimalDigits(9.96, 2);
    EXPECT_EQ(carry.digits, QStringLiteral("1"));
    EXPECT_EQ(carry.exponent, 1);
    EXPECT_EQ(ToDecimalDigits(0, 3).exponent, -1);
    EXPECT_TRUE(ToDecimalDigits(-3, 3).negative);
}

// A precision of 0 means no label: nothing is drawn and the extent is zero in both directions.
TEST(NumberOut, PrecisionZeroDrawsNothingAndMeasuresNothing) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    QImage image = White(60, 30);
    Canvas canvas(&image);
    ASSERT_TRUE(canvas.BeginScene());
    NumberOut(canvas, 123, 0, 5, 5);
    canvas.EndScene();
    EXPECT_EQ(Ink(image), QRect());
    EXPECT_EQ(NumberExtent(canvas, 123, 0), QSizeF(0, 0));
}

TEST(NumberExtent, FixedTextOrMantissaPlusPowerOfTen) {
    FixedMeasurer measurer; // 7 x 15 at 12 px, 5.25 x 11.25 at 9 px
    ScopedTextMeasurer scope(measurer);
    QImage image = White(10, 10);
    Canvas canvas(&image);
    // Four characters at 7 pixels each give 28.
    EXPECT_EQ(NumberExtent(canvas, 1.5, 3), QSizeF(28, 15)); // "1.50"
    // "1.23*" (35) + "10" (14) + "4" at 9 px (5.25 -> 5); the height is the power's.
    EXPECT_EQ(NumberExtent(canvas, 12345, 3), QSizeF(35 + 14 + 5, 15));
    // "9*" (14) + "10" (14) + "-4" at 9 px (10.5 -> 11).
    EXPECT_EQ(NumberExtent(canvas, 0.0009, 3), QSizeF(14 + 14 + 11, 15));
}

// No measurer is installed here, so real fonts are used. The test only asks that some ink reaches
// above the base line.
TEST(NumberOut, ExponentIsRaisedAndSmaller) {
    QImage image = White(120, 60);
    Canvas canvas(&image);
    canvas.Fill().Color = 0xFF000000;
    ASSERT_TRUE(canvas.BeginScene());
    NumberOut(canvas, 1e7, 3, 10, 25);
    canvas.EndScene();
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    // The base "10" sits in its text line from y = 25; the superscript reaches above it.
    EXPECT_LT(ink.top(), 25 + 3);
    // NumberOut shrinks the font for the power and must restore the 12-pixel font afterwards.
    EXPECT_EQ(canvas.Font().pixelSize(), 12) << "the font size is put back";
}

// A font set in points keeps its point size. Qt reports a pixel size of -1 for such a font, so -1
// shows the font was not rewritten in pixels.
TEST(PowerOut, APointSizedFontKeepsItsUnit) {
    QImage image = White(120, 60);
    Canvas canvas(&image);
    QFont font = canvas.Font();
    font.setPointSize(10);
    canvas.Font() = font;
    canvas.Fill().Color = 0xFF000000;
    ASSERT_TRUE(canvas.BeginScene());
    PowerOut(canvas, 10, 25, 10, 4);
    canvas.EndScene();
    EXPECT_EQ(canvas.Font().pointSize(), 10);
    EXPECT_EQ(canvas.Font().pixelSize(), -1) << "not turned into a pixel size";
    EXPECT_FALSE(Ink(image).isEmpty());
}

// The previous label ends at x = 100. At 108 the gap is exactly 8, so the label is skipped and the
// old rectangle comes back. At 108.5 the gap is 8.5, so "5.0" is drawn, 3 x 7 = 21 pixels wide.
TEST(NumberLabels, HorizontalLabelNeedsMoreThanEightPixelsGap) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    QImage image = White(300, 40);
    Canvas canvas(&image);
    const QRectF last(80, 0, 20, 15); // right edge 100
    ASSERT_TRUE(canvas.BeginScene());
    const QRectF skipped = HorzNumberLabel(canvas, 108, 5, kAnchorNear, kAnchorNear, 5, 2, last);
    EXPECT_EQ(skipped, last);
    EXPECT_EQ(Ink(image), QRect());
    const QRectF drawn = HorzNumberLabel(canvas, 108.5f, 5, kAnchorNear, kAnchorNear, 5, 2, last);
    canvas.EndScene();
    EXPECT_EQ(drawn, QRectF(108.5, 5, 21, 15)); // "5.0"
    // With an empty previous rectangle the first label needs X' above 8.
    ASSERT_TRUE(canvas.BeginScene());
    EXPECT_EQ(HorzNumberLabel(canvas, 8, 5, kAnchorNear, kAnchorNear, 5, 2, QRectF()), QRectF());
    canvas.EndScene();
}

TEST(NumberLabels, VerticalZeroDrawsOverReservedOthersDoNot) {
    FixedMeasurer measurer;
    ScopedTextMeasurer scope(measurer);
    QImage image = White(100, 100);
    Canvas canvas(&image);
    canvas.Fill().Color = 0xFF000000;
    const QRectF reserved(20, 40, 30, 15);
    // An empty rectangle at the bottom edge, so no previous label blocks this one.
    const QRectF none(0, 100, 0, 0);
    ASSERT_TRUE(canvas.BeginScene());
    const QRectF r =
        VertNumberLabel(canvas, 50, 50, kAnchorFar, kAnchorCentre, 0.5, 3, none, reserved);
    canvas.EndScene();
    // Anchored far at x = 50 and centred at y = 50, the 21 x 15 label spans x 29 .. 50 and y 42.5
    // .. 57.5. That overlaps the reserved rectangle.
    EXPECT_EQ(r, QRectF(29, 42.5, 21, 15)) << "skipped for Reserved, still the new LastRect";
    EXPECT_EQ(Ink(image), QRect());
    ASSERT_TRUE(canvas.BeginScene());
    VertNumberLabel(canvas, 50, 50, kAnchorFar, kAnchorCentre, 0, 3, none, reserved);
    canvas.EndScene();
    EXPECT_FALSE(Ink(image).isEmpty());
    // A label that is not wholly above the previous one is skipped.
    ASSERT_TRUE(canvas.BeginScene());
    // A label centred at y = 45 spans y 37.5 .. 52.5, which reaches below the previous top at 50.
    const QRectF prev(22, 50, 28, 15);
    EXPECT_EQ(VertNumberLabel(canvas, 50, 45, kAnchorFar, kAnchorCentre, 2, 3, prev, QRectF()),
              prev);
    canvas.EndScene();
}

// The switch to white text lies between grey 0x80 and 0x7F, and alpha plays no part.
// KeepRectInside shifts a rectangle that fits: (-10, 45) moves right by 10 and up by 5, to (0,
// 40).
TEST(ChartTools, ContrastTextColorAndRectInside) {
    EXPECT_EQ(ContrastTextColor(0xFF808080), 0xFF000000u);
    EXPECT_EQ(ContrastTextColor(0xFF7F7F7F), 0xFFFFFFFFu);
    EXPECT_EQ(ContrastTextColor(0x00FFFFFF), 0xFF000000u) << "alpha ignored";
    EXPECT_EQ(ContrastTextColor(0xFF000000), 0xFFFFFFFFu);

    const QRectF bounds(0, 0, 100, 50);
    QRectF r(-10, 45, 20, 10);
    KeepRectInside(bounds, r);
    EXPECT_EQ(r, QRectF(0, 40, 20, 10));
    r = QRectF(90, -5, 20, 10);
    KeepRectInside(bounds, r);
    EXPECT_EQ(r, QRectF(80, 0, 20, 10));
    r = QRectF(20, 10, 150, 10); // wider: starts at the left, keeps its right edge
    KeepRectInside(bounds, r);
    EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(r.right(), 170);
}

// The angle of (0, -2) comes out as 1.5 pi, not -pi/2, so angles fall in 0 .. 2 pi. HSVToColor
// returns zero alpha. A grey has no hue and reports -1.
TEST(ChartTools, PolarPowerAndHsv) {
    double r, theta;
    CartesianToPolar(0, -2, r, theta);
    EXPECT_DOUBLE_EQ(r, 2);
    EXPECT_NEAR(theta, 1.5 * M_PI, 1e-12);
    double x, y;
    PolarToCartesian(2, M_PI / 2, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    EXPECT_NEAR(Power10(3), 1000, 1e-9);
    double h, s, v;
    ColorToHSV(0xFF00FF00, h, s, v);
    EXPECT_DOUBLE_EQ(h, 120);
    EXPECT_EQ(HSVToColor(h, s, v), 0x0000FF00u) << "alpha 0";
    ColorToHSV(0xFF404040, h, s, v);
    EXPECT_EQ(h, -1);
    // A negative hue (between a grey and a coloured end of a ramp) takes the last sector.
    EXPECT_EQ(HSVToColor(-1, 1, 1), 0x00FF0004u);
}

// The test opens no scene of its own, and the count is 0 afterwards, so TextOutRotated opens and
// closes one itself. The ink stays within a pixel of the pivot (30, 100), to its right and above
// it.
TEST(TextOutRotated, TurnsCounterClockwiseAroundItsTopLeft) {
    QImage image = White(80, 120);
    Canvas canvas(&image);
    canvas.Fill().Color = 0xFF000000;
    TextOutRotated(canvas, 30, 100, QStringLiteral("Wavelength"), 90);
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width()) << "reads upward";
    EXPECT_GE(ink.left(), 29);
    EXPECT_LE(ink.bottom(), 101);
    EXPECT_EQ(canvas.SceneCount(), 0);
}

// The default ramp has 256 entries from blue to red. Values outside the range are clamped to its
// ends, and a zero-width range (5 .. 5) maps every value to the first colour. A gamma of 0 or
// below is stored as 1.
TEST(ChartGammaScale, RampEndsRangeAndGamma) {
    TKwColorTable scale;
    EXPECT_EQ(scale.Colors()[0], 0xFF0000FFu);
    EXPECT_EQ(scale.Colors()[255], 0xFFFF0000u);
    EXPECT_EQ(scale.GetColor(-10), 0xFF0000FFu);
    EXPECT_EQ(scale.GetColor(1000), 0xFFFF0000u);
    // Blue 240 to red 0 without wrapping: the middle is green-ish.
    const TAlphaColor middle = scale.Colors()[128];
    EXPECT_GT((middle >> 8) & 0xFF, (middle >> 16) & 0xFF);
    scale.SetMinMax(5, 5);
    EXPECT_EQ(scale.GetColor(123), scale.Colors()[0]);
    scale.SetGamma(0);
    EXPECT_EQ(scale.Gamma(), 1);
    scale.SetGamma(-2);
    EXPECT_EQ(scale.Gamma(), 1);
    // A gamma of 2 bends the ramp, so its middle entry differs from the linear one.
    scale.SetGamma(2);
    TKwColorTable linear;
    EXPECT_NE(scale.Colors()[128], linear.Colors()[128]);
}

// Draw makes the range the rectangle's pixel columns, 20 .. 119, so each column x is painted with
// the colour of value x. Nothing is painted outside the rectangle.
TEST(ChartGammaScale, DrawPaintsOneColumnPerPixelAndTakesTheRange) {
    QImage image = White(140, 20);
    Canvas canvas(&image);
    TKwColorTable scale;
    scale.Draw(QRectF(20, 2, 100, 10), canvas);
    EXPECT_EQ(scale.MinValue, 20);
    EXPECT_EQ(scale.MaxValue, 119);
    EXPECT_EQ(Pixel(image, 20, 5), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 119, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 19, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(image, 120, 5), 0xFFFFFFFFu);
}

TEST(ChartGammaScale, SettingsRoundTrip) {
    QTemporaryDir dir;
    lumora::common::IniFile ini(dir.filePath("scale.ini"));
    TKwColorTable scale;
    // A maximum colour with alpha 0x80 checks that alpha survives the INI round trip.
    scale.SetMinMaxColors(0xFF00FF00, 0x80FFFFFF);
    scale.SetGamma(2.5f);
    scale.WriteToINI(ini, "Ramp");
    TKwColorTable read;
    read.ReadFromINI(ini, "Ramp");
    EXPECT_EQ(read.MinColor(), 0xFF00FF00u);
    EXPECT_EQ(read.MaxColor(), 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(read.Gamma(), 2.5f);
    EXPECT_EQ(read.Colors(), scale.Colors());
}
