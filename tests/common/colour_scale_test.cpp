/*
 * Tests the palette tables, RainbowColor and two scale types. TColorScale maps values onto the
 * 1148-entry rainbow table using a min/max range, an inversion flag and an absolute mode.
 * TGammaScale keeps a 256-entry colour cache shaped by a gamma curve between two end colours. Each
 * test builds its own scale, sets a range or shape, and reads back colours, indices, labels or
 * matrices; the gamma tests also round-trip settings through an INI file in a temporary directory.
 * Several expectations rest on round-half-to-even, traced below.
 */
#include "common/colour_scale.h"
#include "common/colour_tools.h"
#include "common/ini_file.h"
#include "gtest_qt.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {
constexpr TAlphaColor kWhite = 0xFFFFFFFF;
constexpr TAlphaColor kDarkBlue = 0xFF000080;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;
} // namespace

// The red-to-blue table is five runs: 128 entries from dark red to red (0..127), then four runs of
// 255 where one channel moves by one per step. Green rises to yellow at 382, red falls to green at
// 637, blue rises to cyan at 892, and green falls to blue at 1147.
TEST(ColourScaleTables, RunsOfTheRainbow) {
    const TColorTable& rb = RedToBlueTable();
    EXPECT_EQ(rb[0], 0xFF800000u);
    EXPECT_EQ(rb[127], 0xFFFF0000u);
    EXPECT_EQ(rb[128], 0xFFFF0100u);
    EXPECT_EQ(rb[382], 0xFFFFFF00u);
    EXPECT_EQ(rb[383], 0xFFFEFF00u);
    EXPECT_EQ(rb[637], 0xFF00FF00u);
    EXPECT_EQ(rb[638], 0xFF00FF01u);
    EXPECT_EQ(rb[892], 0xFF00FFFFu);
    EXPECT_EQ(rb[893], 0xFF00FEFFu);
    EXPECT_EQ(rb[1147], 0xFF0000FFu);
    // At every probed index the blue-to-red table is the red-to-blue one with its red and blue
    // bytes swapped, so its index 0 is dark blue.
    for (int k : {0, 200, 500, 700, 1000, 1147}) {
        const TAlphaColor c = rb[size_t(k)];
        const TAlphaColor swapped =
            0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        EXPECT_EQ(BlueToRedTable()[size_t(k)], swapped) << k;
    }
    // Addresses are compared because ActivePalette must be the very table BlueToRedTable returns.
    EXPECT_EQ(&ActivePalette(), &BlueToRedTable());
    EXPECT_EQ(GreyTable()[0], 0xFFD0D0D0u);
    EXPECT_EQ(GreyTable()[1147], 0xFFF0F0F0u);
}

TEST(RainbowColorTest, EndsRangeAndReverse) {
    struct Case {
        double v, lo, hi;
        bool reverse;
        TAlphaColor expected;
    };
    // A one-value range gives 0xFF800000 whichever way round. Values below the range and NaN land
    // at the low end, values above it at the high end. For 5 in 0..10 the index is 5/10 × 1147 =
    // 573.5, which rounds to the even 574.
    const Case cases[] = {
        {3, 5, 5, false, 0xFF800000},
        {3, 5, 5, true, 0xFF800000},
        {0, 0, 10, false, kDarkBlue},
        {10, 0, 10, false, kRed},
        {0, 0, 10, true, kRed},
        {-4, 0, 10, false, kDarkBlue},
        {99, 0, 10, false, kRed},
        {std::nan(""), 0, 10, false, kDarkBlue},
        {5, 0, 10, false, BlueToRedTable()[574]}, // 573.5 rounds to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(RainbowColor(c.v, c.lo, c.hi, c.reverse), c.expected)
            << c.v << " in " << c.lo << ".." << c.hi;
}

TEST(ColorScaleTest, InvertedRangeAbsoluteValuesAndWhiteZero) {
    TColorScale scale;
    int changes = 0;
    // Counts notifications so the test can check that one SetMinMax call fires OnRangeChanged
    // exactly once.
    scale.OnRangeChanged = [&] { ++changes; };
    // Limits given high-to-low are stored low-to-high with Inverted set. Zero then takes the top
    // colour (red), and index 5000, past the end, clamps to the bottom colour.
    scale.SetMinMax(10, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scale.MinValue, 0);
    EXPECT_EQ(scale.MaxValue, 10);
    EXPECT_TRUE(scale.Inverted);
    EXPECT_EQ(scale.GetColor(0.0), kRed);
    EXPECT_EQ(scale.GetColorByIndex(0), kRed);
    EXPECT_EQ(scale.GetColorByIndex(5000), kDarkBlue);

    // With the range 1..10, zero lies outside it and is drawn white; with 0..10 it is the low end
    // and takes dark blue.
    scale.SetMinMax(1, 10);
    EXPECT_FALSE(scale.Inverted);
    EXPECT_EQ(scale.GetColor(0.0), kWhite);
    scale.SetMinMax(0, 10);
    EXPECT_EQ(scale.GetColor(0.0), kDarkBlue);

    // The absolute scale colours -7 like 7, while the plain scale over the same range does not.
    TColorScale absolute(true);
    absolute.SetMinMax(0, 10);
    EXPECT_EQ(absolute.GetColor(-7.0), absolute.GetColor(7.0));
    EXPECT_NE(scale.GetColor(-7.0), scale.GetColor(7.0));
}

TEST(ColorScaleTest, ColorIndicesIgnoreInversion) {
    TColorScale scale;
    scale.SetMinMax(10, 0);
    // Indices clamp to 0..1147 and ignore Inverted: 5 in 0..10 gives 573.5, rounded to 574. A
    // one-value range maps everything to 0.
    EXPECT_EQ(scale.ColorIndices({-1, 0, 5, 10, 20}), (IntVector{0, 0, 574, 1147, 1147}));
    scale.SetMinMax(3, 3);
    EXPECT_EQ(scale.ColorIndices({1, 3, 5}), (IntVector{0, 0, 0}));
}

TEST(ColorScaleTest, TickLabels) {
    TColorScale scale;
    scale.Units = " nm";
    // Labels round half to even (2.5 to 2, -3.5 to -4) and append Units verbatim.
    EXPECT_EQ(scale.TickLabel(2.5), "2 nm");
    EXPECT_EQ(scale.TickLabel(-3.5), "-4 nm");
    // With a value function the label shows the rounded function value. At 22 for sinh and -9.3
    // for exp10 the label is the text "Overflow".
    scale.ValueFunction = TValueFunction::vfSinH;
    EXPECT_EQ(scale.TickLabel(1), QString::number(std::llround(std::sinh(1.0))) + " nm");
    EXPECT_EQ(scale.TickLabel(22), "Overflow");
    scale.ValueFunction = TValueFunction::vfExp10;
    EXPECT_EQ(scale.TickLabel(3), "1000 nm");
    EXPECT_EQ(scale.TickLabel(-9.3), "Overflow");
}

TEST(GammaScaleTest, NewScaleRunsFromBlueToRedWithWhiteZero) {
    // A new scale acts on 0..255: 0 is white, 0.5 rounds to level 0 (blue), and 255 and anything
    // above are red.
    TGammaScale scale;
    EXPECT_EQ(scale.GetColor(0), kWhite);
    EXPECT_EQ(scale.GetColor(0.5), kBlue); // level Round(0.5) = 0
    EXPECT_EQ(scale.GetColor(255), kRed);
    EXPECT_EQ(scale.GetColor(1000), kRed);
    // Once zero lies inside the range it gets a ramp colour instead of white.
    scale.SetMinMax(-5, 255);
    EXPECT_NE(scale.GetColor(0), kWhite);

    // The constructor flag reverses the cache, so index 0 is red and 255 is blue.
    TGammaScale inverse(true);
    EXPECT_EQ(inverse.Cache()[0], kRed);
    EXPECT_EQ(inverse.Cache()[255], kBlue);
}

// This runs for every shape and a spread of non-negative gammas. The cache ends stay blue and red,
// Gfunction maps 0 to 0 and 1 to 1, and its 21 samples never fall by more than float tolerance.
TEST(GammaScaleTest, RampEndsHoldForEveryShapeAndGamma) {
    for (auto shape : {TGammaShapeType::cstConvex, TGammaShapeType::cstConcave,
                       TGammaShapeType::cstSshape, TGammaShapeType::cstSinverted}) {
        for (float gamma : {0.0f, 0.5f, 1.0f, 5.0f, 20.0f}) {
            TGammaScale scale;
            scale.SetShape(shape);
            scale.SetGamma(gamma);
            EXPECT_EQ(scale.Cache()[0], kBlue) << int(shape) << " " << gamma;
            EXPECT_EQ(scale.Cache()[255], kRed) << int(shape) << " " << gamma;
            EXPECT_NEAR(scale.Gfunction(0), 0, 1e-6);
            EXPECT_NEAR(scale.Gfunction(1), 1, 1e-6);
            float previous = -1;
            for (int i = 0; i <= 20; ++i) {
                const float g = scale.Gfunction(i / 20.0f);
                EXPECT_GE(g, previous - 1e-6f);
                previous = g;
            }
        }
    }
    // At gamma 5 the convex curve lies above the diagonal at 0.25 and the concave one below it.
    TGammaScale convex;
    convex.SetGamma(5);
    EXPECT_GT(convex.Gfunction(0.25f), 0.25f); // rises fast, then flattens
    TGammaScale concave;
    concave.SetShape(TGammaShapeType::cstConcave);
    concave.SetGamma(5);
    EXPECT_LT(concave.Gfunction(0.25f), 0.25f);
}

TEST(GammaScaleTest, GammaZeroIsThePlainHsvRamp) {
    TGammaScale scale;
    scale.SetGamma(0);
    for (int i : {1, 64, 128, 200}) {
        // Level i is expected at hue 240 − 240·b, with b = i/255 rounded through float. The
        // expected colour is forced opaque because HSVToColor leaves alpha zero.
        const double b = double(float(i / 255.0));
        EXPECT_EQ(scale.Cache()[size_t(i)], HSVToColor(240 - b * 240, 1, 1) | 0xFF000000u) << i;
    }
    scale.SetMinMaxColors(0x00000000, 0xFFFFFFFF); // alpha runs too
    // Alpha is interpolated like the colour channels: 0 at level 0, 255 at level 255 and 128
    // midway.
    EXPECT_EQ(scale.Cache()[0] >> 24, 0u);
    EXPECT_EQ(scale.Cache()[255] >> 24, 255u);
    EXPECT_EQ(scale.Cache()[128] >> 24, 128u);
}

TEST(GammaScaleTest, OneValueRangeAndLevels) {
    TGammaScale scale;
    // In a one-value range every non-zero value takes cache level 0, while 0 still draws white.
    scale.SetMinMax(10, 10);
    EXPECT_EQ(scale.GetColor(3), scale.Cache()[0]);
    EXPECT_EQ(scale.GetColor(30), scale.Cache()[0]);
    EXPECT_EQ(scale.GetColor(0), kWhite);
    scale.SetMinMax(0, 510);
    // 255 over 0..510 is level 127.5, which rounds to the even 128; huge values clamp to 0 and
    // 255.
    EXPECT_EQ(scale.GetColorIndex(255), 128); // 127.5 rounds to even
    EXPECT_EQ(scale.GetColorIndex(-1e300), 0);
    EXPECT_EQ(scale.GetColorIndex(1e300), 255);
}

TEST(GammaScaleTest, ScaleMatrixKeepsZerosTransparent) {
    TGammaScale scale;
    IntMatrix zeros{{0, 0}, {0}};
    // A matrix of zeros, even with rows of different lengths, comes back unchanged.
    scale.ScaleMatrix(zeros);
    EXPECT_EQ(zeros, (IntMatrix{{0, 0}, {0}}));

    IntMatrix m{{0, 1, 4}};
    // Zeros are skipped when setting the range (here 1..4) and when colouring, so they stay 0. The
    // values 1 and 4 become the blue and red ends, stored as int32.
    scale.ScaleMatrix(m);
    EXPECT_EQ(scale.MinValue(), 1);
    EXPECT_EQ(scale.MaxValue(), 4);
    EXPECT_EQ(m, (IntMatrix{{0, int32_t(kBlue), int32_t(kRed)}}));
}

TEST(GammaScaleTest, ScaleMatrixEqualizeSpreadsTheLevels) {
    TGammaScale scale;
    IntMatrix same{{0, 7}, {7, 0}};
    // When all non-zero values are equal, they all take cache level 0.
    scale.ScaleMatrixEqualize(same);
    const int32_t first = int32_t(scale.Cache()[0]);
    EXPECT_EQ(same, (IntMatrix{{0, first}, {first, 0}}));

    IntMatrix m{{1, 2, 2}, {2, 4, 0}};
    // There are five non-zero values. The expected 191 equals 255·(4−1)/(5−1) = 191.25 rounded,
    // the top value reaches 255, and the zero stays 0.
    scale.ScaleMatrixEqualize(m);
    // levels 0, 85, 85, 85, 255; cumulative counts 1, 4 (from 85), 5 (at 255)
    const auto c = [&](int k) { return int32_t(scale.Cache()[size_t(k)]); };
    EXPECT_EQ(m, (IntMatrix{{c(0), c(191), c(191)}, {c(191), c(255), 0}}));
}

TEST(GammaScaleTest, ConvertToColorsUsesAGammaFiveRedToBlueScale) {
    // Zero becomes white and the maximum blue, and the middle value matches a reversed gamma-5
    // scale over 0..10.
    const auto colors = TGammaScale::ConvertToColors({0, 5, 10});
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], kWhite);
    EXPECT_EQ(colors[2], kBlue);
    TGammaScale reference(true);
    reference.SetGamma(5);
    reference.SetMinMax(0, 10);
    EXPECT_EQ(colors[1], reference.GetColor(5));
}

// For every shape and each negative gamma, SetGamma must not throw and must keep the value. Any
// level whose Gfunction is not finite is stored as 0.
TEST(GammaScaleTest, NegativeGammaGivesDegenerateStepsWithoutRaising) {
    for (auto shape : {TGammaShapeType::cstConvex, TGammaShapeType::cstConcave,
                       TGammaShapeType::cstSshape, TGammaShapeType::cstSinverted}) {
        for (float gamma : {-0.5f, -1.0f, -2.0f, -3.99f, -4.0f, -7.0f}) {
            SCOPED_TRACE(testing::Message() << int(shape) << " " << gamma);
            TGammaScale scale;
            scale.SetShape(shape);
            EXPECT_NO_THROW(scale.SetGamma(gamma));
            EXPECT_EQ(scale.Gamma(), gamma);
            ASSERT_EQ(scale.Cache().size(), 256u);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(scale.Gfunction(float(i / 255.0))))
                    EXPECT_EQ(scale.Cache()[size_t(i)], 0u) << i; // transparent black
            EXPECT_NO_THROW(scale.GetColor(100));
        }
    }
    // Between -4 and 0 the convex root has no real value: every step but the first is empty.
    TGammaScale convex;
    // At gamma -2, Gfunction(0.5) is NaN, so level 128 is 0.
    convex.SetGamma(-2);
    EXPECT_TRUE(std::isnan(convex.Gfunction(0.5f)));
    EXPECT_EQ(convex.Cache()[128], 0u);

    // A user's settings file may hold such a gamma.
    QTemporaryDir dir;
    // A settings file is written with gamma -2 and read into a concave scale; reading must not
    // throw and keeps -2.
    IniFile ini(dir.filePath("scale.ini"));
    ini.WriteString(u"Ramp", u"Gamma", u"-2");
    TGammaScale read;
    read.SetShape(TGammaShapeType::cstConcave);
    EXPECT_NO_THROW(read.ReadFromINI(ini, u"Ramp"));
    EXPECT_EQ(read.Gamma(), -2.0f);
}

TEST(GammaScaleTest, IniKeepsColoursGammaAndOrientation) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("scale.ini"));
    TGammaScale scale;
    // Colours with partial alpha, a non-default gamma and vertical orientation all pass through
    // the INI file.
    scale.SetMinMaxColors(0x80102030, 0xFFFFFF00);
    scale.SetGamma(2.5f);
    scale.SetVert(true);
    scale.WriteToINI(ini, u"Ramp");
    // Colours are written as signed 32-bit decimals, so 0xFFFFFF00 appears as a negative number.
    EXPECT_EQ(ini.ReadString(u"Ramp", u"MaxColor", ""), QString::number(int32_t(0xFFFFFF00)));

    TGammaScale back;
    back.ReadFromINI(ini, u"Ramp");
    EXPECT_EQ(back.MinColor(), 0x80102030u);
    EXPECT_EQ(back.MaxColor(), 0xFFFFFF00u);
    EXPECT_EQ(back.Gamma(), 2.5f);
    EXPECT_TRUE(back.Vert());
    // Equal caches show that the settings read back rebuild the same ramp.
    EXPECT_EQ(back.Cache(), scale.Cache());

    TGammaScale untouched;
    // A missing section leaves every setting at its default, so the cache equals a fresh scale's.
    untouched.ReadFromINI(ini, u"Missing");
    EXPECT_EQ(untouched.Cache(), TGammaScale().Cache());
}
