/*
 * Draws aliased one-pixel line segments straight into the pixel memory of a 32-bit QImage.
 * CanRasterInto decides whether an image can take this path. For each segment, RasterSegments
 * first rounds both ends to pixels, directly when both ends lie inside the image. Otherwise it
 * skips segments with a non-finite end, cuts the rest with Clip and clamps the cut ends with
 * Pixel. An integer Bresenham walk then sets each pixel between the two ends.
 */
#include "chart/chart_raster.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace lumora::chart {

namespace {

// Liang-Barsky: cuts the segment to the rectangle [0, w - 1] x [0, h - 1]; false when nothing
// of it lies inside.
bool Clip(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    // t0 .. t1 is the visible part of the segment as a parameter range; each of the four edges can
    // only narrow it.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - 1 - x0, y0, h - 1 - y0};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to this edge; a negative q then puts it wholly
        // outside, e.g. a vertical segment at x = -3 against the left edge.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // With a negative p the segment enters through this edge, so r can only raise t0; once t0
        // would pass t1 the visible range is empty.
        if (p[i] < 0) {
            if (r > t1)
                return false;
            if (r > t0)
                t0 = r;
        } else {
            if (r < t0)
                return false;
            if (r < t1)
                t1 = r;
        }
    }
    // The new start goes into temporaries because the end point below still needs the original x0
    // and y0.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

int Pixel(double v, int limit) {
    // floor(v + 0.5) also rounds negative halves up, where int() would truncate toward zero; the
    // clamp catches rounding past the edge, e.g. 639.6 with limit 639 gives 639.
    const int i = int(std::floor(v + 0.5));
    return i < 0 ? 0 : (i > limit ? limit : i);
}

} // namespace

bool CanRasterInto(const QImage& image) {
    return !image.isNull() && image.isDetached() &&
           (image.format() == QImage::Format_ARGB32_Premultiplied ||
            image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32);
}

void RasterSegments(QImage& image, const QPointF* p, int first, int last, QRgb colour) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0)
        return;
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    // Row length in 32-bit pixels, taken from bytesPerLine rather than from the width.
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int i = first; i < last; ++i) {
        double x0 = p[i - 1].x(), y0 = p[i - 1].y(), x1 = p[i].x(), y1 = p[i].y();
        int ax, ay, bx, by;
        if (x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 <= w - 1 && x1 <= w - 1 && y0 <= h - 1 &&
            y1 <= h - 1) {
            // Wholly inside (the common case): no clipping, and the values are non-negative.
            ax = int(x0 + 0.5);
            // int() truncates, which equals rounding halves up only because these values are known
            // to be non-negative.
            ay = int(y0 + 0.5);
            bx = int(x1 + 0.5);
            by = int(y1 + 0.5);
            ax = ax < w ? ax : w - 1;
            bx = bx < w ? bx : w - 1;
            ay = ay < h ? ay : h - 1;
            by = by < h ? by : h - 1;
        } else {
            // A NaN end fails every comparison above and lands here; it is skipped before Clip's
            // arithmetic would spread it.
            if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
                !std::isfinite(y1))
                continue;
            if (!Clip(x0, y0, x1, y1, w, h))
                continue;
            ax = Pixel(x0, w - 1);
            ay = Pixel(y0, h - 1);
            bx = Pixel(x1, w - 1);
            by = Pixel(y1, h - 1);
        }
        // Integer Bresenham: dy is kept negative and err = dx + dy; each step moves in x, in y or
        // both, so the line stays 8-connected and both end pixels are set.
        const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
        const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            bits[ay * stride + ax] = colour;
            if (ax == bx && ay == by)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                ax += sx;
            }
            if (e2 <= dx) {
                err += dx;
                ay += sy;
            }
        }
    }
}

} // namespace lumora::chart
