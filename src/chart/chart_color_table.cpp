/*
 * Builds a 256-entry colour ramp between a minimum and a maximum colour and maps values onto it.
 * Every setter that changes the gamma or a colour rebuilds the cache at once. The value range set
 * by SetMinMax only affects lookups. The INI methods store and restore the colour settings, and
 * Draw paints the ramp one pixel line at a time.
 */
#include "chart/chart_color_table.h"

#include "chart/chart_drawing.h"
#include "common/gui/canvas.h"
#include "common/ini_file.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>

namespace lumora::chart {

TKwColorTable::TKwColorTable() {
    UpdateCache();
}

void TKwColorTable::SetGamma(float value) {
    gamma_ = value;
    UpdateCache();
}

void TKwColorTable::SetMinColor(TAlphaColor value) {
    minColor_ = value;
    UpdateCache();
}

void TKwColorTable::SetMaxColor(TAlphaColor value) {
    maxColor_ = value;
    UpdateCache();
}

void TKwColorTable::SetMinMaxColors(TAlphaColor minColor, TAlphaColor maxColor) {
    minColor_ = minColor;
    maxColor_ = maxColor;
    UpdateCache();
}

void TKwColorTable::SetMinMax(double amin, double amax) {
    MinValue = amin;
    MaxValue = amax;
}

// Index i gets t = (i / 255)^gamma, and hue, saturation, value and alpha are each interpolated
// linearly by t between the end colours, with no wrap of the hue; with gamma 2, index 128 gets t ≈
// 0.252, so the ramp stays near MinColor longer.
void TKwColorTable::UpdateCache() {
    if (gamma_ <= 0)
        gamma_ = 1;
    double h0, s0, v0, h1, s1, v1;
    ColorToHSV(minColor_, h0, s0, v0);
    ColorToHSV(maxColor_, h1, s1, v1);
    const double a0 = double(minColor_ >> 24);
    const double a1 = double(maxColor_ >> 24);
    for (int i = 0; i < 256; ++i) {
        const float t = float(std::pow(double(i) / 255.0, double(gamma_)));
        const TAlphaColor rgb =
            HSVToColor(h0 + t * (h1 - h0), s0 + t * (s1 - s0), v0 + t * (v1 - v0));
        // Alpha is interpolated apart from the HSV conversion, rounded and put back into the top
        // byte.
        const auto alpha = uint32_t(common::Round(a0 + t * (a1 - a0))) & 0xFFu;
        cache[size_t(i)] = (rgb & 0x00FFFFFFu) | (alpha << 24);
    }
}

// factor stretches the range over 0 .. 255: with MinValue 0 and MaxValue 510, value 255 gives
// position 127.5, rounded to the even 128. Values outside clamp to the ends; NaN and minus
// infinity give index 0, plus infinity 255.
TAlphaColor TKwColorTable::GetColor(double value) const {
    const float factor = MaxValue == MinValue ? 0.0f : float(255.0 / (MaxValue - MinValue));
    const double position = double(factor) * (value - MinValue);
    int index = 0;
    if (std::isfinite(position))
        index = int(std::clamp(std::nearbyint(position), 0.0, 255.0));
    else if (position > 0)
        index = 255;
    return cache[size_t(index)];
}

// Colours are stored as their bit pattern read as signed 32-bit integers, the type ReadInteger
// gives them back in.
void TKwColorTable::WriteToINI(common::IniFile& ini, const QString& section) const {
    ini.WriteInteger(section, u"MinColor", int32_t(minColor_));
    ini.WriteInteger(section, u"MaxColor", int32_t(maxColor_));
    ini.WriteFloat(section, u"Gamma", double(gamma_));
    ini.WriteBool(section, u"Vert", vert_);
}

void TKwColorTable::ReadFromINI(const common::IniFile& ini, const QString& section) {
    // Any exception ends the reading silently; the cache is rebuilt either way, which also turns a
    // stored gamma of 0 or below into 1.
    try {
        gamma_ = float(ini.ReadFloat(section, u"Gamma", double(gamma_)));
        vert_ = ini.ReadBool(section, u"Vert", vert_);
        minColor_ = TAlphaColor(ini.ReadInteger(section, u"MinColor", int32_t(minColor_)));
        maxColor_ = TAlphaColor(ini.ReadInteger(section, u"MaxColor", int32_t(maxColor_)));
    } catch (...) {
    }
    UpdateCache();
}

void TKwColorTable::Draw(const QRectF& r, common::Canvas& canvas) {
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    const int left = int(std::nearbyint(r.left())), right = int(std::nearbyint(r.right()));
    const int top = int(std::nearbyint(r.top())), bottom = int(std::nearbyint(r.bottom()));
    if (vert_) {
        // With top 10 and bottom 110 the range becomes 10 .. 109, so each of the 100 lines takes
        // its own step of the ramp from first to last colour. MinValue and MaxValue keep this
        // pixel range after drawing.
        SetMinMax(top, bottom - 1);
        for (int y = top; y < bottom; ++y)
            DrawLineXY(canvas, float(r.left()), float(y), float(r.right() - 1), float(y),
                       GetColor(y));
    } else {
        SetMinMax(left, right - 1);
        for (int x = left; x < right; ++x)
            DrawLineXY(canvas, float(x), float(r.top()), float(x), float(r.bottom() - 1),
                       GetColor(x));
    }
    canvas.EndScene();
}

} // namespace lumora::chart
