#pragma once
// The chart's drawing toolbox beside text and numbers (chart_text.h): rectangle, line and
// bitmap shortcuts on a canvas, the black-or-white text colour for a background, HSV colours,
// polar coordinates and a power of ten, and the small enumerations the chart and its tools share.
#include "chart/chart_style.h"
#include "common/alpha_color.h"
#include "common/paint/canvas.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <cstdint>

namespace lumora::chart {

using common::TAlphaColor;

// Outline of a cluster tool.
enum class TKwShapeType {
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle,
    stCross
};

// --- rectangles, lines, bitmaps (inside the caller's scene unless said otherwise) ---
void FillRectF(common::Canvas& canvas, const QRectF& r);
void FillRectI(common::Canvas& canvas, const QRect& r);
// All four sides with the stroke.
void FrameRectF(common::Canvas& canvas, const QRectF& r);
void DrawLineXY(common::Canvas& canvas, float x1, float y1, float x2, float y2);
// The stroke colour is set for the call only.
void DrawLineXY(common::Canvas& canvas, float x1, float y1, float x2, float y2, TAlphaColor color);
// A horizontal or vertical line one pixel wide in the colour, ends included, with the pixels
// an aliased line would colour; filled as a rectangle, which is many times faster than
// stroking when the colour is translucent (grid lines).
void DrawStraightLine(common::Canvas& canvas, float x1, float y1, float x2, float y2,
                      TAlphaColor color);
common::FillBrush& CanvasFill(common::Canvas& canvas);
// The source part of the bitmap into the destination, nearest-pixel scaling.
void StretchBitmap(common::Canvas& canvas, const QRectF& dest, const QImage& bitmap,
                   const QRectF& src);
void DrawBitmapInRect(common::Canvas& canvas, const QRectF& r, const QImage& bitmap);
// Opens its own scene; the bitmap unscaled with its top-left at (x, y).
void DrawBitmapAt(common::Canvas& canvas, float x, float y, const QImage& bitmap);
// Moves r inside bounds, axis by axis; a rectangle wider (higher) than bounds keeps its right
// (bottom) edge and starts at bounds' left (top).
void KeepRectInside(const QRectF& bounds, QRectF& r);

// --- colour and geometry ---
// Opaque black on light colours (Rec. 709 luma in single precision above 0.5), else opaque
// white; alpha ignored. Everything the chart draws straight on its background uses it.
TAlphaColor ContrastTextColor(TAlphaColor color);
// H in degrees (-1 for greys), S and V in 0..1.
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, double& h, double& s, double& v);
void ColorToHSV(TAlphaColor color, double& h, double& s, double& v);
void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b);
// The alpha byte of the result is 0.
TAlphaColor HSVToColor(double h, double s, double v);
// e^(x ln 10).
double Power10(double x);
// Theta in 0 .. below 2 pi.
void CartesianToPolar(double x, double y, double& r, double& theta);
void PolarToCartesian(double r, double theta, double& x, double& y);

} // namespace lumora::chart
