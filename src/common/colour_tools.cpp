/*
 * Converts between colour forms: packed 0xAARRGGBB values are unpacked into bytes or 0..1
 * components, turned into HSV, a text colour or a palette entry, and packed back. WavelengthToRGB
 * maps one wavelength to components, and SpectrumColor sums those over a whole curve. The gamma
 * table is shared module state: BuildGammaTable fills it and GammaTable hands out a reference, so
 * reads before the first build see zeros.
 */
#include "common/colour_tools.h"

#include "common/rounding.h"

#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

// The Colour Alphabet palette (2010), in its published order.
constexpr std::array<TAlphaColor, 26> kClusterPalette = {
    0xFFF0A3FF, 0xFF0075DC, 0xFF993F00, 0xFF4C005C, 0xFF191919, 0xFF005C31, 0xFF2BCE48,
    0xFFFFCC99, 0xFF808080, 0xFF94FFB5, 0xFF8F7C00, 0xFF9DCC00, 0xFFC20088, 0xFF003380,
    0xFFFFA405, 0xFFFFA8BB, 0xFF426600, 0xFFFF0010, 0xFF5EF1F2, 0xFF00998F, 0xFFE0FF66,
    0xFF740AFF, 0xFF990000, 0xFFFFFF80, 0xFFFFFF00, 0xFFFF5005,
};

std::array<uint8_t, 4096> gGammaTable{};

// Gives 0 for a zero base, negative zero included since it compares equal, without calling
// std::pow.
double PowOrZero(double base, double exponent) {
    return base == 0.0 ? 0.0 : std::pow(base, exponent);
}

} // namespace

// Weights the 0..1 channels by the luma factors; for mid grey 0x808080 each channel is 128/255 =
// 0.502, so luma is 0.502 and the text is black.
TAlphaColor TextColorForBackground(TAlphaColor background) {
    const float r = float((background >> 16) & 0xFF) / 255.0f;
    const float g = float((background >> 8) & 0xFF) / 255.0f;
    const float b = float(background & 0xFF) / 255.0f;
    const float luma = float(0.2126 * double(r) + 0.7152 * double(g) + 0.0722 * double(b));
    return luma > 0.5f ? kOpaqueBlack : kOpaqueWhite;
}

// Assumes a positive divisor. C++ % truncates toward zero, so negatives are shifted: value -1 with
// divisor 26 gives 26 + (0 % 26) - 1 = 25, and value -26 gives 26 + (-25) - 1 = 0.
int PositiveMod(int value, int divisor) {
    if (value >= 0)
        return value % divisor;
    return divisor + ((value + 1) % divisor) - 1;
}

TAlphaColor ClusterColor(int n) {
    return kClusterPalette[size_t(PositiveMod(n, int(kClusterPalette.size())))];
}

void RGBToHSV(uint8_t r8, uint8_t g8, uint8_t b8, double& h, double& s, double& v) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    v = max;
    if (max == 0.0) {
        s = 0.0;
        h = -1.0;
        return;
    }
    s = (max - min) / max;
    if (max == min) {
        h = -1.0;
        return;
    }
    const double d = max - min;
    // The hue sector follows the largest channel: red near 0, green offset by 2, blue by 4, each
    // worth 60 degrees. Bytes 0, 0, 255 give d = 1 and h = 4, so 240 degrees; r = 1, g = 0 and b
    // about 0.5 give h about -0.5, so -30 degrees, wrapped to 330.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h *= 60.0;
    if (h < 0.0)
        h += 360.0;
}

void ColorToHSV(TAlphaColor color, double& h, double& s, double& v) {
    RGBToHSV(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), h, s, v);
}

void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
    auto byte = [](double x) { return uint8_t(Round(x * 255.0) & 0xFF); };
    if (s == 0.0) {
        r = g = b = byte(v);
        return;
    }
    // sector is the 60-degree slice and f the position inside it; p, q and t are the low, falling
    // and rising components. With h = 120, s = 1 and v = 1: sector 2, f = 0, p = 0 and t = 0, so
    // the result is pure green.
    const double sector = std::floor(h / 60.0);
    const double f = h / 60.0 - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double rr, gg, bb;
    // A negative hue, or one from 300 degrees up, takes the last case.
    const int i = (sector >= 0.0 && sector < 5.0) ? int(sector) : 5;
    switch (i) {
    case 0:
        rr = v, gg = t, bb = p;
        break;
    case 1:
        rr = q, gg = v, bb = p;
        break;
    case 2:
        rr = p, gg = v, bb = t;
        break;
    case 3:
        rr = p, gg = q, bb = v;
        break;
    case 4:
        rr = t, gg = p, bb = v;
        break;
    default:
        rr = v, gg = p, bb = q;
        break;
    }
    r = byte(rr);
    g = byte(gg);
    b = byte(bb);
}

uint32_t HSVToColor(double h, double s, double v) {
    uint8_t r, g, b;
    HSVToRGB(h, s, v, r, g, b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

void WavelengthToRGB(double w, double& r, double& g, double& b, double minWavelength,
                     double maxWavelength) {
    r = g = b = 0.0;
    if (minWavelength <= w && w < 440.0) {
        r = (440.0 - w) / (440.0 - minWavelength), g = 0.0, b = 1.0;
    }
    if (440.0 <= w && w < 490.0) {
        r = 0.0, g = (w - 440.0) / 50.0, b = 1.0;
    }
    if (490.0 <= w && w < 510.0) {
        r = 0.0, g = 1.0, b = (510.0 - w) / 20.0;
    }
    if (510.0 <= w && w < 580.0) {
        r = (w - 510.0) / 70.0, g = 1.0, b = 0.0;
    }
    if (580.0 <= w && w < 645.0) {
        r = 1.0, g = (645.0 - w) / 65.0, b = 0.0;
    }
    if (645.0 <= w && w <= maxWavelength) {
        r = 1.0, g = 0.0, b = 0.0;
    }
    // Brightness fades towards both limits, from 1 at 420 or 700 nm down to 0.3 at the limit. With
    // limits 380 and 780, w = 400 gives 20 * 0.7 / 40 + 0.3 = 0.65.
    double factor = 1.0;
    if (w > 700.0)
        factor = (maxWavelength - w) * 0.7 / (maxWavelength - 700.0) + 0.3;
    else if (w < 420.0)
        factor = (w - minWavelength) * 0.7 / (420.0 - minWavelength) + 0.3;
    // Outside the limits every component is 0 and stays 0 (a negative factor included).
    r = PowOrZero(factor * r, 0.8);
    g = PowOrZero(factor * g, 0.8);
    b = PowOrZero(factor * b, 0.8);
}

TAlphaColor SpectrumColor(std::span<const TPointF> points) {
    // X is the wavelength in nm. Each point's colour is weighted by its Y, with a negative Y
    // counted as 0.
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    for (const TPointF& p : points) {
        double r, g, b;
        WavelengthToRGB(p.X, r, g, b, 380.0, 780.0);
        const double intensity = std::max(0.0f, p.Y);
        sr = float(double(sr) + r * intensity);
        sg = float(double(sg) + g * intensity);
        sb = float(double(sb) + b * intensity);
    }
    const float m = std::max({sr, sg, sb});
    // A damaged curve (an infinite or NaN intensity) gets no colour rather than an error.
    if (!(m > 0.0f) || !std::isfinite(sr) || !std::isfinite(sg) || !std::isfinite(sb))
        return kOpaqueBlack;
    // One point at 500 nm with Y = 2 gives sums of 0, 2 and about 1.15. Then m = 2, so green
    // becomes 255 and blue about 146.
    const auto part = [m](float x) { return uint32_t(Round(double(x) * 255.0 / double(m))); };
    return kOpaqueBlack | (part(sr) << 16) | (part(sg) << 8) | part(sb);
}

// Entry i maps the level i / 4095 through the power gamma onto 0..255, so entry 4095 is 255. With
// identity set, an entry holds the low byte of its index instead.
void BuildGammaTable(double gamma, bool identity) {
    for (int i = 0; i < 4096; ++i) {
        if (identity)
            gGammaTable[size_t(i)] = uint8_t(i & 0xFF);
        else
            gGammaTable[size_t(i)] = uint8_t(Round(std::pow(i / 4095.0, gamma) * 255.0));
    }
}

const std::array<uint8_t, 4096>& GammaTable() {
    return gGammaTable;
}

} // namespace lumora::common
