#pragma once
// Colours shared by the whole program: readable text on a background, a dye's display colour
// from its emission curve, RGB <-> HSV, and a fixed palette of 26 well-distinguishable colours
// for numbered clusters. A colour is 0xAARRGGBB (the layout of QRgb).
#include "common/alpha_color.h"
#include "common/point_f.h"

#include <array>
#include <cstdint>
#include <span>

namespace lumora::common {

constexpr TAlphaColor kOpaqueBlack = 0xFF000000u;
constexpr TAlphaColor kOpaqueWhite = 0xFFFFFFFFu;

// Black or white, whichever stays readable on the background (Rec. 709 luma above 0.5 gives
// black). Alpha is ignored.
TAlphaColor TextColorForBackground(TAlphaColor background);
inline TAlphaColor OpaqueColor(uint32_t color) {
    return color | 0xFF000000u;
}
// The non-negative remainder: -1 gives divisor - 1.
int PositiveMod(int value, int divisor);
// The palette colour of cluster n; numbers cycle through the 26 entries (also negative ones).
TAlphaColor ClusterColor(int n);

// H in degrees 0..360 (-1 for a grey or black), S and V in 0..1.
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, double& h, double& s, double& v);
void ColorToHSV(TAlphaColor color, double& h, double& s, double& v);
void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b);
// 0x00RRGGBB: the caller adds alpha.
uint32_t HSVToColor(double h, double s, double v);

// The visible colour of a wavelength in 0..1 per component; black outside the two limits.
void WavelengthToRGB(double wavelength, double& r, double& g, double& b, double minWavelength,
                     double maxWavelength);
// The colour of a spectrum: the wavelength colours weighted by the positive intensities, the
// strongest component scaled to 255. Opaque black when nothing visible is positive.
TAlphaColor SpectrumColor(std::span<const TPointF> points);

// A 12-bit to 8-bit gamma table, built at start-up with gamma 1.0.
void BuildGammaTable(double gamma, bool identity);
const std::array<uint8_t, 4096>& GammaTable();

} // namespace lumora::common
