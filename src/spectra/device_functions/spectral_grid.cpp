/*
 * Resamples point-list spectra onto the 701-point grid shared by the device functions and reads
 * values back off it, with small numeric helpers alongside. SampleOnGrid gives a row scaled to a
 * peak of 1. SampleEmissionWithTail adds a fitted exponential decay past the last measured
 * wavelength. GridValueAt interpolates such a row at any wavelength. NaN is ordered last wherever
 * values are sorted.
 */
#include "spectra/device_functions/spectral_grid.h"

#include "spectra/dyes/point_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::spectra {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Orders NaN after every number, so that sorting stays well defined.
bool LessNaNLast(double a, double b) {
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

} // namespace

double Sigmoid(double x) {
    if (x < -500)
        return 0;
    return 1.0 / (1.0 + std::exp(-x));
}

double CosineSimilarity(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double dot = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // The negated tests also catch NaN sums, which then give 0 instead of NaN.
    if (!(aa > 0) || !(bb > 0))
        return 0;
    return dot / std::sqrt(aa * bb);
}

double MedianOrNaN(const std::vector<double>& a) {
    if (a.empty())
        return kNaN;
    std::vector<double> sorted = a;
    // Sorts a copy with NaN at the end. Example: [3, 1, 2, 4] sorts to [1, 2, 3, 4] and gives (2 +
    // 3) / 2 = 2.5, while [1, NaN, 2] gives 2.
    std::stable_sort(sorted.begin(), sorted.end(), LessNaNLast);
    const size_t n = sorted.size();
    if (n % 2 == 1)
        return sorted[n / 2];
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double MeanOrNaN(const std::vector<double>& a) {
    if (a.empty())
        return kNaN;
    double sum = 0;
    for (double v : a)
        sum += v;
    return sum / double(a.size());
}

GridRow SampleOnGrid(const TQZPointList* list) {
    GridRow row(kGridPoints, 0.0);
    if (!list || list->IsEmpty())
        return row;
    std::vector<TPointF> points(list->Points().begin(), list->Points().end());
    // Points are sorted by wavelength, so the cursor p below only moves forward as i grows.
    std::stable_sort(points.begin(), points.end(), [](const TPointF& a, const TPointF& b) {
        return LessNaNLast(double(a.X), double(b.X));
    });
    const int n = int(points.size());
    const double first = double(points[0].X);
    const double last = double(points[size_t(n - 1)].X);
    int p = 0;
    for (int i = 0; i < kGridPoints; ++i) {
        // Grid index i stands for 300 + i nm.
        const double w = kGridStart + i;
        if (w < first || w > last)
            continue;
        while (p < n - 1 && w >= double(points[size_t(p + 1)].X))
            ++p;
        const double x0 = double(points[size_t(p)].X);
        const double y0 = double(points[size_t(p)].Y);
        // At the last point, or where two points share a wavelength, the left value is taken and
        // no division is made. Example: points (400, 0) and (402, 2) give 1 at 401 nm.
        if (p == n - 1 || double(points[size_t(p + 1)].X) <= x0) {
            row[size_t(i)] = y0;
        } else {
            const double x1 = double(points[size_t(p + 1)].X);
            const double y1 = double(points[size_t(p + 1)].Y);
            row[size_t(i)] = y0 + (w - x0) * (y1 - y0) / (x1 - x0);
        }
    }
    double largest = 0;
    for (double v : row)
        if (v > largest)
            largest = v;
    // A curve with no positive value is left unscaled.
    if (largest > 0)
        for (double& v : row)
            v /= largest;
    return row;
}

GridRow SampleEmissionWithTail(const TQZPointList* list) {
    GridRow row = SampleOnGrid(list);
    if (!list || list->Count() < 2)
        return row;
    double m = -std::numeric_limits<double>::infinity();
    for (const TPointF& point : list->Points())
        m = std::max(m, double(point.X));
    // j is the grid index of the floor of the longest measured wavelength; the tail needs at least
    // one index on each side of it.
    const double jReal = std::floor(m - kGridStart);
    if (!(jReal > 0 && jReal < kGridPoints - 1))
        return row;
    const int j = int(jReal);
    if (!(row[size_t(j)] >= 0.0001))
        return row;
    int n = 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    // Least-squares fit of the log value against offset k - j over up to eleven points ending at
    // j; zero or negative values are skipped since they have no logarithm.
    for (int k = std::max(j - 10, 0); k <= j; ++k) {
        if (!(row[size_t(k)] > 0))
            continue;
        const double x = k - j;
        const double y = std::log(row[size_t(k)]);
        ++n;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double slope = -0.025;
    const double d = n * sxx - sx * sx;
    // The fitted slope is used only when it decays at least as fast as -0.025 per nm; a flatter or
    // rising fit, or fewer than two points, gives -0.025.
    if (n >= 2 && d > 0)
        slope = std::min(-0.025, (n * sxy - sx * sy) / d);
    // Example: row[j] = 0.5 with slope -0.025 falls below 0.0001 after about 341 nm, where the
    // tail stops; otherwise it runs to the grid's end.
    for (int k = j + 1; k < kGridPoints; ++k) {
        const double v = row[size_t(j)] * std::exp(slope * (k - j));
        if (v < 0.0001)
            break;
        row[size_t(k)] = v;
    }
    return row;
}

bool ScanPoints(const TQZPointList* list, double& start, double& stop, double& peakWL,
                double& peakHeight) {
    // With no points start stays +infinity and stop -infinity, and the result is false.
    start = std::numeric_limits<double>::infinity();
    stop = -std::numeric_limits<double>::infinity();
    peakWL = 0;
    peakHeight = 0;
    if (list) {
        for (const TPointF& point : list->Points()) {
            const double w = point.X;
            const double y = point.Y;
            start = std::min(start, w);
            stop = std::max(stop, w);
            // Strict > keeps the first maximum and ignores non-positive heights.
            if (y > peakHeight) {
                peakHeight = y;
                peakWL = w;
            }
        }
    }
    return peakHeight > 0;
}

double GridValueAt(const GridRow& row, double w) {
    const double t = w - kGridStart;
    const double kReal = std::floor(t);
    if (!(kReal >= 0 && kReal <= kGridPoints - 2) || row.size() < size_t(kGridPoints))
        return kNaN;
    const size_t k = size_t(kReal);
    // Example: w = 450.25 gives k = 150 and row[150] + 0.25 * (row[151] - row[150]); w = 1000
    // gives k = 700, past the last pair, so NaN. A row shorter than the grid also gives NaN.
    return row[k] + (t - kReal) * (row[k + 1] - row[k]);
}

} // namespace lumora::spectra
