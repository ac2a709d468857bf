#pragma once
// Text and numbers on a chart canvas: text at an anchor point, rotated text, text in boxes, and
// numbers with a large decimal exponent drawn as a mantissa followed by a power of ten with a
// superscript exponent. The axis-label variants skip a label that would collide with its
// neighbour and return the rectangle to remember for the next call.
//
// Every routine draws inside the caller's scene (except TextOutRotated, which opens its own) and
// puts back every canvas setting it changes (fill colour, font size, matrix).
//
// Text is measured through a TextMeasurer. The default one asks the canvas font; tests install
// a fixed-width one with ScopedTextMeasurer so that layouts whose numbers depend on text width
// do not depend on the fonts of the machine.
#include "common/alpha_color.h"
#include "common/paint/canvas.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace lumora::chart {

using common::TAlphaColor;
using common::TextAlign;

// Width and height of a text in a font, in pixels.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual QSizeF Extent(const QFont& font, const QString& text) const = 0;
};

// The measurer in use: the installed one, else the font metrics of the font.
const TextMeasurer& CurrentTextMeasurer();

// Installs a measurer for its lifetime (tests); scopes nest and restore the previous one.
class ScopedTextMeasurer {
public:
    explicit ScopedTextMeasurer(const TextMeasurer& measurer);
    ~ScopedTextMeasurer();
    ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
    ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
    const TextMeasurer* previous_;
};

// Anchor codes of TextOutAligned and the number labels: horizontal 0 = the point is the left
// edge, 1 = centred, 2 = the point is the right edge; vertical 0 = top edge, 1 = centred,
// 2 = bottom edge.
constexpr int kAnchorNear = 0;
constexpr int kAnchorCentre = 1;
constexpr int kAnchorFar = 2;

// A font's size in its own unit: pixels when it has a pixel size, else points.
double FontSizeOf(const QFont& font);
// Sets the size in the font's own unit, so a point size stays a point size.
void SetFontSize(QFont& font, int size);

QSizeF TextExtentF(const common::Canvas& canvas, const QString& text);
// Each side rounded half up to whole pixels.
QSize TextExtentRounded(const common::Canvas& canvas, const QString& text);
void TextOutAt(common::Canvas& canvas, float x, float y, const QString& text);
void TextOutAligned(common::Canvas& canvas, int x, int y, int hAlign, int vAlign,
                    const QString& text);
// The text turned counter-clockwise by angle degrees, its (turned) top-left corner on (x, y).
void TextOutRotated(common::Canvas& canvas, float x, float y, const QString& text, float angle);
void TextInRect(common::Canvas& canvas, const QRectF& r, const QString& text, TextAlign hAlign,
                TextAlign vAlign);
void TextInRectColored(common::Canvas& canvas, const QRectF& r, const QString& text,
                       TextAlign hAlign, TextAlign vAlign, TAlphaColor color);
void FilledTextRect(common::Canvas& canvas, const QRectF& r, const QString& text, TextAlign hAlign,
                    TextAlign vAlign, TAlphaColor textColor, TAlphaColor backColor);
void TextLabelBox(common::Canvas& canvas, float x, float y, const QString& text, TextAlign hAlign,
                  TextAlign vAlign, TAlphaColor textColor, TAlphaColor backColor);

// --- numbers ---

// A value cut to `precision` significant digits, halves rounded away from zero, as the number
// routines see it: the digits without trailing zeros (empty for zero) and the scientific
// exponent E (value = d0.d1d2... x 10^E; zero has E = -1).
struct DecimalDigits {
    bool negative = false;
    QString digits;
    int exponent = -1;
};
DecimalDigits ToDecimalDigits(double value, int precision);

// How NumberOut writes a value: the fixed text, or (exponent form) a mantissa before the power
// of ten 10^exponent. `special` marks an infinity or NaN, written as plain text.
struct NumberText {
    bool exponentForm = false;
    QString text; // the fixed text, or the mantissa ("" when it would be "1*")
    int exponent = 0;
};
NumberText FormatNumber(double value, int precision);

// Raise lumora::Error "NumberOut failed" / "NumberExtent failed" when anything inside fails.
void NumberOut(common::Canvas& canvas, double value, int precision, float x, float y);
QSizeF NumberExtent(const common::Canvas& canvas, double value, int precision);
void PowerOut(common::Canvas& canvas, float x, float y, int base, int exponent);
QSizeF PowerExtent(const common::Canvas& canvas, int base, int exponent);

// A number at (x, y) with the anchor codes, drawn only when it clears the previous label by more
// than 8 pixels; returns the new label's rectangle, or lastRect when nothing was drawn.
QRectF HorzNumberLabel(common::Canvas& canvas, float x, float y, int hAlign, int vAlign,
                       double value, int precision, const QRectF& lastRect);
// A number drawn when it lies wholly above the previous label (or there is none) and does not
// overlap `reserved` (a zero value always draws).
QRectF VertNumberLabel(common::Canvas& canvas, float x, float y, int hAlign, int vAlign,
                       double value, int precision, const QRectF& lastRect, const QRectF& reserved);

} // namespace lumora::chart
