#pragma once
// Writes a chemical sum formula with its digits as subscripts and its charge signs raised.
#include "common/paint/canvas.h"

#include <QRectF>
#include <QString>

namespace lumora::common {

// Fills r with white and writes text from (x, y) in black in the canvas font (size S): digits at
// 8/10 S and 0.36 S lower, "+" and "-" at 9/10 S and 0.14 S higher, every character following
// the previous one by its own width. Opens its own scene; draws nothing when it cannot. The fill
// colour is black afterwards.
void DrawFormulaText(Canvas& canvas, const QRectF& r, float x, float y, const QString& text);

} // namespace lumora::common
