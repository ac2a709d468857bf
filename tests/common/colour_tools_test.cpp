/*
 * Tests the free colour helpers: text contrast, positive modulo and cluster colours, RGB/HSV
 * conversion both ways, wavelength and spectrum colours, and the global gamma table. The gamma
 * table is shared state, so its test rebuilds the default before it ends.
 */
#include "common/colour_tools.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace lumora::common;

TEST(ColourTools, TextColorForBackground) {
    // 0x808080 gives black text and 0x7F7F7F white, so the threshold lies between them; alpha
    // plays no part.
    const std::pair<TAlphaColor, TAlphaColor> cases[] = {
        {0xFFFFFF00, kOpaqueBlack}, {0xFF0000FF, kOpaqueWhite}, {0xFF00FF00, kOpaqueBlack},
        {0xFFFF0000, kOpaqueWhite}, {0xFF808080, kOpaqueBlack}, {0xFF7F7F7F, kOpaqueWhite},
        {0x00808080, kOpaqueBlack}, // alpha is ignored
    };
    for (auto [background, expected] : cases)
        EXPECT_EQ(TextColorForBackground(background), expected) << std::hex << background;
}

TEST(ColourTools, PositiveModAndClusterColor) {
    // The result stays in 0..n−1 even for negative input: -6 mod 5 gives 4 and -5 gives 0.
    EXPECT_EQ(PositiveMod(7, 5), 2);
    EXPECT_EQ(PositiveMod(-1, 5), 4);
    EXPECT_EQ(PositiveMod(-5, 5), 0);
    EXPECT_EQ(PositiveMod(-6, 5), 4);
    EXPECT_EQ(ClusterColor(0), 0xFFF0A3FFu);
    // Cluster colours repeat every 26 indices, so 26 equals 0 and -1 equals 25.
    EXPECT_EQ(ClusterColor(26), ClusterColor(0));
    EXPECT_EQ(ClusterColor(-1), 0xFFFF5005u);
    EXPECT_EQ(ClusterColor(25), 0xFFFF5005u);
    EXPECT_EQ(ClusterColor(17), 0xFFFF0010u);
    EXPECT_EQ(OpaqueColor(0x00123456), 0xFF123456u);
}

TEST(ColourTools, RGBToHSV) {
    struct Case {
        uint8_t r, g, b;
        double h, s, v;
    };
    // Greys and black have no hue, which is reported as -1 with saturation 0.
    const Case cases[] = {
        {255, 0, 0, 0, 1, 1},     {0, 0, 255, 240, 1, 1},
        {255, 0, 255, 300, 1, 1}, {128, 128, 128, -1, 0, 128 / 255.0},
        {0, 0, 0, -1, 0, 0},      {0, 255, 0, 120, 1, 1},
        {255, 255, 0, 60, 1, 1}, // red wins the tie with green
    };
    for (const Case& c : cases) {
        double h, s, v;
        RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_DOUBLE_EQ(h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
    double h, s, v;
    // Alpha is ignored: 0x7F0000FF reads as pure blue, hue 240.
    ColorToHSV(0x7F0000FF, h, s, v);
    EXPECT_DOUBLE_EQ(h, 240.0);
}

TEST(ColourTools, HSVToRGB) {
    struct Case {
        double h, s, v;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {0, 1, 1, 255, 0, 0},        {120, 1, 1, 0, 255, 0},   {240, 1, 1, 0, 0, 255},
        {77, 0, 0.5, 128, 128, 128}, {360, 1, 1, 255, 0, 255}, {-30, 1, 1, 255, 0, 128},
        {300, 1, 1, 255, 0, 255},    {30, 1, 1, 255, 128, 0},
    };
    for (const Case& c : cases) {
        uint8_t r, g, b;
        HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.h;
    }
    // HSVToColor leaves the alpha byte zero.
    EXPECT_EQ(HSVToColor(120, 1, 1), 0x0000FF00u);
}

TEST(ColourTools, WavelengthToRGB) {
    struct Case {
        double w, r, g, b;
    };
    const double dim = std::pow(0.3, 0.8);
    // Outside 380..780 all channels are 0. At both edges intensity falls to 0.3, giving 0.3^0.8
    // after the exponent. At 550, red is (550−510)/70 raised to 0.8.
    const Case cases[] = {
        {550, std::pow(40.0 / 70.0, 0.8), 1, 0},
        {380, dim, 0, dim},
        {780, dim, 0, 0},
        {379.9, 0, 0, 0},
        {780.1, 0, 0, 0},
        {440, 0, 0, 1},
        {490, 0, 1, 1},
        {510, 0, 1, 0},
        {580, 1, 1, 0},
        {645, 1, 0, 0},
    };
    for (const Case& c : cases) {
        double r, g, b;
        WavelengthToRGB(c.w, r, g, b, 380, 780);
        EXPECT_NEAR(r, c.r, 1e-12) << c.w;
        EXPECT_NEAR(g, c.g, 1e-12) << c.w;
        EXPECT_NEAR(b, c.b, 1e-12) << c.w;
    }
}

TEST(ColourTools, SpectrumColor) {
    // Empty input, wavelengths outside the visible range, zero or negative intensities, and
    // non-finite values all give opaque black.
    EXPECT_EQ(SpectrumColor({}), kOpaqueBlack);
    const std::vector<TPointF> invisible = {{300, 1}, {800, 1}, {500, 0}, {600, -2}};
    EXPECT_EQ(SpectrumColor(invisible), kOpaqueBlack);
    const std::vector<TPointF> damaged = {{610, INFINITY}, {500, 1}};
    EXPECT_EQ(SpectrumColor(damaged), kOpaqueBlack);
    const std::vector<TPointF> orange = {{610, 5}};
    EXPECT_EQ(SpectrumColor(orange), 0xFFFF9B00u);
    // Doubling the intensity gives the same colour, so brightness is normalised; the green band
    // also shows its strongest channel reaching 255.
    const std::vector<TPointF> doubled = {{610, 10}};
    EXPECT_EQ(SpectrumColor(doubled), 0xFFFF9B00u);
    // A green emission band: green is the strongest component.
    const std::vector<TPointF> green = {{500, 0.3f}, {520, 1}, {540, 0.6f}, {560, 0.2f}};
    const TAlphaColor c = SpectrumColor(green);
    EXPECT_EQ((c >> 8) & 0xFF, 255u);
    EXPECT_EQ(c >> 24, 0xFFu);
}

TEST(ColourTools, GammaTable) {
    // At gamma 1 the 4096 inputs map onto 0..255: 2048·255/4095 = 127.53, which rounds to 128.
    BuildGammaTable(1.0, false);
    EXPECT_EQ(GammaTable()[0], 0);
    EXPECT_EQ(GammaTable()[4095], 255);
    EXPECT_EQ(GammaTable()[2048], 128); // 127.53 rounds to 128
    // The second argument changes how low inputs map, so that 257 gives 1.
    BuildGammaTable(1.0, true);
    EXPECT_EQ(GammaTable()[257], 1);
    // Restores the default table so later tests in the process see it.
    BuildGammaTable(1.0, false);
}
