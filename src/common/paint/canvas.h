#pragma once
// A drawing surface in the vocabulary the drawing code of the system is written in: a stroke, a
// fill and a font that stay set between drawing scenes, scenes that nest, and the classic
// desktop shortcuts (Pen, Brush, MoveTo/LineTo, square rectangle fills, text in a rectangle,
// bitmap placement).
//
// A Canvas draws on any paint device (a QImage, a widget inside its paint event, a printer)
// through one QPainter that exists only while a scene is open: the first BeginScene opens it,
// the matching last EndScene closes it, because a QImage takes one active painter at a time.
// Every drawing call outside a scene does nothing.
//
// Lines and fills are drawn aliased by default, so that a line from (0, y) to (w, y) colours
// exactly pixel row y and a fill of (x1, y1, x2, y2) exactly the pixels x1..x2-1, y1..y2-1.
// Font sizes are pixels.
#include "common/alpha_color.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <memory>

namespace lumora::common {

enum class TextAlign { Center, Leading, Trailing };
enum class BrushKind { None, Solid };
enum class StrokeDash { Solid, Dash, Dot, DashDot, DashDotDot };

struct StrokeBrush {
    BrushKind Kind = BrushKind::Solid;
    TAlphaColor Color = 0xFF000000;
    float Thickness = 1.0f;
    StrokeDash Dash = StrokeDash::Solid;
    Qt::PenCapStyle Cap = Qt::FlatCap;
    Qt::PenJoinStyle Join = Qt::MiterJoin;
};

struct FillBrush {
    BrushKind Kind = BrushKind::Solid;
    TAlphaColor Color = 0xFF000000;
};

inline QColor ToQColor(TAlphaColor color) {
    return QColor::fromRgba(color);
}
inline TAlphaColor ToAlphaColor(const QColor& color) {
    return color.rgba();
}

// A new bitmap of the pixel format every bitmap of the system has (premultiplied ARGB), all
// pixels transparent black. A size below 1 gives an empty (null) image.
QImage CreateBitmap(int width, int height);

class Canvas {
public:
    // Draws on the device; the device must outlive the canvas. A widget can only be drawn on
    // inside its paint event.
    explicit Canvas(QPaintDevice* device);
    // Draws through a painter that is already active (a print job, a paint event that made its
    // own painter). Scenes are only counted; the painter is never ended here.
    explicit Canvas(QPainter& activePainter);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // --- scenes ---
    // True when a scene is open afterwards. False (nothing opened) when the device cannot be
    // painted on: a null image, or one that another painter is drawing on.
    bool BeginScene();
    void EndScene();
    int SceneCount() const { return sceneCount_; }
    // The open painter, for drawing the wrapper does not cover; null outside a scene.
    QPainter* Painter() const { return sceneCount_ > 0 ? painter_ : nullptr; }

    int Width() const;
    int Height() const;

    // --- state kept across scenes ---
    StrokeBrush& Stroke() { return stroke_; }
    const StrokeBrush& Stroke() const { return stroke_; }
    FillBrush& Fill() { return fill_; }
    const FillBrush& Fill() const { return fill_; }
    QFont& Font() { return font_; }
    const QFont& Font() const { return font_; }
    // Smooth edges for curves where exact pixels do not matter; off by default.
    void SetAntialiased(bool on) { antialiased_ = on; }
    bool Antialiased() const { return antialiased_; }

    // --- drawing primitives (opacity 0..1; larger values count as 1) ---
    void Clear(TAlphaColor color);
    void DrawLine(QPointF from, QPointF to, double opacity);
    void DrawRect(const QRectF& rect, double opacity);
    void FillRect(const QRectF& rect, double opacity);
    void DrawEllipse(const QRectF& rect, double opacity);
    void FillEllipse(const QRectF& rect, double opacity);
    void DrawPolygon(const QPolygonF& polygon, double opacity);
    void FillPolygon(const QPolygonF& polygon, double opacity);
    void DrawPath(const QPainterPath& path, double opacity);
    void FillPath(const QPainterPath& path, double opacity);
    // Text in the fill colour and the font, placed in the rectangle by the two alignments; not
    // clipped to the rectangle.
    void FillText(const QRectF& rect, const QString& text, bool wordWrap, double opacity,
                  TextAlign horizontal, TextAlign vertical);
    // The source part of the bitmap stretched into the destination; highSpeed picks the fast
    // nearest-pixel scaling over smooth scaling.
    void DrawBitmap(const QImage& bitmap, const QRectF& source, const QRectF& destination,
                    double opacity, bool highSpeed);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Clipping lasts until the matching RestoreState or the end of the scene.
    void SaveState();
    void RestoreState();
    void IntersectClipRect(const QRectF& rect);

    // --- classic desktop vocabulary ---
    StrokeBrush& Pen() { return stroke_; }
    FillBrush& Brush() { return fill_; }
    // The pen position is one for the whole program, shared by every canvas (see PenPos).
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y) at full opacity; the pen then stands at (x, y).
    void LineTo(int x, int y);
    void DrawLinePts(QPointF p1, QPointF p2);
    void DrawLinePts(float x1, float y1, float x2, float y2);
    void DrawLinePts(int x1, int y1, int x2, int y2);
    // Sets the stroke colour (it stays set) and draws from the top-left to the bottom-right
    // corner of the rectangle.
    void DrawColoredLine(const QRectF& rect, TAlphaColor color);
    void FillRectSquare(const QRectF& rect);
    void FillRectSquare(const QRect& rect);
    // Leading, vertically centred, no word wrap, full opacity.
    void TextInRect(const QRectF& rect, const QString& text);
    void TextInRectAligned(const QRectF& rect, const QString& text, TextAlign horizontal,
                           TextAlign vertical);
    // Writes in the given colour; the fill colour is put back afterwards.
    void ColoredTextInRect(const QRectF& rect, const QString& text, TextAlign horizontal,
                           TextAlign vertical, TAlphaColor color);
    // TextInRect into the rectangle from (x, y) to the bottom-right corner of rect.
    void TextRect(const QRectF& rect, float x, float y, const QString& text);
    // Opens its own scene (nothing when it cannot) and draws the bitmap unscaled with its
    // top-left corner at (x, y).
    void DrawBitmapAt(int x, int y, const QImage& bitmap);
    // The whole bitmap stretched into the rectangle, fast scaling, inside the caller's scene.
    void DrawBitmapInRect(const QRect& rect, const QImage& bitmap);

private:
    bool Prepare(double opacity);
    QPen MakePen() const;

    QPaintDevice* device_ = nullptr;
    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    bool borrowed_ = false;
    int sceneCount_ = 0;
    StrokeBrush stroke_;
    FillBrush fill_;
    QFont font_;
    bool antialiased_ = false;
};

// The program-wide pen position of MoveTo/LineTo, (0, 0) until the first MoveTo or LineTo.
QPointF PenPos();

} // namespace lumora::common
