/*
 * Converts real coordinates to whole pixels through the checked half-to-even Round, rounding the
 * edges rather than the width and height.
 */
#include "common/rect_rounding.h"

#include "common/rounding.h"

namespace lumora::common {

QPoint PointFToPoint(float x, float y) {
    return QPoint(Round(x), Round(y));
}

QRect RectFToRect(float left, float top, float right, float bottom) {
    const int l = Round(left);
    const int t = Round(top);
    return QRect(l, t, Round(right) - l, Round(bottom) - t);
}

} // namespace lumora::common
