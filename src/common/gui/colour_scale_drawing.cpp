/*
 * Renders colour scales as bitmaps: a vertical rainbow legend with eleven tick labels, density and
 * histogram strips, and a gamma scale across a rectangle. The density, histogram and gamma
 * functions set the scale's range from their data or rectangle before asking it for colours, so
 * that range stays on the caller's scale. TColorScaleBox repaints the legend whenever its scale
 * reports a range change.
 */
#include "common/gui/colour_scale_drawing.h"

#include "common/math_tools.h"
#include "common/paint/canvas.h"
#include "common/rounding.h"
#include <algorithm>

#include <cmath>

namespace lumora::common {

namespace {

constexpr TAlphaColor kWhite = 0xFFFFFFFFu;

// Index of the value that pixel column x of w shows, out of n values (n < w).
int ValueForColumn(int x, int n, int w) {
    // Example: n = 3 values across w = 5 columns maps column 2 to value 1, so neighbouring columns
    // repeat values.
    return w > 1 ? Round(double(x) * (n - 1) / (w - 1)) : 0;
}

// Pixel column of value k of n on a width of w (n >= w).
int ColumnForValue(int k, int n, int w) {
    // Example: n = 5 values on w = 3 columns puts values 2 and 4 on columns 1 and 2; values
    // sharing a column overdraw each other.
    return n > 1 ? Round(double(k) * (w - 1) / (n - 1)) : 0;
}

// The pixel row of value v on a height h, for a largest value max; a range without a positive
// top puts every value on the base line.
int RowForValue(double v, double max, int h) {
    const double ratio = max > 0 && std::isfinite(max) ? v / max : 0.0;
    if (!std::isfinite(ratio))
        return h;
    // v = max gives row 0 and v = 0 row h; with h = 100, v = max/2 gives 50. The clamp keeps the
    // product within int range before rounding.
    return Round(std::clamp(h * (1 - ratio), -1e9, 1e9));
}

} // namespace

QImage AsBitmap(const TColorScale& scale, int w, int h) {
    QImage bitmap = CreateBitmap(w, h);
    if (bitmap.isNull())
        return bitmap;
    bitmap.fill(kWhite);
    Canvas canvas(&bitmap);
    if (!canvas.BeginScene())
        return bitmap;
    canvas.Stroke().Kind = BrushKind::Solid;
    canvas.Fill().Kind = BrushKind::Solid;
    const int th = Round(canvas.TextHeight(QStringLiteral("0")));
    const double step = double(h - th) / 10;
    for (int y = 0; y < h; ++y) {
        // The colour range ends th rows short of the full height, so row th already has the top
        // colour and the band above the first tick holds the top label.
        canvas.Stroke().Color = RainbowColor(h - 1 - y, 0, h - 1 - th, false);
        canvas.DrawLine(QPointF(0, y), QPointF(w, y), 100);
    }
    canvas.Stroke().Color = kWhite;
    for (int i = 0; i <= 10; ++i) {
        // Example: h = 110 with th = 10 gives step 10 and ticks at 10, 20, 30 and so on.
        const int tickY = Round(i * step + th);
        canvas.DrawLine(QPointF(0, tickY), QPointF(w, tickY), 100);
        const double fraction = double(10 - i) / 10;
        const double value = scale.Inverted
                                 ? scale.MaxValue - fraction * (scale.MaxValue - scale.MinValue)
                                 : scale.MinValue + fraction * (scale.MaxValue - scale.MinValue);
        const QString label = scale.TickLabel(value);
        const double labelHeight = canvas.TextHeight(label);
        QRectF rect(0, i * step, w, labelHeight);
        // The top label keeps the full-width band; the others shrink to their text width plus 3
        // around the same centre.
        if (i > 0) {
            const double labelWidth = canvas.TextWidth(label) + 3;
            const QPointF centre = rect.center();
            rect = QRectF(centre.x() - labelWidth / 2, centre.y() - labelHeight / 2, labelWidth,
                          labelHeight);
        }
        // The label colour is the bitwise inverse of the rainbow at the rect's top, forced opaque,
        // to contrast with the bar beneath.
        const TAlphaColor under = RainbowColor(h - 1 - Round(rect.top()), 0, h - 1, false);
        canvas.ColoredTextInRect(rect, label, TextAlign::Center, TextAlign::Center,
                                 ~under | 0xFF000000u);
    }
    canvas.EndScene();
    return bitmap;
}

QImage DensityMap(TColorScale& scale, const QRect& r, const DoubleVector& v) {
    if (r.width() <= 0)
        return QImage();
    scale.SetMinMax(0, MaxDouble(v));
    const int w = r.width();
    const int h = r.height();
    QImage bitmap = CreateBitmap(w, h);
    Canvas canvas(&bitmap);
    if (v.empty() || !canvas.BeginScene())
        return bitmap;
    const int n = int(v.size());
    const auto line = [&](int x, double value) {
        // Zero values are drawn white instead of the scale's lowest colour.
        canvas.Stroke().Color = value == 0 ? kWhite : scale.GetColor(value);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, h);
    };
    if (n < w) {
        for (int x = 0; x < w; ++x)
            line(x, v[size_t(ValueForColumn(x, n, w))]);
    } else {
        for (int k = 0; k < n; ++k)
            line(ColumnForValue(k, n, w), v[size_t(k)]);
    }
    canvas.EndScene();
    return bitmap;
}

QImage HistoMap(TColorScale& scale, const QRect& r, const DoubleVector& v,
                TAlphaColor backgroundColor) {
    const int w = r.width();
    const int h = r.height();
    QImage bitmap = CreateBitmap(w, h);
    if (w <= 0)
        return bitmap;
    const double max = MaxDouble(v);
    scale.SetMinMax(0, max);
    Canvas canvas(&bitmap);
    if (!canvas.BeginScene())
        return bitmap;
    canvas.Fill().Color = backgroundColor;
    canvas.FillRectSquare(r);
    if (!v.empty()) {
        const int n = int(v.size());
        // The path starts at the first value's height, so the first LineTo has zero length; each
        // later segment takes the colour of the value it ends at.
        canvas.MoveTo(0, RowForValue(v[0], max, h));
        for (int k = 0; k < n; ++k) {
            canvas.Stroke().Color = scale.GetColor(v[size_t(k)]);
            canvas.LineTo(ColumnForValue(k, n, w), RowForValue(v[size_t(k)], max, h));
        }
    }
    canvas.EndScene();
    return bitmap;
}

void Draw(TGammaScale& scale, const QRectF& r, Canvas& canvas) {
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = BrushKind::Solid;
    const int left = Round(r.left());
    const int top = Round(r.top());
    const int right = Round(r.right());
    const int bottom = Round(r.bottom());
    if (scale.Vert()) {
        // The range is the pixel span, so each row or column is coloured by its own coordinate.
        scale.SetMinMax(top, bottom - 1);
        for (int y = top; y < bottom; ++y) {
            canvas.Stroke().Color = scale.GetColor(y);
            canvas.DrawLinePts(left, y, right - 1, y);
        }
    } else {
        scale.SetMinMax(left, right - 1);
        for (int x = left; x < right; ++x) {
            canvas.Stroke().Color = scale.GetColor(x);
            canvas.DrawLinePts(x, top, x, bottom - 1);
        }
    }
    canvas.EndScene();
}

TColorScaleBox::TColorScaleBox(TColorScale& scale, QWidget* parent)
    : QWidget(parent), scale_(scale) {
    // The box keeps only a reference, so the scale must outlive it.
    scale_.OnRangeChanged = [this] { update(); };
}

TColorScaleBox::~TColorScaleBox() {
    // Clearing the callback keeps the scale from updating a destroyed widget.
    scale_.OnRangeChanged = nullptr;
}

void TColorScaleBox::paintEvent(QPaintEvent*) {
    // The legend is rebuilt at the current widget size on every paint.
    const QImage bar = AsBitmap(scale_, width(), height());
    Canvas canvas(this);
    if (!canvas.BeginScene())
        return;
    canvas.Fill().Color = kWhite;
    canvas.FillRectSquare(QRectF(0, 0, width(), height()));
    canvas.DrawBitmapAt(0, 0, bar);
    canvas.EndScene();
}

} // namespace lumora::common
