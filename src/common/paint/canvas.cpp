/*
 * Wraps a QPainter in a scene-counted drawing surface. The outermost BeginScene either starts a
 * painter the canvas owns on its paint device or checks that a borrowed painter is already active;
 * nested calls only count, and the matching last EndScene ends an owned painter. Each draw call
 * first applies opacity and antialiasing, then uses a QPen built from the stroke settings or the
 * fill colour, and skips the call when the relevant kind is None. The pen-position calls share one
 * position across all canvases.
 */
#include "common/paint/canvas.h"

#include <QFontMetricsF>
#include <algorithm>

namespace lumora::common {

namespace {

// One pen position for every canvas of the program: drawing code moves on one canvas and
// draws on another.
QPointF gPenPos(0, 0);

Qt::PenStyle ToPenStyle(StrokeDash dash) {
    switch (dash) {
    case StrokeDash::Solid:
        return Qt::SolidLine;
    case StrokeDash::Dash:
        return Qt::DashLine;
    case StrokeDash::Dot:
        return Qt::DotLine;
    case StrokeDash::DashDot:
        return Qt::DashDotLine;
    case StrokeDash::DashDotDot:
        return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

// Leading and Trailing map to left and right; Center falls through to the centring value after the
// switch.
Qt::Alignment ToHorizontal(TextAlign align) {
    switch (align) {
    case TextAlign::Leading:
        return Qt::AlignLeft;
    case TextAlign::Trailing:
        return Qt::AlignRight;
    case TextAlign::Center:
        break;
    }
    return Qt::AlignHCenter;
}

Qt::Alignment ToVertical(TextAlign align) {
    switch (align) {
    case TextAlign::Leading:
        return Qt::AlignTop;
    case TextAlign::Trailing:
        return Qt::AlignBottom;
    case TextAlign::Center:
        break;
    }
    return Qt::AlignVCenter;
}

QFont DefaultFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

} // namespace

// Sizes below 1 give a null image. A new QImage holds undefined pixels, so the fill makes it start
// fully transparent.
QImage CreateBitmap(int width, int height) {
    if (width < 1 || height < 1)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

Canvas::Canvas(QPaintDevice* device) : device_(device), font_(DefaultFont()) {}

// A borrowed painter is never begun or ended here; the caller's own painting owns it.
Canvas::Canvas(QPainter& activePainter)
    : device_(activePainter.device()), painter_(&activePainter), borrowed_(true),
      font_(DefaultFont()) {}

// Ends an owned painter that unmatched BeginScene calls left active before it is destroyed.
Canvas::~Canvas() {
    if (!borrowed_ && ownPainter_ && ownPainter_->isActive())
        ownPainter_->end();
}

// Only the outermost call (sceneCount_ 0) checks the device or painter; later calls inside a scene
// only raise the count. Each successful call needs one EndScene.
bool Canvas::BeginScene() {
    if (sceneCount_ == 0 && !borrowed_) {
        // A null image or a zero-sized widget has nothing to paint on.
        if (device_ == nullptr || device_->paintingActive() || device_->width() <= 0 ||
            device_->height() <= 0)
            return false;
        if (!ownPainter_)
            ownPainter_ = std::make_unique<QPainter>();
        // The painter object is kept between scenes and only begun again; a failed begin returns
        // before the count rises, so it stays at 0.
        if (!ownPainter_->begin(device_))
            return false;
        painter_ = ownPainter_.get();
    } else if (sceneCount_ == 0 && (painter_ == nullptr || !painter_->isActive())) {
        return false;
    }
    ++sceneCount_;
    return true;
}

void Canvas::EndScene() {
    // Unmatched EndScene calls are ignored, so the count never goes negative.
    if (sceneCount_ == 0)
        return;
    // A borrowed painter stays set after its last scene; only an owned one is ended and dropped.
    if (--sceneCount_ == 0 && !borrowed_) {
        ownPainter_->end();
        painter_ = nullptr;
    }
}

int Canvas::Width() const {
    return device_ ? device_->width() : 0;
}

int Canvas::Height() const {
    return device_ ? device_->height() : 0;
}

QPen Canvas::MakePen() const {
    if (stroke_.Kind == BrushKind::None)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(stroke_.Color));
    pen.setWidthF(stroke_.Thickness);
    pen.setStyle(ToPenStyle(stroke_.Dash));
    pen.setCapStyle(stroke_.Cap);
    pen.setJoinStyle(stroke_.Join);
    return pen;
}

// Opacity is clamped, e.g. 1.7 to 1.0 and -0.2 to 0. Antialiasing is set on every call so the
// canvas flag wins over whatever the painter carried before.
bool Canvas::Prepare(double opacity) {
    QPainter* painter = Painter();
    if (painter == nullptr)
        return false;
    painter->setOpacity(std::clamp(opacity, 0.0, 1.0));
    painter->setRenderHint(QPainter::Antialiasing, antialiased_);
    return true;
}

void Canvas::Clear(TAlphaColor color) {
    QPainter* painter = Painter();
    if (painter == nullptr)
        return;
    painter->save();
    // Source composition replaces pixels, alpha included, instead of blending, so a transparent
    // colour erases. Save and restore keep the mode and opacity from reaching later calls.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setOpacity(1.0);
    painter->fillRect(QRectF(0, 0, Width(), Height()), ToQColor(color));
    painter->restore();
}

void Canvas::DrawLine(QPointF from, QPointF to, double opacity) {
    if (!Prepare(opacity) || stroke_.Kind == BrushKind::None)
        return;
    painter_->setPen(MakePen());
    painter_->drawLine(from, to);
}

void Canvas::DrawRect(const QRectF& rect, double opacity) {
    if (!Prepare(opacity) || stroke_.Kind == BrushKind::None)
        return;
    painter_->setPen(MakePen());
    // No brush, so a brush left on the painter by an earlier fill does not fill the outline.
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(rect);
}

void Canvas::FillRect(const QRectF& rect, double opacity) {
    if (!Prepare(opacity) || fill_.Kind == BrushKind::None)
        return;
    painter_->fillRect(rect, ToQColor(fill_.Color));
}

void Canvas::DrawEllipse(const QRectF& rect, double opacity) {
    if (!Prepare(opacity) || stroke_.Kind == BrushKind::None)
        return;
    painter_->setPen(MakePen());
    painter_->setBrush(Qt::NoBrush);
    painter_->drawEllipse(rect);
}

void Canvas::FillEllipse(const QRectF& rect, double opacity) {
    if (!Prepare(opacity) || fill_.Kind == BrushKind::None)
        return;
    // No pen, so the fill gets no outline from the stroke settings of an earlier call.
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(ToQColor(fill_.Color));
    painter_->drawEllipse(rect);
}

void Canvas::DrawPolygon(const QPolygonF& polygon, double opacity) {
    if (!Prepare(opacity) || stroke_.Kind == BrushKind::None)
        return;
    painter_->setPen(MakePen());
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPolygon(polygon);
}

void Canvas::FillPolygon(const QPolygonF& polygon, double opacity) {
    if (!Prepare(opacity) || fill_.Kind == BrushKind::None)
        return;
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(ToQColor(fill_.Color));
    painter_->drawPolygon(polygon);
}

void Canvas::DrawPath(const QPainterPath& path, double opacity) {
    if (!Prepare(opacity) || stroke_.Kind == BrushKind::None)
        return;
    painter_->strokePath(path, MakePen());
}

void Canvas::FillPath(const QPainterPath& path, double opacity) {
    if (!Prepare(opacity) || fill_.Kind == BrushKind::None)
        return;
    painter_->fillPath(path, ToQColor(fill_.Color));
}

void Canvas::FillText(const QRectF& rect, const QString& text, bool wordWrap, double opacity,
                      TextAlign horizontal, TextAlign vertical) {
    if (!Prepare(opacity) || fill_.Kind == BrushKind::None)
        return;
    // TextDontClip lets text run past rect. The fill colour is the text colour, so a fill kind of
    // None draws no text.
    int flags = int(ToHorizontal(horizontal) | ToVertical(vertical)) | Qt::TextDontClip;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    painter_->setFont(font_);
    painter_->setPen(ToQColor(fill_.Color));
    painter_->drawText(rect, flags, text);
}

void Canvas::DrawBitmap(const QImage& bitmap, const QRectF& source, const QRectF& destination,
                        double opacity, bool highSpeed) {
    if (bitmap.isNull() || !Prepare(opacity))
        return;
    // When highSpeed is set, smooth scaling is off for sizes where source and destination differ.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    painter_->drawImage(destination, bitmap, source);
}

double Canvas::TextWidth(const QString& text) const {
    return QFontMetricsF(font_).horizontalAdvance(text);
}

double Canvas::TextHeight(const QString& text) const {
    // The line height, whatever the characters: labels of one row line up.
    Q_UNUSED(text);
    return QFontMetricsF(font_).height();
}

void Canvas::SaveState() {
    if (QPainter* painter = Painter())
        painter->save();
}

void Canvas::RestoreState() {
    if (QPainter* painter = Painter())
        painter->restore();
}

void Canvas::IntersectClipRect(const QRectF& rect) {
    if (QPainter* painter = Painter())
        painter->setClipRect(rect, Qt::IntersectClip);
}

void Canvas::MoveTo(int x, int y) {
    gPenPos = QPointF(x, y);
}

// Draws from the shared pen position, which may have been set on another canvas, and moves it to
// the end point even when the line is skipped.
void Canvas::LineTo(int x, int y) {
    const QPointF to(x, y);
    DrawLine(gPenPos, to, 1.0);
    gPenPos = to;
}

void Canvas::DrawLinePts(QPointF p1, QPointF p2) {
    DrawLine(p1, p2, 1.0);
}

void Canvas::DrawLinePts(float x1, float y1, float x2, float y2) {
    DrawLine(QPointF(x1, y1), QPointF(x2, y2), 1.0);
}

void Canvas::DrawLinePts(int x1, int y1, int x2, int y2) {
    DrawLine(QPointF(x1, y1), QPointF(x2, y2), 1.0);
}

// Draws the rectangle's diagonal from top-left to bottom-right; the new stroke colour stays set
// for later strokes.
void Canvas::DrawColoredLine(const QRectF& rect, TAlphaColor color) {
    stroke_.Color = color;
    DrawLine(rect.topLeft(), QPointF(rect.right(), rect.bottom()), 1.0);
}

void Canvas::FillRectSquare(const QRectF& rect) {
    FillRect(rect, 1.0);
}

void Canvas::FillRectSquare(const QRect& rect) {
    FillRect(QRectF(rect), 1.0);
}

void Canvas::TextInRect(const QRectF& rect, const QString& text) {
    FillText(rect, text, false, 1.0, TextAlign::Leading, TextAlign::Center);
}

void Canvas::TextInRectAligned(const QRectF& rect, const QString& text, TextAlign horizontal,
                               TextAlign vertical) {
    FillText(rect, text, false, 1.0, horizontal, vertical);
}

void Canvas::ColoredTextInRect(const QRectF& rect, const QString& text, TextAlign horizontal,
                               TextAlign vertical, TAlphaColor color) {
    // Only this call's text uses color; the previous fill colour comes back afterwards.
    const TAlphaColor previous = fill_.Color;
    fill_.Color = color;
    TextInRectAligned(rect, text, horizontal, vertical);
    fill_.Color = previous;
}

// The text box runs from (x, y) to rect's bottom-right corner, with the text left-aligned and
// vertically centred.
void Canvas::TextRect(const QRectF& rect, float x, float y, const QString& text) {
    TextInRect(QRectF(QPointF(x, y), QPointF(rect.right(), rect.bottom())), text);
}

void Canvas::DrawBitmapAt(int x, int y, const QImage& bitmap) {
    // Opens and closes its own scene, so it works outside one; inside a scene it only raises and
    // lowers the count. The bitmap is drawn at its natural size.
    if (!BeginScene())
        return;
    DrawBitmap(bitmap, QRectF(0, 0, bitmap.width(), bitmap.height()),
               QRectF(x, y, bitmap.width(), bitmap.height()), 1.0, true);
    EndScene();
}

// Scales the whole bitmap to rect and, unlike DrawBitmapAt, opens no scene of its own.
void Canvas::DrawBitmapInRect(const QRect& rect, const QImage& bitmap) {
    DrawBitmap(bitmap, QRectF(0, 0, bitmap.width(), bitmap.height()), QRectF(rect), 1.0, true);
}

QPointF PenPos() {
    return gPenPos;
}

} // namespace lumora::common
