/*
 * Draws pictures into bitmaps through Canvas: a fitted copy of another bitmap, or a grey rendering
 * of an integer matrix built from ToByteMatrix.
 */
#include "common/gui/bitmap_helpers.h"

#include "common/math_tools.h"
#include "common/paint/canvas.h"
#include "common/rect_rounding.h"

#include <algorithm>

namespace lumora::common {

void DrawBitmapFitted(const QImage& source, QImage& target) {
    if (target.isNull())
        return;
    Canvas canvas(&target);
    if (!canvas.BeginScene())
        return;
    canvas.Fill().Kind = BrushKind::Solid;
    canvas.Fill().Color = 0xFFFFFFFFu;
    canvas.FillRectSquare(QRectF(QPointF(-1, -1), QPointF(target.width(), target.height())));
    if (!source.isNull()) {
        // The larger ratio makes both sides fit and also enlarges a smaller source: 200x100 into
        // 100x100 gives ratio 2, a 100x50 picture at left 0, top 25.
        const double ratio = std::max(double(source.width()) / target.width(),
                                      double(source.height()) / target.height());
        const double w = source.width() / ratio;
        const double h = source.height() / ratio;
        const double left = (target.width() - w) / 2;
        const double top = (target.height() - h) / 2;
        canvas.DrawBitmapInRect(
            RectFToRect(float(left), float(top), float(left + w), float(top + h)), source);
    }
    canvas.EndScene();
}

QImage IntMatrixToBitmap(const IntMatrix& m) {
    QImage bitmap;
    IntMatrixToBitmapInto(m, bitmap);
    return bitmap;
}

void IntMatrixToBitmapInto(const IntMatrix& m, QImage& bitmap) {
    if (m.empty() || m.front().empty())
        return;
    const int width = int(m.front().size());
    const int height = int(m.size());
    bitmap = CreateBitmap(width, height);
    // This black fill is what leaves cells of short rows black; the loop also stops at the width
    // of row 0, cutting longer rows.
    bitmap.fill(0xFF000000u);
    const TByteMatrix bytes = ToByteMatrix(m);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const int n = std::min(width, int(std::min(bytes[size_t(y)].size(), m[size_t(y)].size())));
        for (int x = 0; x < n; ++x) {
            const int grey = bytes[size_t(y)][size_t(x)];
            line[x] = qRgb(grey, grey, grey);
        }
    }
}

QImage::Format GetDefaultPixelFormat() {
    // Reading the format off a throwaway 1x1 bitmap keeps it equal to what CreateBitmap makes.
    return CreateBitmap(1, 1).format();
}

} // namespace lumora::common
