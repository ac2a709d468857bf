#pragma once
// Shared pieces of the chart tests: a text measurer with fixed glyph sizes (so layouts do not
// depend on the machine's fonts) and a headless chart of a given size.
#include "chart/chart_text.h"

#include <QFont>
#include <QImage>

namespace lumora::chart::testing {

// Every character is `charWidth` wide and every line `lineHeight` high at a 12-pixel font;
// other font sizes scale both.
class FixedMeasurer : public TextMeasurer {
public:
    FixedMeasurer(double charWidth = 7, double lineHeight = 15)
        : charWidth_(charWidth), lineHeight_(lineHeight) {}
    QSizeF Extent(const QFont& font, const QString& text) const override {
        const double scale = (font.pixelSize() > 0 ? font.pixelSize() : 12) / 12.0;
        return QSizeF(charWidth_ * scale * text.size(), lineHeight_ * scale);
    }

private:
    double charWidth_;
    double lineHeight_;
};

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace lumora::chart::testing
