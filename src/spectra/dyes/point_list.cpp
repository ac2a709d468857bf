/*
 * Holds a dye curve as (wavelength, value) points and answers questions about it. The points are
 * either a vector owned through store_ (own_ points into it) or a span of bytes owned by someone
 * else (view_, kept alive by store_). Every change goes through Edit, which copies the points
 * first when they are a view or when another list shares the vector. nonDecreasing_ caches whether
 * the wavelengths are in order, so Value can use a binary search; maxPeakWL_ caches the peak
 * wavelength, with 0 meaning not yet found. TPointBlock lets many curves share one block of file
 * bytes without copying.
 */
#include "spectra/dyes/point_list.h"

#include "common/curve_integrals.h"
#include "common/error.h"
#include "common/rounding.h"
#include "common/stable_sort.h"

#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

namespace lumora::spectra {

// Equal within a ten-thousandth of the smaller magnitude, but never tighter than 0.0001. For
// example, 500 and 500.04 are equal (tolerance 0.05, difference 0.04); 0.00005 and 0 are equal
// through the 0.0001 floor.
bool SameSingle(float a, float b) {
    const double da = a, db = b;
    const double tolerance = std::max(std::min(std::fabs(da), std::fabs(db)) * 0.0001, 0.0001);
    return std::fabs(da - db) <= tolerance;
}

// A three-way comparison for StableMergeSort: values that SameSingle calls equal compare as 0, so
// their order is kept.
int CompareSingle(float a, float b) {
    if (SameSingle(a, b))
        return 0;
    return a < b ? -1 : 1;
}

// An empty span leaves the list with no storage; UpdateOrder then marks it in order.
TQZPointList::TQZPointList(std::span<const TPointF> points) {
    if (!points.empty())
        Edit().assign(points.begin(), points.end());
    UpdateOrder();
}

namespace {

// Wavelengths never decrease and none is NaN. Without a branch per point: a NaN fails the
// comparison with its neighbours (and with the -infinity before the first point), as does a
// decreasing wavelength. Every curve of a library passes through here when it is read.
bool WavelengthsNonDecreasing(std::span<const TPointF> points) {
    const size_t n = points.size();
    if (n == 0)
        return true;
    // Checks only the first point for NaN. The loops below compare each later point with the one
    // before it.
    bool ordered = points[0].X >= -std::numeric_limits<float>::infinity();
    size_t i = 1;
#if defined(__SSE2__)
    // Four points a step: their wavelengths against those of the four points before them.
    __m128 failed = _mm_setzero_ps();
    const float* x = &points[0].X;
    for (; i + 4 <= n; i += 4) {
        // Each point is two floats, so here is the X of point i. The two loads hold X_i, Y_i, ...
        // X_{i+3}, Y_{i+3}, and the shuffle keeps their X values. before does the same from
        // X_{i-1}, which always exists because i starts at 1.
        const float* here = x + 2 * i;
        const __m128 current =
            _mm_shuffle_ps(_mm_loadu_ps(here), _mm_loadu_ps(here + 4), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 before =
            _mm_shuffle_ps(_mm_loadu_ps(here - 2), _mm_loadu_ps(here + 2), _MM_SHUFFLE(2, 0, 2, 0));
        // "Not greater or equal" is also true when either is NaN.
        failed = _mm_or_ps(failed, _mm_cmpnge_ps(current, before));
    }
    ordered &= _mm_movemask_ps(failed) == 0;
#endif
    // Covers the points the four-wide loop did not reach, or all of them when SSE2 is absent.
    for (; i < n; ++i)
        ordered &= points[i].X >= points[i - 1].X;
    return ordered;
}

} // namespace

void TQZPointList::UpdateOrder() {
    nonDecreasing_ = WavelengthsNonDecreasing(Points());
}

void TQZPointList::Add(TPointF point) {
    std::vector<TPointF>& points = Edit();
    // Updates the order flag from the new point alone rather than rescanning the list. Once the
    // flag is false it stays false until UpdateOrder is called again.
    if (nonDecreasing_ &&
        (std::isnan(point.X) || (!points.empty() && !(point.X >= points.back().X))))
        nonDecreasing_ = false;
    points.push_back(point);
}

void TQZPointList::SetPoint(int i, TPointF point) {
    std::vector<TPointF>& points = Edit();
    // at raises for an index out of range. The list is rescanned because the new X can break the
    // order anywhere.
    points.at(size_t(i)) = point;
    UpdateOrder();
}

void TQZPointList::SetY(int i, float y) {
    // Only Y changes, so the order flag still holds.
    std::vector<TPointF>& points = Edit();
    points.at(size_t(i)).Y = y;
}

void TQZPointList::Delete(int i) {
    std::vector<TPointF>& points = Edit();
    points.erase(points.begin() + i);
    UpdateOrder();
}

// Copy-on-write: a view, or a vector that Assign has shared with another list, is copied into a
// fresh vector owned by this list alone. The copy leaves the other holders untouched.
std::vector<TPointF>& TQZPointList::Edit() {
    if (own_ == nullptr || store_.use_count() > 1) {
        const std::span<const TPointF> points = Points();
        auto own = std::make_shared<std::vector<TPointF>>(points.begin(), points.end());
        own_ = own.get();
        store_ = std::move(own);
        view_ = {};
    }
    return *own_;
}

void TQZPointList::Reset() {
    // A vector this list alone holds is cleared and reused. Shared or viewed points are released
    // instead, so the other holders keep them.
    if (own_ != nullptr && store_.use_count() == 1) {
        own_->clear(); // keeps its room for the points that follow
    } else {
        store_.reset();
        own_ = nullptr;
        view_ = {};
    }
    maxPeakWL_ = 0.0f;
    nonDecreasing_ = true;
}

void TQZPointList::SetPoints(std::vector<TPointF> points) {
    Reset();
    // After Reset, Edit returns this list's own vector (reused or newly made), which the moved
    // points then replace.
    if (!points.empty())
        Edit() = std::move(points);
    UpdateOrder();
}

// The points stay valid while store_ holds owner. With an empty span, no owner is kept.
void TQZPointList::SetSharedPoints(std::shared_ptr<const void> owner,
                                   std::span<const TPointF> points) {
    // As Reset, without keeping a vector's room that the view replaces.
    store_ = points.empty() ? nullptr : std::move(owner);
    own_ = nullptr;
    view_ = points;
    maxPeakWL_ = 0.0f;
    UpdateOrder();
}

// Shares the source's storage rather than copying it. Because the vector's use count is then above
// 1, the next Edit on either list makes a private copy.
void TQZPointList::Assign(const TQZPointList* source) {
    if (source == nullptr)
        throw Error("Source is nil");
    if (source == this)
        return;
    store_ = source->store_;
    own_ = source->own_;
    view_ = source->view_;
    maxPeakWL_ = source->maxPeakWL_;
    nonDecreasing_ = source->nonDecreasing_;
}

std::vector<float> TQZPointList::XValues() const {
    const std::span<const TPointF> points = Points();
    std::vector<float> result(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        result[i] = points[i].X;
    return result;
}

std::vector<float> TQZPointList::YValues() const {
    const std::span<const TPointF> points = Points();
    std::vector<float> result(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        result[i] = points[i].Y;
    return result;
}

// These are the first and last points' X, which are the smallest and largest only for a sorted
// list. Both give 0 when the list is empty.
float TQZPointList::MinWL() const {
    const std::span<const TPointF> points = Points();
    return points.empty() ? 0.0f : points.front().X;
}

float TQZPointList::MaxWL() const {
    const std::span<const TPointF> points = Points();
    return points.empty() ? 0.0f : points.back().X;
}

// The X of the first point with the largest Y. The result is cached, but a peak at wavelength 0
// looks uncached and is searched again on every call. An empty list gives 0.
float TQZPointList::MaxPeakWL() {
    const std::span<const TPointF> points = Points();
    if (maxPeakWL_ != 0.0f)
        return maxPeakWL_;
    float running = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].Y > running) {
            maxPeakWL_ = points[i].X;
            running = points[i].Y;
        }
    }
    return maxPeakWL_;
}

// Lists the wavelengths whose Y matches the maximum within SameSingle tolerance. Consecutive
// matching points form a run "a-b", a single point gives "a", and runs are joined by ":". For
// example, Y values 1, 1, 0.5, 1 at 500, 501, 502, 503 give "500-501:503".
QString TQZPointList::PeakWL() const {
    const std::span<const TPointF> points = Points();
    if (points.empty())
        return QString();
    float m = points.front().Y;
    for (const TPointF& p : points)
        if (p.Y > m)
            m = p.Y;
    QStringList runs;
    // A damaged wavelength (NaN, infinite, huge) is shown as it is instead of failing.
    auto whole = [](float x) {
        return std::isfinite(x) && std::fabs(x) < 2e9f ? QString::number(common::Round(x))
                                                       : QString::number(x);
    };
    auto closeRun = [&](size_t first, size_t last) {
        const float a = points[first].X, b = points[last].X;
        if (a == b)
            runs << whole(a);
        else
            runs << whole(a) + u'-' + whole(b);
    };
    // open is true while the scan is inside a run of peak points; first is where that run began.
    bool open = false;
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool atPeak = SameSingle(points[i].Y, m);
        if (atPeak && !open) {
            open = true;
            first = i;
        } else if (!atPeak && open) {
            open = false;
            closeRun(first, i - 1);
        }
    }
    if (open)
        closeRun(first, points.size() - 1);
    return runs.join(u':');
}

// True when the wavelengths strictly increase and no X or Y is negative. A list of fewer than two
// points passes without these checks.
bool TQZPointList::IsWLCorrect() const {
    const std::span<const TPointF> points = Points();
    if (points.size() < 2)
        return true;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].X < 0.0f || points[i].Y < 0.0f)
            return false;
        if (i + 1 < points.size() && points[i + 1].X <= points[i].X)
            return false;
    }
    return true;
}

void TQZPointList::SortWL() {
    const std::span<const TPointF> current = Points();
    std::vector<TPointF> sorted(current.begin(), current.end());
    // Points whose X values SameSingle calls equal keep their order. The sorted copy replaces the
    // points only when some byte differs.
    common::StableMergeSort(
        sorted, [](const TPointF& l, const TPointF& r) { return CompareSingle(l.X, r.X); });
    // Points already in order stay shared with the curve's copies.
    if (!current.empty() && std::memcmp(sorted.data(), current.data(), current.size_bytes()) != 0)
        Edit() = std::move(sorted);
    UpdateOrder();
}

// Finds the points at the end that share the last wavelength (within 1e-6). Of these, it keeps
// only the one whose Y is closest to the point just before them. For X 400, 500, 500, 500 with Y
// 0.2, 0.9, 0.25, 0.1, the reference is 0.2 and the point with 0.25 is kept.
void TQZPointList::RemoveVerticalTail() {
    const std::span<const TPointF> points = Points();
    const int n = Count();
    if (n < 2)
        return;
    const float last = points.back().X;
    int k = n - 1;
    while (k > 0 && std::fabs(double(points[size_t(k - 1)].X) - double(last)) <= 0.000001)
        --k;
    // Stops when there is no vertical tail (k == n - 1), or when every point has the same
    // wavelength, leaving no point before the tail.
    if (k == n - 1 || k == 0)
        return;
    const double reference = points[size_t(k - 1)].Y;
    int keep = k;
    double best = std::fabs(double(points[size_t(k)].Y) - reference);
    for (int i = k + 1; i < n; ++i) {
        const double d = std::fabs(double(points[size_t(i)].Y) - reference);
        if (d < best) {
            best = d;
            keep = i;
        }
    }
    // Only a tail that changes unshares the points.
    std::vector<TPointF>& edited = Edit();
    // Erases from the back so that the lower indices, including keep, stay valid.
    for (int i = n - 1; i >= k; --i)
        if (i != keep)
            edited.erase(edited.begin() + i);
    UpdateOrder();
}

namespace {

// Linear interpolation computed in double. It divides by b.X - a.X, so the callers pass only
// intervals with a.X < b.X.
float Interpolate(const TPointF& a, const TPointF& b, float wl) {
    return float(double(a.Y) + (double(wl) - double(a.X)) * (double(b.Y) - double(a.Y)) /
                                   (double(b.X) - double(a.X)));
}

} // namespace

// For lists not in order. Returns the interpolation on the first interval with X_i <= wl <
// X_{i+1}. A wl at the last wavelength gives the last Y, and anything outside the first and last X
// gives 0, as does a NaN wl, which no comparison accepts.
float TQZPointList::ValueByScan(float wl) const {
    const std::span<const TPointF> points = Points();
    const size_t n = points.size();
    if (n == 0)
        return 0.0f;
    if (wl < points.front().X || wl > points.back().X)
        return 0.0f;
    if (SameSingle(wl, points.back().X))
        return points.back().Y;
    for (size_t i = 0; i + 1 < n; ++i)
        if (points[i].X <= wl && wl < points[i + 1].X)
            return Interpolate(points[i], points[i + 1], wl);
    return 0.0f;
}

// When the wavelengths are in order, this gives the same result as ValueByScan. With repeated
// wavelengths such as 500, 500, 510 and wl 500, both pick the interval from the second 500.
float TQZPointList::Value(float wl) const {
    const std::span<const TPointF> points = Points();
    if (!nonDecreasing_)
        return ValueByScan(wl);
    const size_t n = points.size();
    if (n == 0 || std::isnan(wl))
        return 0.0f;
    if (wl < points.front().X || wl > points.back().X)
        return 0.0f;
    if (SameSingle(wl, points.back().X))
        return points.back().Y;
    // The first point beyond wl; the interval before it is the first that holds wl, exactly
    // the one the scan finds.
    const auto it = std::upper_bound(points.begin(), points.end(), wl,
                                     [](float w, const TPointF& p) { return w < p.X; });
    if (it == points.begin() || it == points.end())
        return 0.0f;
    return Interpolate(*(it - 1), *it, wl);
}

float TQZPointList::BandArea(float start, float finish) const {
    return common::IntegrateBetween(XValues(), YValues(), start, finish);
}

// Samples from fromWL up to toWL (exclusive), advancing in float. For example, 400 to 402 with
// step 0.5 gives 400, 400.5, 401, 401.5. A step that is not positive, or fromWL >= toWL, gives an
// empty result. The reserve is capped so that a huge range does not allocate up front.
std::vector<float> TQZPointList::Spectrum(float fromWL, float toWL, float step) const {
    std::vector<float> grid;
    if (!(step > 0.0f))
        return grid;
    if (fromWL < toWL) {
        const double expected = (double(toWL) - double(fromWL)) / double(step);
        if (expected < 1e8)
            grid.reserve(size_t(expected) + 2);
    }
    // The grid strictly increases, as ValuesByScan expects: the break stops it before a repeated
    // value.
    for (float w = fromWL; w < toWL; w = float(w + step)) {
        grid.push_back(w);
        // A step too small to move w would never end.
        if (float(w + step) == w)
            break;
    }
    if (nonDecreasing_) {
        for (float& w : grid)
            w = Value(w);
        return grid;
    }
    return ValuesByScan(grid);
}

std::vector<float> TQZPointList::ValuesByScan(const std::vector<float>& grid) const {
    const std::span<const TPointF> points = Points();
    // The same values as ValueByScan at every wavelength of the (strictly increasing) grid, in
    // one pass over the intervals: each interval, in point order, takes the samples it holds
    // that no earlier interval took, as the scan's first matching interval would.
    const size_t m = grid.size();
    std::vector<float> result(m, 0.0f);
    if (points.empty() || m == 0)
        return result;
    const float first = points.front().X;
    const float last = points.back().X;
    // nextOpen[k]: the first sample from k on that is still open (m when none).
    std::vector<size_t> nextOpen(m + 1);
    for (size_t k = 0; k <= m; ++k)
        nextOpen[k] = k;
    // Union-find with path compression: it skips over filled samples, so each sample is filled
    // once and the whole pass stays close to linear.
    const auto findOpen = [&nextOpen](size_t k) {
        size_t root = k;
        while (nextOpen[root] != root)
            root = nextOpen[root];
        while (nextOpen[k] != root) {
            const size_t up = nextOpen[k];
            nextOpen[k] = root;
            k = up;
        }
        return root;
    };
    for (size_t k = 0; k < m; ++k) {
        const float wl = grid[k];
        if (wl < first || wl > last) {
            nextOpen[k] = k + 1; // 0 outside the curve
        } else if (SameSingle(wl, last)) {
            result[k] = points.back().Y;
            nextOpen[k] = k + 1;
        }
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TPointF& a = points[i];
        const TPointF& b = points[i + 1];
        if (!(a.X < b.X))
            continue; // holds no wavelength (also when one is NaN)
        // The samples in [a.X, b.X): the first grid value at or above a.X up to the first at or
        // above b.X. This is the same condition the scan tests.
        const size_t from = size_t(std::lower_bound(grid.begin(), grid.end(), a.X) - grid.begin());
        const size_t to = size_t(std::lower_bound(grid.begin(), grid.end(), b.X) - grid.begin());
        for (size_t k = findOpen(from); k < to; k = findOpen(k + 1)) {
            result[k] = Interpolate(a, b, grid[k]);
            nextOpen[k] = k + 1;
        }
    }
    return result; // samples no interval holds stay 0
}

void TQZPointList::ScaleY(double divisor) {
    std::vector<TPointF>& points = Edit();
    for (TPointF& p : points)
        p.Y = float(double(p.Y) / divisor);
}

// The bytes live in a shared_ptr, so every curve placed from them keeps them alive after the block
// is gone.
TPointBlock::TPointBlock(QByteArray bytes)
    : bytes_(std::make_shared<QByteArray>(std::move(bytes))), base_(bytes_->data()),
      size_(size_t(bytes_->size())) {}

// Points the curve at count points stored at "at" inside the block, with no copy. The points are
// little-endian float pairs, X then Y. Raises when they do not fit in the block.
void TPointBlock::Place(const char* at, size_t count, TQZPointList& curve) {
    static_assert(sizeof(TPointF) == 8 && offsetof(TPointF, Y) == 4);
    const size_t offset = size_t(at - base_);
    if (at < base_ || offset > size_ || count > (size_ - offset) / sizeof(TPointF))
        throw Error("Points outside their block");
    char* source = base_ + offset;
    // When the address is not aligned for TPointF, the points are moved down by the misalignment,
    // in place and over the bytes before them. This requires at least that many bytes of the block
    // to lie before them.
    const size_t misalignment = reinterpret_cast<std::uintptr_t>(source) % alignof(TPointF);
    if (misalignment > offset)
        throw Error("Points outside their block"); // a count always lies before them
    auto* points = reinterpret_cast<TPointF*>(source - misalignment);
    if (misalignment != 0)
        std::memmove(static_cast<void*>(points), source, count * sizeof(TPointF));
    // On big-endian machines, each float is converted in place from the file's byte order.
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        for (size_t i = 0; i < count; ++i)
            points[i] = TPointF{qFromLittleEndian(points[i].X), qFromLittleEndian(points[i].Y)};
    curve.SetSharedPoints(bytes_, std::span<const TPointF>(points, count));
}

// Divides every Y by the largest, so the peak becomes 1. For example, a maximum of 250 turns 125
// into 0.5. A null or empty curve, or one whose maximum is 0, is left as it is.
void NormalizeCurve(TQZPointList* curve) {
    if (curve == nullptr || curve->IsEmpty())
        return;
    float m = (*curve)[0].Y;
    for (const TPointF& p : curve->Points())
        if (p.Y > m)
            m = p.Y;
    if (m != 0.0f)
        curve->ScaleY(m);
}

} // namespace lumora::spectra
