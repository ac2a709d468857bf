/*
 * Draws a sum formula one character at a time, resizing the canvas font for digits and charge
 * signs and restoring it after each one.
 */
#include "common/gui/formula_text.h"

#include "common/rect_rounding.h"

#include <QFont>
#include <QFontInfo>
#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

double PixelSize(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

void SetPixelSize(QFont& font, double size) {
    // Qt takes whole pixels; the nearest one, halves to even.
    font.setPixelSize(std::max(1, int(std::nearbyint(size))));
}

} // namespace

void DrawFormulaText(Canvas& canvas, const QRectF& r, float x, float y, const QString& text) {
    if (!canvas.BeginScene())
        return;
    canvas.Fill().Color = 0xFFFFFFFFu;
    canvas.FillRectSquare(r);
    const QFont held = canvas.Font();
    const double size = PixelSize(held);
    canvas.Fill().Color = 0xFF000000u;

    double penX = x;
    for (const QChar c : text) {
        double charY = y;
        if (c >= u'0' && c <= u'9') {
            const double s = 0.8 * size;
            SetPixelSize(canvas.Font(), s);
            // For a 20 px font: s = 16, so the digit sits |128 - 200| / 10 = 7.2 px lower.
            charY = y + std::fabs(8 * s - 10 * size) / 10;
        } else if (c == u'+' || c == u'-') {
            const double s = 0.9 * size;
            SetPixelSize(canvas.Font(), s);
            // For a 20 px font: s = 18, so the sign sits |144 - 200| / 20 = 2.8 px higher.
            charY = y - std::fabs(8 * s - 10 * size) / 20;
        }
        const double w = canvas.TextWidth(QString(c));
        const QRect cell =
            RectFToRect(float(penX), float(r.top()), float(penX + w), float(r.bottom()));
        canvas.TextRect(QRectF(cell), float(penX), float(charY), QString(c));
        penX += w;
        // Restored after every character, so each size is taken from the held font and not from
        // the previous character's.
        canvas.Font() = held;
    }
    canvas.EndScene();
}

} // namespace lumora::common
