/*
 * Draws and measures chart text and numbers on a common::Canvas. Every width goes through
 * CurrentTextMeasurer, so one ScopedTextMeasurer changes the measuring for all routines at once. A
 * number passes through ToDecimalDigits, then FormatNumber, which picks fixed text or a mantissa
 * with a power of ten. NumberOut draws those pieces and NumberExtent measures the same pieces, so
 * the space kept for a label matches what is drawn. The axis-label routines measure a label, place
 * its box by the anchor codes, draw it only when it clears the previous label, and return the
 * rectangle that the next call needs.
 */
#include "chart/chart_text.h"

#include "common/error.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <charconv>
#include <cmath>
#include <numbers>

namespace lumora::chart {

namespace {

class FontMetricsMeasurer final : public TextMeasurer {
public:
    QSizeF Extent(const QFont& font, const QString& text) const override {
        const QFontMetricsF metrics(font);
        // The line height, whatever the characters, so labels of one row line up.
        return QSizeF(metrics.horizontalAdvance(text), metrics.height());
    }
};

const FontMetricsMeasurer kFontMetrics;
// Read by CurrentTextMeasurer; while it is null, kFontMetrics is used.
const TextMeasurer* gMeasurer = nullptr; // a test's measurer; main thread only

// Halves go up for negatives too: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v) {
    return int(std::floor(v + 0.5));
}

// The nearest whole size in the font's own unit, halves away from zero, used for the three-quarter
// superscript size.
int FontSize(const QFont& font) {
    return int(std::lround(FontSizeOf(font)));
}

// A fixed-notation text of a value: the digits padded as the label layout wants (see
// FormatNumber).
QString FixedDigitsText(const DecimalDigits& d, int precision) {
    QString s;
    if (d.negative)
        s += u'-';
    // Positions past the stored digits read as '0', so stripped trailing zeros come back up to
    // `precision` digits: 1.5 at precision 3 (digits "15", exponent 0) writes "1", ".", "5", "0",
    // giving "1.50".
    auto digit = [&](int i) { return i < d.digits.size() ? d.digits[i] : QChar(u'0'); };
    const int e = d.exponent;
    // Zero, and any precision below 1, has no digits and prints as "0".
    if (d.digits.isEmpty())
        return s + u'0';
    // The whole part is exponent + 1 digits, and a fraction follows only when that is fewer than
    // `precision` digits, so 123 at precision 3 stays "123".
    if (e >= 0) {
        for (int i = 0; i <= e; ++i)
            s += digit(i);
        if (e < precision - 1) {
            s += u'.';
            for (int i = e + 1; i < precision; ++i)
                s += digit(i);
        }
    } else {
        // Below 1 there are -e-1 zeros after the point, then the significant digits: 0.0123 at
        // precision 2 (digits "12", exponent -2) gives "0.012".
        s += QStringLiteral("0.");
        s += QString(-e - 1, u'0');
        s += d.digits.left(precision);
    }
    return s;
}

QString MantissaText(const DecimalDigits& d, int precision) {
    QString s;
    if (d.negative)
        s += u'-';
    // The first digit, then a fraction only when the second digit is 1 to 9: 12000 at precision 3
    // (digits "12") gives "1.2*", with '*' written before the power of ten.
    s += d.digits.isEmpty() ? QChar(u'0') : d.digits[0];
    if (precision > 1 && d.digits.size() > 1 && d.digits[1] >= u'1' && d.digits[1] <= u'9') {
        s += u'.';
        s += d.digits.mid(1, precision - 1);
    }
    s += u'*';
    // A bare 1 is dropped, so 100000 draws as just 10^5 and NumberText.text is empty.
    if (s == QStringLiteral("1*"))
        s.clear();
    return s;
}

QString SpecialText(double value) {
    // Only non-finite values arrive here from FormatNumber, so any value that is not NaN is an
    // infinity, and its sign picks the text.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
}

QPointF AnchorOrigin(float x, float y, int hAlign, int vAlign, QSizeF size) {
    double ox = x, oy = y;
    // kAnchorNear leaves the point as the top-left corner; centre and far move it back by half or
    // all of the size. The arithmetic stays in double, unlike TextOutAligned.
    if (hAlign == kAnchorCentre)
        ox = x - size.width() / 2;
    else if (hAlign == kAnchorFar)
        ox = x - size.width();
    if (vAlign == kAnchorCentre)
        oy = y - size.height() / 2;
    else if (vAlign == kAnchorFar)
        oy = y - size.height();
    return QPointF(ox, oy);
}

// Rectangles that only touch do not intersect.
bool Intersects(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

} // namespace

double FontSizeOf(const QFont& font) {
    // Qt reports pixelSize as -1 for a font sized in points, hence the > 0 test.
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

void SetFontSize(QFont& font, int size) {
    if (font.pixelSize() > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
}

const TextMeasurer& CurrentTextMeasurer() {
    return gMeasurer ? *gMeasurer : kFontMetrics;
}

ScopedTextMeasurer::ScopedTextMeasurer(const TextMeasurer& measurer) : previous_(gMeasurer) {
    // The previous pointer is kept so that nested scopes restore in reverse order.
    gMeasurer = &measurer;
}

ScopedTextMeasurer::~ScopedTextMeasurer() {
    gMeasurer = previous_;
}

QSizeF TextExtentF(const common::Canvas& canvas, const QString& text) {
    return CurrentTextMeasurer().Extent(canvas.Font(), text);
}

QSize TextExtentRounded(const common::Canvas& canvas, const QString& text) {
    const QSizeF s = TextExtentF(canvas, text);
    // Each side is rounded on its own: 10.5 x 13.4 becomes 11 x 13.
    return QSize(RoundHalfUp(s.width()), RoundHalfUp(s.height()));
}

void TextOutAt(common::Canvas& canvas, float x, float y, const QString& text) {
    // The box is the rounded extent placed at (x, y). The text sits at the box's leading edge and
    // is centred vertically in it.
    const QSize s = TextExtentRounded(canvas, text);
    canvas.FillText(QRectF(x, y, s.width(), s.height()), text, false, 1.0, TextAlign::Leading,
                    TextAlign::Center);
}

void TextOutAligned(common::Canvas& canvas, int x, int y, int hAlign, int vAlign,
                    const QString& text) {
    const QSize s = TextExtentRounded(canvas, text);
    // Integer arithmetic, so centring truncates: a width of 7 centred on x = 10 starts at 10 - 3 =
    // 7.
    int ox = x, oy = y;
    if (hAlign == kAnchorCentre)
        ox = x - s.width() / 2;
    else if (hAlign == kAnchorFar)
        ox = x - s.width();
    if (vAlign == kAnchorCentre)
        oy = y - s.height() / 2;
    else if (vAlign == kAnchorFar)
        oy = y - s.height();
    TextOutAt(canvas, float(ox), float(oy), text);
}

void TextOutRotated(common::Canvas& canvas, float x, float y, const QString& text, float angle) {
    // This routine opens its own scene; when that fails, nothing is drawn.
    if (!canvas.BeginScene())
        return;
    QPainter* painter = canvas.Painter();
    // Negated so that a positive angle turns counter-clockwise on the y-down screen.
    const float radians = -angle * float(std::numbers::pi) / 180.0f;
    QTransform rotation;
    rotation.rotateRadians(radians);
    // save and restore put the painter's state back after the text.
    painter->save();
    // The rotation is combined with any world transform already set, rather than replacing it.
    painter->setWorldTransform(rotation, true);
    // The point that the rotation carries onto (x, y) becomes the text's top-left corner.
    const QPointF at = rotation.inverted().map(QPointF(x, y));
    TextOutAt(canvas, float(at.x()), float(at.y()), text);
    painter->restore();
    canvas.EndScene();
}

void TextInRect(common::Canvas& canvas, const QRectF& r, const QString& text, TextAlign hAlign,
                TextAlign vAlign) {
    canvas.FillText(r, text, false, 1.0, hAlign, vAlign);
}

void TextInRectColored(common::Canvas& canvas, const QRectF& r, const QString& text,
                       TextAlign hAlign, TextAlign vAlign, TAlphaColor color) {
    // The text is filled with the canvas fill colour, so the colour is swapped in for this call
    // and put back afterwards.
    const TAlphaColor saved = canvas.Fill().Color;
    canvas.Fill().Color = color;
    TextInRect(canvas, r, text, hAlign, vAlign);
    canvas.Fill().Color = saved;
}

void FilledTextRect(common::Canvas& canvas, const QRectF& r, const QString& text, TextAlign hAlign,
                    TextAlign vAlign, TAlphaColor textColor, TAlphaColor backColor) {
    const TAlphaColor saved = canvas.Fill().Color;
    // The background also uses the fill colour. It is restored before TextInRectColored saves it
    // again.
    canvas.Fill().Color = backColor;
    canvas.FillRect(r, 1.0);
    canvas.Fill().Color = saved;
    TextInRectColored(canvas, r, text, hAlign, vAlign, textColor);
}

void TextLabelBox(common::Canvas& canvas, float x, float y, const QString& text, TextAlign hAlign,
                  TextAlign vAlign, TAlphaColor textColor, TAlphaColor backColor) {
    const QSizeF s = TextExtentF(canvas, text);
    // Center centres the box on the point, Leading puts the box's left or top edge there, and any
    // other value puts its right or bottom edge there. The box uses the unrounded extent, and the
    // text is centred in it.
    auto origin = [](double p, double size, TextAlign a) {
        return a == TextAlign::Center ? p - size / 2 : a == TextAlign::Leading ? p : p - size;
    };
    const double ox = origin(x, s.width(), hAlign);
    const double oy = origin(y, s.height(), vAlign);
    FilledTextRect(canvas, QRectF(ox, oy, s.width(), s.height()), text, TextAlign::Center,
                   TextAlign::Center, textColor, backColor);
}

DecimalDigits ToDecimalDigits(double value, int precision) {
    DecimalDigits d;
    // -0.0 does not count as negative, so it never prints as "-0".
    d.negative = std::signbit(value) && value != 0.0;
    if (value == 0.0 || precision < 1)
        return d;
    // The 18-digit expansion, then cut to `precision` digits with the first dropped digit
    // deciding (halves away from zero).
    char buffer[64];
    // 17 digits after the point make 18 significant digits: 0.125 gives "1.25000000000000000e-01",
    // so the exponent is -1 and the digit string is "125" followed by zeros.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 17);
    std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    int exponent = std::stoi(text.substr(ePos + 1));
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    if (int(digits.size()) > precision) {
        // Only the first dropped digit is looked at: 0.125 at precision 2 keeps "12", sees '5',
        // and rounds up to "13".
        const bool up = digits[size_t(precision)] >= '5';
        digits.resize(size_t(precision));
        if (up) {
            int i = precision - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                // When every kept digit carried out, a leading 1 is prepended and the length kept.
                // So 9.99 at precision 2 turns "99" into "10" with the exponent raised from 0 to
                // 1, and stripping the trailing zero then leaves "1".
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    d.exponent = digits.empty() ? -1 : exponent;
    return d;
}

NumberText FormatNumber(double value, int precision) {
    NumberText n;
    if (!std::isfinite(value)) {
        n.text = SpecialText(value);
        return n;
    }
    const DecimalDigits d = ToDecimalDigits(value, precision);
    // Exponents from -3 to 3 stay in fixed form: 1234 and 0.001 print as plain text, while 12345
    // and 0.0001 switch to mantissa and power. Zero has exponent -1, so it stays fixed.
    if (std::abs(d.exponent) > 3) {
        n.exponentForm = true;
        n.text = MantissaText(d, precision);
        n.exponent = d.exponent;
    } else {
        n.text = FixedDigitsText(d, precision);
    }
    return n;
}

void PowerOut(common::Canvas& canvas, float x, float y, int base, int exponent) {
    const QString baseText = QString::number(base);
    TextOutAt(canvas, x, y, baseText);
    const QSize s = TextExtentRounded(canvas, baseText);
    QFont& font = canvas.Font();
    const QFont saved = font;
    // The exponent is drawn at three quarters of the font size, starting at the base's right edge
    // and raised by a quarter of the base's height. A 12 px font gives a 9 px exponent, and max
    // keeps the size at least 1.
    SetFontSize(font, std::max(1, FontSize(saved) * 3 / 4));
    TextOutAt(canvas, x + float(s.width()), y - float(s.height()) / 4.0f,
              QString::number(exponent));
    // font refers to the canvas's own font, so the copy taken before the change is written back.
    font = saved;
}

QSizeF PowerExtent(const common::Canvas& canvas, int base, int exponent) {
    const QSize b = TextExtentRounded(canvas, QString::number(base));
    QFont small = canvas.Font();
    SetFontSize(small, std::max(1, FontSize(small) * 3 / 4));
    const QSizeF e = CurrentTextMeasurer().Extent(small, QString::number(exponent));
    // The width is the base plus the superscript, each rounded as PowerOut places them. The height
    // is the base's alone.
    return QSizeF(b.width() + RoundHalfUp(e.width()), b.height());
}

void NumberOut(common::Canvas& canvas, double value, int precision, float x, float y) {
    // A precision below 1 draws nothing, just as NumberExtent gives 0 x 0 for it.
    if (precision < 1)
        return;
    try {
        const NumberText n = FormatNumber(value, precision);
        if (!n.exponentForm) {
            TextOutAt(canvas, x, y, n.text);
            return;
        }
        TextOutAt(canvas, x, y, n.text);
        // The power of ten starts at the mantissa's rounded width.
        const float w = float(RoundHalfUp(TextExtentF(canvas, n.text).width()));
        PowerOut(canvas, x + w, y, 10, n.exponent);
    } catch (...) {
        // Any exception inside is replaced by lumora::Error, so callers see one error type.
        throw Error("NumberOut failed");
    }
}

QSizeF NumberExtent(const common::Canvas& canvas, double value, int precision) {
    if (precision < 1)
        return QSizeF(0, 0);
    try {
        const NumberText n = FormatNumber(value, precision);
        if (!n.exponentForm)
            return QSizeF(TextExtentRounded(canvas, n.text));
        const QSizeF p = PowerExtent(canvas, 10, n.exponent);
        // Measured and rounded the same way NumberOut places the power, so this extent equals the
        // drawn width.
        const double mantissa = RoundHalfUp(TextExtentF(canvas, n.text).width());
        return QSizeF(mantissa + p.width(), p.height());
    } catch (...) {
        throw Error("NumberExtent failed");
    }
}

QRectF HorzNumberLabel(common::Canvas& canvas, float x, float y, int hAlign, int vAlign,
                       double value, int precision, const QRectF& lastRect) {
    try {
        const QSizeF size = NumberExtent(canvas, value, precision);
        const QPointF o = AnchorOrigin(x, y, hAlign, vAlign, size);
        // Labels run left to right. A label is drawn only when its left edge is more than 8 px
        // past the previous right edge; with a previous right edge of 100, it needs x above 108. A
        // skipped label, or any error, returns lastRect, so the next label is still tested against
        // the last one drawn.
        if (o.x() > lastRect.right() + 8) {
            NumberOut(canvas, value, precision, float(o.x()), float(o.y()));
            return QRectF(o, size);
        }
    } catch (...) {
    }
    return lastRect;
}

QRectF VertNumberLabel(common::Canvas& canvas, float x, float y, int hAlign, int vAlign,
                       double value, int precision, const QRectF& lastRect,
                       const QRectF& reserved) {
    try {
        const QSizeF size = NumberExtent(canvas, value, precision);
        const QPointF o = AnchorOrigin(x, y, hAlign, vAlign, size);
        // Labels run bottom to top. A label is drawn when its bottom lies above the previous
        // label's top. A zero-height lastRect, such as an empty one before the first label, always
        // passes.
        if (lastRect.top() > o.y() + size.height() || lastRect.height() == 0) {
            const QRectF r(o, size);
            // A label that meets `reserved` is not drawn, but its rectangle is still returned, so
            // the next label keeps clear of that spot. Values within 1e-12 of zero ignore
            // `reserved`.
            if (std::fabs(value) <= 1e-12 || !Intersects(r, reserved))
                NumberOut(canvas, value, precision, float(o.x()), float(o.y()));
            return r;
        }
    } catch (...) {
    }
    return lastRect;
}

} // namespace lumora::chart
