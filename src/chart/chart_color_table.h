#pragma once
// The chart's own small colour ramp: 256 colours from MinColor to MaxColor interpolated in HSV
// and bent by Gamma. The chart keeps one as its ColorTable for the editor to preview and edit; no
// drawing of the chart reads it. The bar series colour by common::TGammaScale instead, the shared
// colour scale with a shape setting.
#include "common/alpha_color.h"

#include <QRectF>
#include <QString>
#include <array>

namespace lumora::common {
class Canvas;
class IniFile;
} // namespace lumora::common

namespace lumora::chart {

using common::TAlphaColor;

class TKwColorTable {
public:
    // Opaque blue to opaque red, gamma 1, values 0 .. 255.
    TKwColorTable();

    float Gamma() const { return gamma_; }
    // Stores and rebuilds the colours; a gamma of 0 or below becomes 1 at the rebuild.
    void SetGamma(float value);
    TAlphaColor MinColor() const { return minColor_; }
    TAlphaColor MaxColor() const { return maxColor_; }
    void SetMinColor(TAlphaColor value);
    void SetMaxColor(TAlphaColor value);
    void SetMinMaxColors(TAlphaColor minColor, TAlphaColor maxColor);
    bool Vert() const { return vert_; }
    void SetVert(bool value) { vert_ = value; }

    // The value range GetColor maps onto the ramp; no rebuild.
    void SetMinMax(double amin, double amax);
    // The colour of a value; values outside the range take the end colours, an empty range
    // gives MinColor.
    TAlphaColor GetColor(double value) const;
    const std::array<TAlphaColor, 256>& Colors() const { return cache; }

    // "MinColor", "MaxColor" (signed ARGB integers), "Gamma", "Vert" in the section.
    void WriteToINI(common::IniFile& ini, const QString& section) const;
    // Missing keys keep the current values; a failure keeps what was read before it.
    void ReadFromINI(const common::IniFile& ini, const QString& section);
    // The ramp across the rectangle (down it when Vert), MinColor first; takes the rectangle's
    // pixel span as the value range. Opens its own scene.
    void Draw(const QRectF& r, common::Canvas& canvas);

    double MaxValue = 255;
    double MinValue = 0;

private:
    void UpdateCache();

    float gamma_ = 1.0f;
    bool vert_ = false;
    TAlphaColor maxColor_ = 0xFFFF0000u;
    TAlphaColor minColor_ = 0xFF0000FFu;
    std::array<TAlphaColor, 256> cache{};
};

} // namespace lumora::chart
