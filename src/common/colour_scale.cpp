/*
 * Maps numbers to colours in two ways. A lazily built static Tables object holds the rainbow and
 * grey palettes; RainbowColor and TColorScale scale a value into the index range 0..1147 of those
 * palettes. TGammaScale instead keeps a 256-entry cache built by UpdateCache, which interpolates
 * in HSV between its two colours along Gfunction. Every TGammaScale setter and ReadFromINI rebuild
 * that cache, so GetColor and the matrix scalers always read a ramp that matches the current
 * settings.
 */
#include "common/colour_scale.h"

#include "common/colour_tools.h"
#include "common/error.h"
#include "common/ini_file.h"
#include "common/math_tools.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

constexpr TAlphaColor Argb(int r, int g, int b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

struct Tables {
    TColorTable redToBlue{};
    TColorTable blueToRed{};
    TColorTable grey{};

    // The table is built in five segments: k 0..127 raises red from 128, 128..382 raises green,
    // 383..637 lowers red, 638..892 raises blue, and 893..1147 lowers green. For example, k = 500
    // gives (137, 255, 0). blueToRed is the same ramp with the red and blue bytes exchanged.
    Tables() {
        for (int k = 0; k < kRainbowSteps; ++k) {
            int r = 0, g = 0, b = 0;
            if (k <= 127) {
                r = 128 + k;
            } else if (k <= 382) {
                r = 255;
                g = k - 127;
            } else if (k <= 637) {
                r = 637 - k;
                g = 255;
            } else if (k <= 892) {
                g = 255;
                b = k - 637;
            } else {
                g = 1147 - k;
                b = 255;
            }
            redToBlue[size_t(k)] = Argb(r, g, b);
            blueToRed[size_t(k)] = Argb(b, g, r);
            // Grey rises from 208 at k = 0 to 240 at the top. For example, k = 574 gives 574 * 32
            // / 1147 = 16.01, so level 224.
            const int level = 208 + Round(double(k) * 32 / kRainbowTop);
            grey[size_t(k)] = Argb(level, level, level);
        }
    }
};

const Tables& TheTables() {
    // A function-local static, so the language guarantees it is built exactly once, even when
    // first calls happen concurrently.
    static const Tables tables;
    return tables;
}

// Round for a palette or level index: the value is first kept within [lo - 1, hi + 1] so that
// no finite or infinite value can leave the integer range; NaN counts as the lowest end.
int RoundIndex(double value, int lo, int hi) {
    if (std::isnan(value))
        return lo;
    // For example, 1e300 with hi = 255 is first cut to 256, so Round sees a value within int. The
    // outer clamp then brings it to 255.
    return std::clamp(Round(std::clamp(value, double(lo) - 1, double(hi) + 1)), lo, hi);
}

// Keeps the low 24 colour bits and puts the low byte of alpha on top, so an alpha of 256 becomes
// 0.
TAlphaColor WithAlpha(uint32_t rgb, int alpha) {
    return (rgb & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
}

} // namespace

const TColorTable& RedToBlueTable() {
    return TheTables().redToBlue;
}
const TColorTable& BlueToRedTable() {
    return TheTables().blueToRed;
}
const TColorTable& GreyTable() {
    return TheTables().grey;
}
const TColorTable& ActivePalette() {
    return TheTables().blueToRed;
}
void InitColorScaleTables() {
    TheTables();
}

TAlphaColor RainbowColor(double value, double minValue, double maxValue, bool reverse) {
    // A zero-width range would divide by zero below, so a fixed entry is returned instead.
    if (minValue == maxValue)
        return RedToBlueTable()[0];
    double v = value;
    if (v < minValue)
        v = minValue;
    if (v > maxValue)
        v = maxValue;
    // For example, value 2.5 in the range 0..10 gives 2.5 * 1147 / 10 = 286.75, so index 287.
    int i = RoundIndex((v - minValue) * kRainbowTop / (maxValue - minValue), 0, kRainbowTop);
    if (reverse)
        i = kRainbowTop - i;
    return ActivePalette()[size_t(i)];
}

// --- TColorScale ---

void TColorScale::SetMinMax(double amin, double amax) {
    // Inverted records the order the ends were given in, so MinValue <= MaxValue always holds
    // afterwards while the lookups still read the palette backwards.
    Inverted = amin > amax;
    MinValue = std::min(amin, amax);
    MaxValue = std::max(amin, amax);
    if (OnRangeChanged)
        OnRangeChanged();
}

TAlphaColor TColorScale::GetColor(double value) const {
    if (AbsValues)
        value = std::fabs(value);
    // Zero is white only for a non-inverted range lying wholly above 0. There, 0 would otherwise
    // clamp to the lowest colour.
    if (!Inverted && std::fabs(value) <= 1e-12 && MinValue > 0)
        return 0xFFFFFFFFu;
    return RainbowColor(value, MinValue, MaxValue, Inverted);
}

TAlphaColor TColorScale::GetColorByIndex(int index) const {
    int i = std::clamp(index, 0, kRainbowTop);
    if (Inverted)
        i = kRainbowTop - i;
    return ActivePalette()[size_t(i)];
}

IntVector TColorScale::ColorIndices(const DoubleVector& v) const {
    IntVector result(v.size(), 0);
    if (MinValue == MaxValue)
        return result;
    for (size_t k = 0; k < v.size(); ++k) {
        const double c = std::clamp(v[k], MinValue, MaxValue);
        result[k] =
            RoundIndex((c - MinValue) * kRainbowTop / (MaxValue - MinValue), 0, kRainbowTop);
    }
    return result;
}

QString TColorScale::TickLabel(double value) const {
    switch (ValueFunction) {
    case TValueFunction::vfLinear:
        // 9.2e18 stays below the int64 maximum of about 9.22e18, so Round64 cannot overflow. NaN
        // and infinities also give "Overflow".
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return QStringLiteral("Overflow");
        return QString::number(Round64(value)) + Units;
    case TValueFunction::vfSinH:
        // sinh(22) is about 1.79e9, and 10^9.3 at the next limit is about 2.0e9. Both keep the
        // rounded result below 2^31.
        if (std::fabs(value) < 22)
            return QString::number(Round64(std::sinh(value))) + Units;
        return QStringLiteral("Overflow");
    case TValueFunction::vfExp10:
        if (std::fabs(value) < 9.3)
            return QString::number(Round64(std::pow(10.0, value))) + Units;
        return QStringLiteral("Overflow");
    }
    return QString();
}

// --- TGammaScale ---

TGammaScale::TGammaScale(bool inverse)
    : maxColor_(inverse ? 0xFF0000FFu : 0xFFFF0000u),
      minColor_(inverse ? 0xFFFF0000u : 0xFF0000FFu), cache_(256, 0) {
    // cache_ is sized to 256 in the initialiser list, so UpdateCache can write to it by index.
    UpdateCache();
}

void TGammaScale::SetGamma(float gamma) {
    gamma_ = gamma;
    UpdateCache();
}

void TGammaScale::SetShape(TGammaShapeType shape) {
    shape_ = shape;
    UpdateCache();
}

void TGammaScale::SetMinColor(TAlphaColor color) {
    minColor_ = color;
    UpdateCache();
}

void TGammaScale::SetMaxColor(TAlphaColor color) {
    maxColor_ = color;
    UpdateCache();
}

void TGammaScale::SetMinMax(double amin, double amax) {
    minValue_ = amin;
    maxValue_ = amax;
    UpdateCache();
}

void TGammaScale::SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor) {
    minColor_ = amincolor;
    maxColor_ = amaxcolor;
    UpdateCache();
}

float TGammaScale::Gfunction(float x) const {
    const double g = gamma_;
    if (std::fabs(g) <= 0.0001)
        return x;
    switch (shape_) {
    case TGammaShapeType::cstConvex:
    case TGammaShapeType::cstConcave: {
        // a is a root of a^2 + g*a - g = 0, so f(x) = 1/a - 1/(g*x + a) gives f(0) = 0 and f(1) =
        // g / (a^2 + g*a) = 1. Convex and concave take the two roots. For example, g = 5 convex
        // gives a = 0.854 and f(0.5) = 1.171 - 0.298 = 0.873.
        const double root = std::sqrt(g * g + 4 * g);
        const float a =
            shape_ == TGammaShapeType::cstConvex ? float((root - g) / 2) : float(-(root + g) / 2);
        const float inverse = float(1.0 / double(a));
        return float(double(inverse) - 1.0 / (g * double(x) + double(a)));
    }
    case TGammaShapeType::cstSshape: {
        const auto asinh = [](double t) { return std::log(t + std::sqrt(t * t + 1)); };
        // asinh is rescaled so that x = 0, 0.5 and 1 give 0, 0.5 and 1. The steepness at the ends
        // and the flatness at the middle grow with g.
        return float((asinh(g * (double(x) - 0.5)) / asinh(g / 2) + 1) / 2);
    }
    case TGammaShapeType::cstSinverted:
        return float((std::sinh(g * (double(x) - 0.5)) / std::sinh(g / 2) + 1) / 2);
    }
    return x;
}

// For each of the 256 levels, hue, saturation, value and alpha each move linearly from the minimum
// colour to the maximum colour by the shaped fraction b.
void TGammaScale::UpdateCache() {
    double h0, s0, v0, h1, s1, v1;
    ColorToHSV(minColor_, h0, s0, v0);
    ColorToHSV(maxColor_, h1, s1, v1);
    const double a0 = double(minColor_ >> 24);
    const double a1 = double(maxColor_ >> 24);
    for (int i = 0; i < 256; ++i) {
        const float x = float(double(i) / 255);
        const double b = Gfunction(x);
        // A non-positive gamma can make the ramp leave 0..1 (the alpha byte keeps its low bits)
        // or give no number at all (the square root of a negative number): such a step is
        // transparent black rather than an error, as the gamma is taken from settings files.
        uint32_t rgb = 0;
        if (std::isfinite(b)) {
            try {
                rgb = HSVToColor(h0 + b * (h1 - h0), s0 + b * (s1 - s0), v0 + b * (v1 - v0));
            } catch (const Error&) {
                rgb = 0; // a component beyond the integer range
            }
        }
        const double alpha = a0 + b * (a1 - a0);
        constexpr double int64Limit = 9.2e18;
        cache_[size_t(i)] = WithAlpha(
            rgb, std::isfinite(alpha) && std::fabs(alpha) < int64Limit ? int(Round64(alpha)) : 0);
    }
}

int TGammaScale::GetColorIndex(double value) const {
    const double tolerance =
        std::max(std::min(std::fabs(maxValue_), std::fabs(minValue_)) * 1e-12, 1e-12);
    const float f =
        std::fabs(maxValue_ - minValue_) <= tolerance ? 0.0f : float(255 / (maxValue_ - minValue_));
    // For example, range 0..510 gives f = 0.5, so value 100 lands on level 50; values outside the
    // range clamp to 0 or 255.
    return RoundIndex(double(f) * (value - minValue_), 0, 255);
}

TAlphaColor TGammaScale::GetColor(double value) const {
    // Unlike TColorScale, a range that starts exactly at 0 also shows 0 as white.
    if (std::fabs(value) <= 1e-12 && minValue_ >= 0)
        return 0xFFFFFFFFu;
    return cache_[size_t(GetColorIndex(value))];
}

std::vector<TAlphaColor> TGammaScale::GetColors(const SingleVector& values) const {
    std::vector<TAlphaColor> result;
    result.reserve(values.size());
    for (float v : values)
        result.push_back(GetColor(v));
    return result;
}

std::vector<TAlphaColor> TGammaScale::ConvertToColors(const IntVector& values) {
    TGammaScale scale(true);
    scale.SetGamma(5);
    int32_t lo = 0, hi = 0;
    ArrayMinMax(values, lo, hi, false);
    // The range is the values' own lo..hi, so the smallest value maps to red and the largest to
    // blue.
    scale.SetMinMax(lo, hi);
    std::vector<TAlphaColor> result;
    result.reserve(values.size());
    for (int32_t v : values)
        result.push_back(scale.GetColor(v));
    return result;
}

void TGammaScale::ScaleMatrix(IntMatrix& mat) {
    int32_t lo = 0, hi = 0;
    MatrixMinMax(mat, lo, hi, true);
    SetMinMax(lo, hi);
    for (auto& row : mat)
        for (int32_t& cell : row)
            if (cell != 0)
                cell = int32_t(GetColor(cell));
}

void TGammaScale::ScaleMatrixEqualize(IntMatrix& mat) {
    int32_t lo = 0, hi = 0;
    MatrixMinMax(mat, lo, hi, true);
    SetMinMax(lo, hi);
    std::array<int64_t, 256> counts{};
    for (auto& row : mat)
        for (int32_t& cell : row) {
            // First pass: each non-zero cell becomes its level 0..255 and is counted in the
            // histogram. A zero cell becomes -1, which no level can equal.
            if (cell != 0) {
                cell = GetColorIndex(cell);
                ++counts[size_t(cell)];
            } else {
                cell = -1;
            }
        }
    // counts becomes the cumulative histogram, so counts[255] is the number of non-zero cells.
    for (size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
    const int64_t first = counts[0];
    const int64_t last = counts[255];
    std::array<int, 256> levels{};
    // Each level is spread by its cumulative share above level 0. For example, if half the cells
    // above level 0 lie at or below level 40, level 40 maps to about 128. When every cell sits at
    // level 0, the identity mapping is used instead.
    for (size_t k = 0; k < levels.size(); ++k)
        levels[k] =
            last != first ? Round(double(counts[k] - first) / double(last - first) * 255) : int(k);
    for (auto& row : mat)
        for (int32_t& cell : row)
            cell = cell == -1 ? 0 : int32_t(cache_[size_t(levels[size_t(cell)])]);
}

void TGammaScale::WriteToINI(IniFile& ini, QStringView section) const {
    // Colours are written as signed integers, so an opaque colour appears as a negative number;
    // ReadFromINI casts it back to unsigned.
    ini.WriteInteger(section, u"MinColor", int32_t(minColor_));
    ini.WriteInteger(section, u"MaxColor", int32_t(maxColor_));
    ini.WriteFloat(section, u"Gamma", gamma_);
    ini.WriteBool(section, u"Vert", vert_);
}

void TGammaScale::ReadFromINI(const IniFile& ini, QStringView section) {
    minColor_ = uint32_t(ini.ReadInteger(section, u"MinColor", int32_t(minColor_)));
    maxColor_ = uint32_t(ini.ReadInteger(section, u"MaxColor", int32_t(maxColor_)));
    gamma_ = float(ini.ReadFloat(section, u"Gamma", gamma_));
    vert_ = ini.ReadBool(section, u"Vert", vert_);
    // Shape and range are not read. The cache is rebuilt once after all four keys instead of
    // through each setter.
    UpdateCache();
}

} // namespace lumora::common
