#pragma once
// A fast path for the common case of a line series: opaque, one pixel wide, aliased segments
// written straight into the picture's memory. Thousands of short segments per series are the
// chart's hot path; the painter's general line stroker costs several times more per segment.
#include <QImage>
#include <QPointF>

namespace lumora::chart {

// True when RasterSegments can draw into the image: 32-bit pixels, not shared with another
// image.
bool CanRasterInto(const QImage& image);

// Draws the segments from p[i - 1] to p[i] for i = first .. last - 1, each with both end pixels,
// in the opaque colour. A point's pixel is the one whose centre is nearest (halves round up);
// the parts outside the image are cut off; a segment with an undefined end is skipped.
void RasterSegments(QImage& image, const QPointF* p, int first, int last, QRgb colour);

} // namespace lumora::chart
