#pragma once
// The colour value used throughout: 32 bits $AARRGGBB (alpha in the top byte, then red, green,
// blue), the same layout as QRgb, so QColor::fromRgba and QImage pixels take it unchanged.
#include <cstdint>

namespace lumora::common {

using TAlphaColor = uint32_t;

} // namespace lumora::common
