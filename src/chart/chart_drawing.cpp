/*
 * Drawing helpers for the chart and its tools. Most rectangle, line and bitmap helpers forward to
 * common::Canvas with opacity 1 inside the caller's scene; DrawBitmapAt opens and closes its own
 * scene. DrawStraightLine instead goes straight to the canvas's QPainter and fills a rectangle.
 * Colour helpers pick black or white by luma and pass HSV work on to common colour tools. The
 * geometry helpers keep a rectangle inside bounds and convert between Cartesian and polar form.
 */
#include "chart/chart_drawing.h"

#include "common/colour_tools.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora::chart {

void FillRectF(common::Canvas& canvas, const QRectF& r) {
    canvas.FillRect(r, 1.0);
}

void FillRectI(common::Canvas& canvas, const QRect& r) {
    canvas.FillRect(QRectF(r), 1.0);
}

void FrameRectF(common::Canvas& canvas, const QRectF& r) {
    canvas.DrawRect(r, 1.0);
}

void DrawLineXY(common::Canvas& canvas, float x1, float y1, float x2, float y2) {
    canvas.DrawLine(QPointF(x1, y1), QPointF(x2, y2), 1.0);
}

void DrawLineXY(common::Canvas& canvas, float x1, float y1, float x2, float y2, TAlphaColor color) {
    // The stroke colour is saved and restored, so the canvas's stroke is unchanged after the call.
    const TAlphaColor saved = canvas.Stroke().Color;
    canvas.Stroke().Color = color;
    DrawLineXY(canvas, x1, y1, x2, y2);
    canvas.Stroke().Color = saved;
}

void DrawStraightLine(common::Canvas& canvas, float x1, float y1, float x2, float y2,
                      TAlphaColor color) {
    // The canvas's stroke is bypassed entirely; without a painter nothing is drawn.
    QPainter* painter = canvas.Painter();
    if (painter == nullptr)
        return;
    // The ends are rounded and the rectangle includes both; (10.2, 5) to (10.2, 20) gives a
    // rectangle 1 wide and 16 high.
    const double left = std::nearbyint(std::min(x1, x2)), right = std::nearbyint(std::max(x1, x2));
    const double top = std::nearbyint(std::min(y1, y2)), bottom = std::nearbyint(std::max(y1, y2));
    // Opacity is forced to 1 so that the colour's own alpha alone sets the translucency.
    painter->setOpacity(1.0);
    const QRectF r(left, top, right - left + 1, bottom - top + 1);
    // Anything wider than a pixel, and a single pixel, is filled directly; only one-column lines
    // taller than a pixel take the picture path.
    if (r.width() > 1 || r.height() <= 1) {
        painter->fillRect(r, common::ToQColor(color));
        return;
    }
    // A translucent fill one pixel wide goes through one span per row, which the raster
    // engine makes slow; a one-column picture blends in one pass.
    QImage column(1, int(r.height()), QImage::Format_ARGB32_Premultiplied);
    column.fill(common::ToQColor(color));
    painter->drawImage(r.topLeft(), column);
}

common::FillBrush& CanvasFill(common::Canvas& canvas) {
    return canvas.Fill();
}

void StretchBitmap(common::Canvas& canvas, const QRectF& dest, const QImage& bitmap,
                   const QRectF& src) {
    canvas.DrawBitmap(bitmap, src, dest, 1.0, true);
}

void DrawBitmapInRect(common::Canvas& canvas, const QRectF& r, const QImage& bitmap) {
    canvas.DrawBitmap(bitmap, QRectF(0, 0, bitmap.width(), bitmap.height()), r, 1.0, true);
}

void DrawBitmapAt(common::Canvas& canvas, float x, float y, const QImage& bitmap) {
    if (!canvas.BeginScene())
        return;
    canvas.DrawBitmap(bitmap, QRectF(0, 0, bitmap.width(), bitmap.height()),
                      QRectF(x, y, bitmap.width(), bitmap.height()), 1.0, true);
    canvas.EndScene();
}

void KeepRectInside(const QRectF& bounds, QRectF& r) {
    // Each axis gets at most one adjustment. With bounds 0..100, r spanning -10..20 becomes 0..30;
    // r 150 wide gets its left edge set to 0 and keeps its right.
    if (r.width() > bounds.width())
        r.setLeft(bounds.left());
    else if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    else if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    if (r.height() > bounds.height())
        r.setTop(bounds.top());
    else if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    else if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
}

TAlphaColor ContrastTextColor(TAlphaColor color) {
    // The channels are read from bits 16, 8 and 0 of the ARGB value; mid grey 0x80 gives luma
    // 0.502, so black is returned.
    const float r = float((color >> 16) & 0xFF) / 255.0f;
    const float g = float((color >> 8) & 0xFF) / 255.0f;
    const float b = float(color & 0xFF) / 255.0f;
    const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    return luma > 0.5f ? 0xFF000000u : 0xFFFFFFFFu;
}

void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, double& h, double& s, double& v) {
    common::RGBToHSV(r, g, b, h, s, v);
}

void ColorToHSV(TAlphaColor color, double& h, double& s, double& v) {
    common::ColorToHSV(color, h, s, v);
}

void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
    common::HSVToRGB(h, s, v, r, g, b);
}

TAlphaColor HSVToColor(double h, double s, double v) {
    return common::HSVToColor(h, s, v);
}

double Power10(double x) {
    // Example: x = 2 gives about 100, with ordinary floating-point rounding.
    return std::exp(x * std::log(10.0));
}

void CartesianToPolar(double x, double y, double& r, double& theta) {
    r = std::sqrt(x * x + y * y);
    theta = std::atan2(y, x);
    // atan2 returns -pi to pi; negative angles are lifted, so (0, -1) gives 3 pi / 2.
    if (theta < 0)
        theta += 2 * std::numbers::pi;
}

void PolarToCartesian(double r, double theta, double& x, double& y) {
    x = r * std::cos(theta);
    y = r * std::sin(theta);
}

} // namespace lumora::chart
