#include "chart/chart_histogram_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace lumora::chart {

using common::TAlphaColor;

namespace {

int Round(double v) {
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    return int(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Rows lo..hi of the strip (row 0 at R's bottom) that the histogram covers, and the visible
// part of them (0..Hp). False when nothing is drawn.
struct StripRows {
    int64_t lo = 0, hi = 0;   // all covered rows
    int64_t from = 0, to = 0; // visible rows
    int hp = 0;
};

bool RowsOf(const common::TSimplehistogram& h, const QRectF& r, float yMin, float yMax,
            StripRows& rows) {
    if (!(yMin < yMax) || r.height() == 0 || h.Count() == 0)
        return false;
    const double scale = r.height() / (double(yMax) - double(yMin));
    const double lo = std::nearbyint(scale * (h.MinXValue() - yMin));
    const double hi = std::nearbyint(scale * (h.MaxXValue() - yMin));
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return false;
    rows.hp = Round(r.height());
    // Beyond the strip on either side only the visible rows matter; clamp before converting.
    const double limit = 4e15;
    rows.lo = int64_t(std::clamp(lo, -limit, limit));
    rows.hi = int64_t(std::clamp(hi, -limit, limit));
    rows.from = std::max<int64_t>(rows.lo, 0);
    rows.to = std::min<int64_t>(rows.hp, rows.hi);
    return rows.from <= rows.to;
}

// The levels of rows from..to of a resampling of the counts to n = hi - lo + 1 levels (level k
// belongs to row lo + k): each level is the mean of the bins it spans. Only the visible levels
// are computed.
std::vector<double> VisibleLevels(const common::TSimplehistogram& h, const StripRows& rows) {
    const std::vector<double>& y = h.Yvalue;
    const int64_t count = int64_t(y.size());
    const int64_t n = rows.hi - rows.lo + 1;
    std::vector<double> levels(size_t(rows.to - rows.from + 1), 0.0);
    for (int64_t row = rows.from; row <= rows.to; ++row) {
        const int64_t k = row - rows.lo;
        double value;
        if (n == 1) {
            value = y[0];
        } else {
            const auto from =
                int64_t(std::nearbyint(double(k) * double(count - 1) / double(n - 1)));
            const auto to = std::min<int64_t>(
                count - 1,
                int64_t(std::nearbyint(double(k + 1) * double(count - 1) / double(n - 1))));
            double sum = 0;
            for (int64_t i = from; i <= to; ++i)
                sum += y[size_t(i)];
            value = to >= from ? sum / double(to - from + 1) : 0.0;
        }
        levels[size_t(row - rows.from)] = value;
    }
    return levels;
}

void DrawRows(common::Canvas& canvas, const QRectF& r, const StripRows& rows, bool violin,
              const std::function<bool(size_t i, TAlphaColor& color, int& halfWidth)>& rowStyle) {
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    const int left = Round(r.left()), right = Round(r.right());
    const int centre = Round((r.left() + r.right()) / 2);
    for (int64_t row = rows.from; row <= rows.to; ++row) {
        TAlphaColor color = 0;
        int w = 0;
        if (!rowStyle(size_t(row - rows.from), color, w))
            continue;
        const int y = rows.hp - int(row);
        canvas.Stroke().Color = color;
        if (violin) {
            canvas.MoveTo(centre - w, y);
            canvas.LineTo(centre + w, y);
        } else {
            canvas.MoveTo(left, y);
            canvas.LineTo(right, y);
        }
    }
    canvas.EndScene();
}

} // namespace

void DrawGammaStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                    float yMin, float yMax, bool violin, float gamma, common::TGammaShapeType shape,
                    bool logWidth) {
    DrawGammaStrip(h, canvas, r, yMin, yMax, 0.0f, float(h.MaxY), violin, gamma, shape, logWidth);
}

void DrawGammaStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                    float yMin, float yMax, float colMin, float colMax, bool violin, float gamma,
                    common::TGammaShapeType shape, bool logWidth) {
    StripRows rows;
    if (!RowsOf(h, r, yMin, yMax, rows))
        return;
    const std::vector<double> levels = VisibleLevels(h, rows);
    common::TGammaScale scale(false);
    scale.SetGamma(gamma);
    scale.SetShape(shape);
    scale.SetMinMax(colMin, colMax);
    const double vMin = colMin;
    const double range = colMax == colMin ? 1.0 : double(colMax) - double(colMin);
    DrawRows(canvas, r, rows, violin, [&](size_t i, TAlphaColor& color, int& w) {
        const double level = double(float(levels[i]));
        if (level == 0)
            return false;
        color = scale.GetColor(level);
        if (violin)
            w = ViolinHalfWidth(level, vMin, range, r.width() / 2, logWidth);
        return true;
    });
}

void DrawEqualizedStrip(const common::TSimplehistogram& h, common::Canvas& canvas, const QRectF& r,
                        float yMin, float yMax, bool violin, bool logWidth) {
    StripRows rows;
    if (!RowsOf(h, r, yMin, yMax, rows))
        return;
    const std::vector<double> d = VisibleLevels(h, rows);
    const auto [mn, mx] = std::minmax_element(d.begin(), d.end());
    common::TColorScale scale(false);
    scale.SetMinMax(*mn, *mx);
    common::IntVector idx = scale.ColorIndices(d);
    EqualizeIndices(idx, true);
    const double vMin = *mn;
    const double range = *mx == *mn ? 1.0 : *mx - *mn;
    DrawRows(canvas, r, rows, violin, [&](size_t i, TAlphaColor& color, int& w) {
        if (idx[i] == 0)
            return false;
        color = scale.GetColorByIndex(idx[i]);
        if (violin)
            w = ViolinHalfWidth(d[i], vMin, range, r.width() / 2, logWidth);
        return true;
    });
}

void EqualizeIndices(common::IntVector& a, bool skipFirst) {
    if (a.empty())
        return;
    if (skipFirst) {
        common::IntVector b(a.begin() + 1, a.end());
        if (b.empty())
            return;
        EqualizeIndices(b, false);
        std::copy(b.begin(), b.end(), a.begin() + 1);
        a[0] = b[0];
        return;
    }
    const auto [pmin, pmax] = std::minmax_element(a.begin(), a.end());
    const int64_t lo = *pmin, hi = *pmax;
    const int64_t m = hi - lo + 1;
    if (m <= 1)
        return;
    std::vector<int64_t> cum(size_t(m), 0);
    for (int32_t v : a)
        ++cum[size_t(v - lo)];
    for (size_t k = 1; k < cum.size(); ++k)
        cum[k] += cum[k - 1];
    const double span = double(cum.back() - cum.front());
    std::vector<int32_t> map(static_cast<size_t>(m));
    for (size_t k = 0; k < map.size(); ++k)
        map[k] = span == 0 ? int32_t(lo + int64_t(k))
                           : Round(double(cum[k] - cum[0]) / span * double(hi - lo) + double(lo));
    for (int32_t& v : a)
        v = map[size_t(v - lo)];
}

int ViolinHalfWidth(double value, double vMin, double range, double halfWidth, bool logWidth) {
    const double d = value - vMin;
    if (d <= 0)
        return 0;
    const double f = logWidth ? std::log(d + 1) / std::log(range + 1) : d / range;
    return Round(halfWidth * f);
}

} // namespace lumora::chart
