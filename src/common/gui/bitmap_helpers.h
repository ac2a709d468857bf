#pragma once
// Bitmaps from bitmaps and from integer matrices.
#include "common/numeric_arrays.h"

#include <QImage>

namespace lumora::common {

// Fills all of target white and draws source into it at the largest size that fits with its
// aspect ratio kept, centred, on whole pixels. Nothing is drawn from a null source; nothing
// happens to a null target.
void DrawBitmapFitted(const QImage& source, QImage& target);
// A grey picture of the matrix: one pixel per cell (width the length of row 0), the smallest
// value black and the largest white. A matrix without cells gives a null picture.
QImage IntMatrixToBitmap(const IntMatrix& m);
// The same into the given bitmap, which is resized; left as it is when the matrix has no cells.
// Cells missing from a short row stay black.
void IntMatrixToBitmapInto(const IntMatrix& m, QImage& bitmap);
// The pixel format of a new bitmap.
QImage::Format GetDefaultPixelFormat();

} // namespace lumora::common
