#pragma once
// A point of a sampled curve: two single-precision values, X first (for spectra the wavelength
// in nm), then Y (the intensity). The same 8 bytes are what the dye files store per point.
namespace lumora::common {

struct TPointF {
    float X = 0.0f;
    float Y = 0.0f;
    bool operator==(const TPointF&) const = default;
};

} // namespace lumora::common
