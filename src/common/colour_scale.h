#pragma once
// Numbers to colours for charts and matrix views. TColorScale looks values up in a fixed
// 1148-step rainbow from dark blue (0, 0, 128) to red; TGammaScale builds a 256-step ramp
// between two colours, interpolated in HSV and shaped by a gamma curve. The drawing of colour
// bars and maps lives in common/gui/colour_scale_drawing.h.
#include "common/alpha_color.h"
#include "common/numeric_arrays.h"

#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <vector>

namespace lumora::common {

class IniFile;

inline constexpr int kRainbowSteps = 1148;
inline constexpr int kRainbowTop = kRainbowSteps - 1;
using TColorTable = std::array<TAlphaColor, kRainbowSteps>;

// The module tables, built once (by the start-up step or on first use) and never changed.
// Red (128, 0, 0) -> red -> yellow -> green -> cyan -> blue.
const TColorTable& RedToBlueTable();
// The same with red and blue exchanged: dark blue -> ... -> red.
const TColorTable& BlueToRedTable();
// Light greys 208..240.
const TColorTable& GreyTable();
// The table TColorScale and RainbowColor read: the blue-to-red table.
const TColorTable& ActivePalette();
void InitColorScaleTables();

// The palette colour of value within min..max (clamped to the range); reverse reads the palette
// backwards. min == max gives the first entry of the red-to-blue table, $FF800000; a NaN value
// gives the lowest colour.
TAlphaColor RainbowColor(double value, double minValue, double maxValue, bool reverse);

enum class TValueFunction { vfLinear, vfSinH, vfExp10 };

class TColorScale {
public:
    explicit TColorScale(bool absValues = false) : AbsValues(absValues) {}

    // Orders the ends; given in falling order the palette is read backwards (Inverted).
    void SetMinMax(double amin, double amax);
    // White for a value of 0 when the range lies above 0 (and is not inverted); otherwise the
    // rainbow colour, of |value| when AbsValues.
    TAlphaColor GetColor(double value) const;
    // The palette entry at index (clamped to 0..1147), counted from the top when inverted.
    TAlphaColor GetColorByIndex(int index) const;
    // Palette indices of the values clamped to the range (neither AbsValues nor Inverted
    // applied); all 0 when the range is a single value.
    IntVector ColorIndices(const DoubleVector& v) const;
    // The colour-bar label of a tick value: an integer and Units, through ValueFunction;
    // "Overflow" where the function would leave the integer range.
    QString TickLabel(double value) const;

    double MaxValue = 1;
    double MinValue = 0;
    bool Inverted = false;
    bool AbsValues = false;
    QString Units;
    TValueFunction ValueFunction = TValueFunction::vfLinear;
    // Called after every SetMinMax; a paint box that shows the bar repaints through it.
    std::function<void()> OnRangeChanged;
};

enum class TGammaShapeType { cstConvex, cstConcave, cstSshape, cstSinverted };

class TGammaScale {
public:
    using TColorArray = std::vector<TAlphaColor>;

    // Blue ($FF0000FF) to red ($FFFF0000), or red to blue with inverse; gamma 1; range 0..255.
    explicit TGammaScale(bool inverse = false);

    float Gamma() const { return gamma_; }
    void SetGamma(float gamma);
    TGammaShapeType Shape() const { return shape_; }
    void SetShape(TGammaShapeType shape);
    TAlphaColor MinColor() const { return minColor_; }
    void SetMinColor(TAlphaColor color);
    TAlphaColor MaxColor() const { return maxColor_; }
    void SetMaxColor(TAlphaColor color);
    bool Vert() const { return vert_; }
    void SetVert(bool vert) { vert_ = vert; }
    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }

    // Stored as given, not reordered.
    void SetMinMax(double amin, double amax);
    void SetMinMaxColors(TAlphaColor amincolor, TAlphaColor amaxcolor);
    // White for 0 when the range starts at 0 or above, otherwise the cache colour of the level.
    TAlphaColor GetColor(double value) const;
    // Level 0..255 of the value within the range (0 for a range of one value).
    int GetColorIndex(double value) const;
    std::vector<TAlphaColor> GetColors(const SingleVector& values) const;
    // Colours of a red-to-blue scale with gamma 5 over the values' own range.
    static std::vector<TAlphaColor> ConvertToColors(const IntVector& values);
    // Non-zero cells become the colour (its 32 bits) of their value over the range of the
    // non-zero cells; zero cells stay 0.
    void ScaleMatrix(IntMatrix& mat);
    // As ScaleMatrix, with the levels spread by histogram equalisation.
    void ScaleMatrixEqualize(IntMatrix& mat);
    // The ramp shape: 0 at x = 0 and 1 at x = 1 for a positive gamma.
    float Gfunction(float x) const;
    const TColorArray& Cache() const { return cache_; }

    // Keys "MinColor", "MaxColor" (signed 32-bit integers), "Gamma", "Vert". Shape is not kept.
    void WriteToINI(IniFile& ini, QStringView section) const;
    void ReadFromINI(const IniFile& ini, QStringView section);

private:
    void UpdateCache();

    TGammaShapeType shape_ = TGammaShapeType::cstConvex;
    float gamma_ = 1.0f;
    bool vert_ = false;
    TAlphaColor maxColor_;
    TAlphaColor minColor_;
    double maxValue_ = 255;
    double minValue_ = 0;
    TColorArray cache_;
};

} // namespace lumora::common
