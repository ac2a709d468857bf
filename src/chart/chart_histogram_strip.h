#pragma once
// A histogram drawn as a vertical colour strip inside a bar: every pixel row of the value axis
// that the histogram covers becomes one line whose colour tells the count at that value,
// through a gamma colour ramp or a histogram-equalised rainbow. Only the rows inside the strip's
// rectangle are drawn; the equalised colours come from every level of the strip, counted in runs
// of levels over the same bins, so a far zoom costs no more than a near one and a strip keeps its
// colours when the Y range cuts it.
#include "common/colour_scale.h"
#include "common/numeric_arrays.h"
#include "common/paint/canvas.h"
#include "common/simple_histo.h"

#include <QRectF>

namespace lumora::chart {

// Rows as lines centred in the bar whose half width grows with the count, on a log scale;
// never switched on in this program.
inline constexpr bool kViolinMode = false;
inline constexpr bool kLogViolinWidth = false;

// Colours over 0 .. the histogram's largest count.
void DrawGammaStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                    float yMin, float yMax, bool violin, float gamma, common::TGammaShapeType shape,
                    bool logWidth);
void DrawGammaStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                    float yMin, float yMax, float colMin, float colMax, bool violin, float gamma,
                    common::TGammaShapeType shape, bool logWidth);
void DrawEqualizedStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                        float yMin, float yMax, bool violin, bool logWidth);
// Spreads the values evenly by rank within their own range; skipFirst leaves the first element
// out of the statistics and gives it its neighbour's new value.
void EqualizeIndices(common::IntVector& a, bool skipFirst);
int ViolinHalfWidth(double value, double vMin, double range, double halfWidth, bool logWidth);

} // namespace lumora::chart
