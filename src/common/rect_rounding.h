#pragma once
// Real points and rectangles to whole pixels, each coordinate rounded half to even.
#include <QPoint>
#include <QRect>

namespace lumora::common {

// Raises lumora::Error "Invalid floating point operation" for a coordinate that is not finite
// or outside the integer range, as every rounding does.
QPoint PointFToPoint(float x, float y);
// Right and bottom are edges, as in the real form: (0.5, 1.5, 2.5, 3.5) gives the rectangle from
// (0, 2) to (2, 4), that is 2 by 2 pixels at (0, 2).
QRect RectFToRect(float left, float top, float right, float bottom);

} // namespace lumora::common
