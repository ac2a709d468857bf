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

// The first bin of level k of n (n > 1) over count bins, as the resampling rounds it.
int64_t BinOf(int64_t k, int64_t count, int64_t n) {
    const double v = std::nearbyint(double(k) * double(count - 1) / double(n - 1));
    return int64_t(std::clamp(v, -1.0, double(count)));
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

// Level k of the histogram's counts resampled to n levels (level k belongs to row lo + k): the
// mean of the bins it spans, in single precision as Rescale computes it or in double as
// RescaleD does.
double LevelOf(const std::vector<double>& y, int64_t k, int64_t n, bool single) {
    const int64_t count = int64_t(y.size());
    if (count == 0)
        return 0.0;
    if (n == 1)
        return single ? double(float(y[0])) : y[0];
    const int64_t from = BinOf(k, count, n);
    const int64_t to = std::min(count - 1, BinOf(k + 1, count, n));
    if (to < from)
        return 0.0;
    if (single) {
        float sum = 0;
        for (int64_t i = from; i <= to; ++i)
            sum = float(sum + float(y[size_t(i)]));
        return double(float(sum / float(to - from + 1)));
    }
    double sum = 0;
    for (int64_t i = from; i <= to; ++i)
        sum += y[size_t(i)];
    return sum / double(to - from + 1);
}

// The levels of the visible rows from..to.
std::vector<double> VisibleLevels(const common::TSimplehistogram& h, const StripRows& rows,
                                  bool single) {
    const int64_t n = rows.hi - rows.lo + 1;
    std::vector<double> levels(size_t(rows.to - rows.from + 1), 0.0);
    for (int64_t row = rows.from; row <= rows.to; ++row)
        levels[size_t(row - rows.from)] = LevelOf(h.Yvalue, row - rows.lo, n, single);
    return levels;
}

// Visits all n levels (in double precision) in runs of levels that span the same bins, so a
// strip zoomed far into costs no more than the histogram has bins: fn(first level, number of
// levels, value).
void ForEachLevelRun(const std::vector<double>& y, int64_t n,
                     const std::function<void(int64_t, int64_t, double)>& fn) {
    const int64_t count = int64_t(y.size());
    if (count == 0 || n == 1) {
        fn(0, n, LevelOf(y, 0, n, false));
        return;
    }
    int64_t k = 0;
    while (k < n) {
        const int64_t bin = BinOf(k, count, n);
        // The last level whose first bin is the same (the first bin never falls as k grows).
        int64_t low = k, high = n - 1;
        while (low < high) {
            const int64_t mid = low + (high - low + 1) / 2;
            if (BinOf(mid, count, n) == bin)
                low = mid;
            else
                high = mid - 1;
        }
        if (low > k) // these levels end where the next one starts: on their first bin
            fn(k, low - k, LevelOf(y, k, n, false));
        fn(low, 1, LevelOf(y, low, n, false));
        k = low + 1;
    }
}

// The rank map of the equalisation for values that occur the given numbers of times: they keep
// their range but become evenly spread by rank.
std::function<int32_t(int32_t)>
EqualizingMap(const std::vector<std::pair<int32_t, int64_t>>& counted) {
    int64_t lo = counted.front().first, hi = lo;
    for (const auto& [value, count] : counted) {
        lo = std::min<int64_t>(lo, value);
        hi = std::max<int64_t>(hi, value);
    }
    const int64_t m = hi - lo + 1;
    if (m <= 1)
        return [](int32_t v) { return v; };
    std::vector<int64_t> cum(size_t(m), 0);
    for (const auto& [value, count] : counted)
        cum[size_t(value - lo)] += count;
    for (size_t k = 1; k < cum.size(); ++k)
        cum[k] += cum[k - 1];
    const double span = double(cum.back() - cum.front());
    std::vector<int32_t> map(static_cast<size_t>(m));
    for (size_t k = 0; k < map.size(); ++k)
        map[k] = span == 0 ? int32_t(lo + int64_t(k))
                           : Round(double(cum[k] - cum[0]) / span * double(hi - lo) + double(lo));
    return [map = std::move(map), lo, hi](int32_t v) {
        return v >= lo && v <= hi ? map[size_t(v - lo)] : v;
    };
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
    const std::vector<double> levels = VisibleLevels(h, rows, true);
    common::TGammaScale scale(false);
    scale.SetGamma(gamma);
    scale.SetShape(shape);
    scale.SetMinMax(colMin, colMax);
    const double vMin = colMin;
    const double range = colMax == colMin ? 1.0 : double(colMax) - double(colMin);
    DrawRows(canvas, r, rows, violin, [&](size_t i, TAlphaColor& color, int& w) {
        const double level = levels[i];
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
    // The colour statistics run over every level of the strip, also the rows the range cuts
    // off, so a strip keeps its colours when the Y range changes.
    const int64_t n = rows.hi - rows.lo + 1;
    struct Run {
        int64_t first, length;
        double value;
    };
    std::vector<Run> runs;
    ForEachLevelRun(h.Yvalue, n, [&](int64_t first, int64_t length, double value) {
        runs.push_back({first, length, value});
    });
    double mn = runs.front().value, mx = mn;
    for (const Run& run : runs) {
        mn = std::min(mn, run.value);
        mx = std::max(mx, run.value);
    }
    common::TColorScale scale(false);
    scale.SetMinMax(mn, mx);
    common::DoubleVector runValues;
    runValues.reserve(runs.size());
    for (const Run& run : runs)
        runValues.push_back(run.value);
    const common::IntVector runIdx = scale.ColorIndices(runValues);
    // Equalised without the lowest level, which takes the new index of the level above it.
    std::vector<std::pair<int32_t, int64_t>> counted; // index, how many levels above level 0
    for (size_t i = 0; i < runs.size(); ++i) {
        const int64_t skip = runs[i].first == 0 ? 1 : 0;
        if (runs[i].length > skip)
            counted.emplace_back(runIdx[i], runs[i].length - skip);
    }
    const common::DoubleVector d = [&] {
        common::DoubleVector values;
        for (int64_t row = rows.from; row <= rows.to; ++row)
            values.push_back(LevelOf(h.Yvalue, row - rows.lo, n, false));
        return values;
    }();
    common::IntVector idx = scale.ColorIndices(d);
    if (!counted.empty()) {
        const std::function<int32_t(int32_t)> map = EqualizingMap(counted);
        const int32_t firstAbove = map(scale.ColorIndices({LevelOf(h.Yvalue, 1, n, false)})[0]);
        for (int64_t row = rows.from; row <= rows.to; ++row) {
            int32_t& v = idx[size_t(row - rows.from)];
            v = row == rows.lo ? firstAbove : map(v);
        }
    }
    const double vMin = mn;
    const double range = mx == mn ? 1.0 : mx - mn;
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
    std::vector<std::pair<int32_t, int64_t>> counted;
    counted.reserve(a.size());
    for (int32_t v : a)
        counted.emplace_back(v, 1);
    const std::function<int32_t(int32_t)> map = EqualizingMap(counted);
    for (int32_t& v : a)
        v = map(v);
}

int ViolinHalfWidth(double value, double vMin, double range, double halfWidth, bool logWidth) {
    const double d = value - vMin;
    if (d <= 0)
        return 0;
    const double f = logWidth ? std::log(d + 1) / std::log(range + 1) : d / range;
    return Round(halfWidth * f);
}

} // namespace lumora::chart
