#pragma once
// Pictures of the colour scales: the labelled rainbow bar, a paint box that shows it, density
// and histogram strips, and the gamma ramp drawn into a rectangle.
#include "common/alpha_color.h"
#include "common/colour_scale.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace lumora::common {

class Canvas;

// A vertical colour bar of w by h pixels on white: the rainbow from the bottom (lowest value)
// up, the top text-height rows in the last colour, eleven white ticks with their value labels
// (the top tick MaxValue, the bottom one MinValue) in the complementary colour.
QImage AsBitmap(const TColorScale& scale, int w, int h);

// One vertical line per pixel column (or per value when there are more values than columns),
// coloured by the value (white for exactly 0) over the range 0..largest value. The scale's range
// is set to that. An empty rectangle gives an empty picture, no values a transparent one.
QImage DensityMap(TColorScale& scale, const QRect& r, const DoubleVector& v);
// The values as a polyline over the background colour, each segment coloured by the value it
// ends at, over the range 0..largest value (which the scale takes).
QImage HistoMap(TColorScale& scale, const QRect& r, const DoubleVector& v,
                TAlphaColor backgroundColor);

// Draws the ramp across the rectangle (rounded to whole pixels), one line per pixel row when the
// scale is vertical, else per column; the scale's range becomes that pixel range. Opens its own
// scene on the canvas and does nothing when it cannot.
void Draw(TGammaScale& scale, const QRectF& r, Canvas& canvas);

// A paint box showing a colour scale's bar; it repaints whenever the scale's range is set.
// The scale must outlive the box.
class TColorScaleBox : public QWidget {
    Q_OBJECT
public:
    explicit TColorScaleBox(TColorScale& scale, QWidget* parent = nullptr);
    ~TColorScaleBox() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColorScale& scale_;
};

} // namespace lumora::common
