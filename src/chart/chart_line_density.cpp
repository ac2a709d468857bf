/*
 * Rasterises polylines into an integer density matrix and turns a matrix of ARGB values into an
 * image. LineDensity clears the matrix, then draws each profile as plateau-and-slant segments.
 * Each segment goes through ClippedLine, which trims it to the matrix before WeightedLine adds a
 * slope weight to every pixel it steps over. ColoredMatrixToImage reads each cell's value as a
 * pixel.
 */
#include "chart/chart_line_density.h"

#include "common/rect_geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumora::chart {

namespace {

int Columns(const IntMatrix& m) {
    return m.empty() ? 0 : int(m[0].size());
}

// Bounds are checked per row, so a row shorter than the first is still guarded.
void AddAt(IntMatrix& m, int x, int y, int w) {
    if (y >= 0 && y < int(m.size()) && x >= 0 && x < int(m[size_t(y)].size()))
        m[size_t(y)][size_t(x)] += w;
}

} // namespace

void ClearMatrix(IntMatrix& m) {
    for (auto& row : m)
        std::fill(row.begin(), row.end(), 0);
}

void WeightedLine(IntMatrix& m, QPoint p1, QPoint p2) {
    if (m.empty() || Columns(m) == 0)
        return;
    if (p1 == p2) {
        AddAt(m, p1.x(), p1.y(), 100);
        return;
    }
    const int dx = std::abs(p2.x() - p1.x());
    const int dy = std::abs(p2.y() - p1.y());
    const float len = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    // p1 != p2 here, so len > 0. The weight is 100 times the cosine of the slope: a horizontal
    // line gives 100, a 45° line gives 100/√2 ≈ 71, and a vertical one gives 0, which is raised to
    // 1 so that every pixel counts.
    const int weight = std::max(1, int(std::nearbyint(100.0f * float(dx) / len)));
    const int sx = p2.x() > p1.x() ? 1 : -1;
    const int sy = p2.y() > p1.y() ? 1 : -1;
    int x = p1.x(), y = p1.y();
    // Steps along the longer axis one pixel at a time, visiting dx+1 (or dy+1) points; the last of
    // them is p2, which the check leaves out.
    if (dx > dy) {
        int err = dx / 2;
        for (int i = 0; i <= dx; ++i) {
            if (QPoint(x, y) != p2)
                AddAt(m, x, y, weight);
            x += sx;
            err += dy;
            if (err >= dx) {
                err -= dx;
                y += sy;
            }
        }
    } else {
        int err = dy / 2;
        for (int i = 0; i <= dy; ++i) {
            if (QPoint(x, y) != p2)
                AddAt(m, x, y, weight);
            y += sy;
            err += dx;
            if (err >= dy) {
                err -= dy;
                x += sx;
            }
        }
    }
}

void ClippedLine(IntMatrix& m, QPoint p1, QPoint p2) {
    if (m.size() <= 1 || Columns(m) <= 1)
        return;
    QPoint q1, q2;
    // Needs at least 2×2 cells; bounds spans columns 0..w-1 and rows 0..h-1 inclusive.
    const QRect bounds(QPoint(0, 0), QPoint(Columns(m) - 1, int(m.size()) - 1));
    if (common::ClipSegmentToRect(QRect(p1, p2), bounds, q1, q2))
        WeightedLine(m, q1, q2);
}

void LineDensity(IntMatrix& m, const std::vector<int>& xs, const std::vector<std::vector<int>>& ys,
                 int width) {
    ClearMatrix(m);
    // The matrix is cleared first, so every early return leaves it all zero.
    if (m.size() < 3 || Columns(m) < 3 || ys.empty() || ys[0].empty() || xs.empty())
        return;
    if (width == 0)
        width = ys[0].size() > 1 && xs.size() > 1 ? xs[1] - xs[0] : Columns(m);
    // For width 20: q = 5, e = 7, f = 12, so the plateau runs from xs[j]+7 to xs[j]+12 and the
    // slant from there to xs[j+1]+7. Below width 4, q is 0 and only slants starting at offset e
    // are drawn.
    const int q = width / 4;
    const int e = (width - q) / 2;
    const int f = e + q;
    for (const auto& profile : ys) {
        // Extra entries in either the profile or xs are ignored.
        const size_t n = std::min(profile.size(), xs.size());
        if (n == 0)
            continue;
        for (size_t j = 0; j + 1 < n; ++j) {
            const int yj = profile[j], yn = profile[j + 1];
            if (q > 0) {
                ClippedLine(m, QPoint(xs[j] + e, yj), QPoint(xs[j] + f, yj));
                ClippedLine(m, QPoint(xs[j] + f, yj), QPoint(xs[j + 1] + e, yn));
            } else {
                ClippedLine(m, QPoint(xs[j] + e, yj), QPoint(xs[j + 1] + e, yn));
            }
        }
        const size_t last = n - 1;
        const int yl = profile[last];
        if (q > 0) {
            ClippedLine(m, QPoint(xs[last] + e, yl), QPoint(xs[last] + f, yl));
            // WeightedLine leaves out its end point, so the profile's final pixel is added here
            // with the flat weight of 100.
            AddAt(m, xs[last] + f, yl, 100);
        } else {
            AddAt(m, xs[last] + e, yl, 100);
        }
    }
}

QImage ColoredMatrixToImage(const IntMatrix& m) {
    const int h = int(m.size());
    const int w = Columns(m);
    if (h == 0 || w == 0)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto& row = m[size_t(y)];
        for (int x = 0; x < w; ++x)
            line[x] = x < int(row.size()) ? QRgb(uint32_t(row[size_t(x)])) : 0u;
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lumora::chart
