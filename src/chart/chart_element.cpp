/*
 * Base behaviour of chart elements, point storage for series, series ownership and approximate
 * label equality. TKwCommon records mouse-down positions, and MoveTo turns a target point into a
 * MoveBy shift from the pickup point. TKwSeries keeps points in parallel arrays whose capacity can
 * exceed the logical count FCount; the arrays grow in steps of 128. Adding points widens running
 * extents, but setting values only widens them and never shrinks them. Points convert to and from
 * TKwDataPoint records, and during that conversion ownership of the histogram Z values moves
 * between slots. TKwSeriesList owns its series through unique_ptr.
 */
#include "chart/chart_element.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace lumora::chart {

namespace {

// Capacity step for the point arrays, the colours grown by SetColors, the labels and the tags.
constexpr int kGrowBy = 128;

float NoPlusInfinity(float v) {
    // Only +infinity becomes 0; -infinity and NaN pass through unchanged.
    return v == std::numeric_limits<float>::infinity() ? 0.0f : v;
}

} // namespace

// --- TKwCommon ---

TKwCommon::TKwCommon(ChartCore* aChart) : chart_(aChart) {
    // In a constructor this virtual call resolves to TKwCommon::SetColor, whatever the subclass
    // overrides.
    SetColor(0xFF000000u);
}

void TKwCommon::SetColor(TAlphaColor value) {
    FColor = value;
}

void TKwCommon::SetActive(bool value) {
    active_ = value;
}

bool TKwCommon::MouseIn(float, float) {
    return false;
}

void TKwCommon::MouseDown(ChartCore*, Qt::MouseButton, Qt::KeyboardModifiers, float x, float y) {
    MouseIsDown = true;
    LastX = DownX = x;
    LastY = DownY = y;
    // Pickup is the base point for later MoveTo calls.
    Pickup = QPointF(x, y);
}

void TKwCommon::MouseUp(ChartCore*, Qt::MouseButton, Qt::KeyboardModifiers, float, float) {
    MouseIsDown = false;
}

void TKwCommon::DragOver(const QMimeData*, QPointF, Qt::DropAction&) {}

void TKwCommon::DragDrop(const QMimeData*, QPointF) {}

void TKwCommon::MoveBy(float, float) {}

void TKwCommon::MoveTo(QPointF point) {
    // Example: Pickup (10, 10) and point (15, 8) give MoveBy(5, -2); Pickup itself is not
    // advanced.
    MoveBy(float(point.x() - Pickup.x()), float(point.y() - Pickup.y()));
}

// --- TKwSeries ---

void TKwSeries::SetColor(TAlphaColor value) {
    FColor = value;
    // Only the first FCount colours are overwritten; slots in spare capacity keep their old
    // colour.
    const int n = std::min(FCount, int(colors_.size()));
    std::fill(colors_.begin(), colors_.begin() + n, value);
}

bool TKwSeries::MouseIn(float, float) {
    return false;
}

void TKwSeries::SetCount(int n) {
    n = std::max(n, 0);
    FCount = n;
    // SetCount sizes the arrays to exactly n: new slots get 0 values and FColor, and the extents
    // are not recomputed.
    xValues_.resize(size_t(n));
    yValues_.resize(size_t(n));
    colors_.resize(size_t(n), FColor);
    objects_.resize(size_t(n));
}

void TKwSeries::AddXY(float x, float y, TAlphaColor aColor) {
    x = NoPlusInfinity(x);
    y = NoPlusInfinity(y);
    // A full array grows to FCount + 128, so 128 points in 128 slots become 256 slots; after
    // SetCount the first add always grows.
    if (FCount >= int(xValues_.size())) {
        const size_t n = size_t(FCount) + kGrowBy;
        xValues_.resize(n);
        yValues_.resize(n);
        colors_.resize(n);
        objects_.resize(n);
    }
    const auto i = size_t(FCount);
    xValues_[i] = x;
    yValues_[i] = y;
    colors_[i] = aColor;
    // The first point sets the extents, optionally stretched to zero; IncludeYZero with y = 5
    // gives MinYVal 0 and MaxYVal 5. Later points only widen them.
    if (FCount == 0) {
        MinXVal = IncludeXZero ? std::min(0.0f, x) : x;
        MaxXVal = IncludeXZero ? std::max(0.0f, x) : x;
        MinYVal = IncludeYZero ? std::min(0.0f, y) : y;
        MaxYVal = IncludeYZero ? std::max(0.0f, y) : y;
    } else {
        MinXVal = std::min(MinXVal, x);
        MaxXVal = std::max(MaxXVal, x);
        MinYVal = std::min(MinYVal, y);
        MaxYVal = std::max(MaxYVal, y);
    }
    ++FCount;
}

void TKwSeries::AddXY(float x, float y) {
    AddXY(x, y, FColor);
}

void TKwSeries::AddXY(float x, float y, void* anobject) {
    AddXY(x, y);
    // FCount - 1 is the slot AddXY has just written.
    objects_[size_t(FCount - 1)] = anobject;
}

void TKwSeries::AddY(float y) {
    // The index becomes X: with 3 points already stored, the next Y gets X = 3.
    AddXY(float(FCount), y);
}

void TKwSeries::AddXY(const QString& lab, float y) {
    AddY(y);
    SetXLabel(FCount - 1, lab);
}

void TKwSeries::AddY(const std::vector<double>& y) {
    for (const double v : y)
        AddY(float(v));
}

void TKwSeries::AddY(const QList<double>& y) {
    for (const double v : y)
        AddY(float(v));
}

void TKwSeries::AddY(const std::vector<float>& y) {
    for (const float v : y)
        AddY(v);
}

void TKwSeries::AddXY(const std::vector<float>& x, const std::vector<float>& y, int size) {
    // A size beyond either array would read past its end: it is cut to what the arrays hold.
    size = std::min({size, int(x.size()), int(y.size())});
    SetCount(size);
    // With nothing to copy the series is left empty and the extents keep their previous values.
    if (std::min(int(x.size()), size) <= 0)
        return;
    std::copy_n(x.begin(), size, xValues_.begin());
    std::copy_n(y.begin(), size, yValues_.begin());
    // SetCount made the colour array exactly size long, so every point gets FColor.
    std::fill(colors_.begin(), colors_.end(), FColor);
    // The extents come from the data alone; IncludeXZero and IncludeYZero do not apply on this
    // path.
    const auto [minX, maxX] = std::minmax_element(xValues_.begin(), xValues_.end());
    const auto [minY, maxY] = std::minmax_element(yValues_.begin(), yValues_.end());
    MinXVal = *minX;
    MaxXVal = *maxX;
    MinYVal = *minY;
    MaxYVal = *maxY;
}

void TKwSeries::AddXY(const std::vector<float>& x, const std::vector<float>& y) {
    AddXY(x, y, int(std::min(x.size(), y.size())));
}

void TKwSeries::AddXYarray(const std::vector<double>& x, const std::vector<double>& y) {
    // The count comes from X; a shorter Y would be read past its end, so it limits the count.
    const size_t n = std::min(x.size(), y.size());
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = float(x[i]);
        ys[i] = float(y[i]);
    }
    AddXY(xs, ys, int(xs.size()));
}

void TKwSeries::AddXY(const std::vector<int32_t>& y) {
    std::vector<float> xs(y.size()), ys(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
        xs[i] = float(i);
        ys[i] = float(y[i]);
    }
    // Only the int overloads redraw after loading.
    AddXY(xs, ys);
    Redraw();
}

void TKwSeries::AddXY(const std::vector<int32_t>& x, const std::vector<int32_t>& y) {
    const size_t n = std::min(x.size(), y.size());
    std::vector<float> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = float(x[i]);
        ys[i] = float(y[i]);
    }
    AddXY(xs, ys);
    Redraw();
}

void TKwSeries::AddColors(const std::vector<TAlphaColor>& aColors) {
    AddColors(aColors.data(), int(aColors.size()));
}

void TKwSeries::AddColors(const TAlphaColor* aColors, int size) {
    if (aColors == nullptr || size <= 0)
        return;
    // The colours are taken only when their count equals FCount exactly; any other count is
    // ignored.
    if (size == FCount && FCount != 0)
        std::copy_n(aColors, FCount, colors_.begin());
}

void TKwSeries::PushColors() {
    ShadowColor = FColor;
    // The whole colour array is copied, spare capacity included.
    ShadowColors = colors_;
}

void TKwSeries::PopColors() {
    FColor = ShadowColor;
    // Colours are restored only if the array has not changed size since the push.
    if (colors_.size() == ShadowColors.size())
        colors_ = ShadowColors;
}

TAlphaColor TKwSeries::GetColors(int i) const {
    if (i >= 0 && i < std::min(int(colors_.size()), FCount))
        return colors_[size_t(i)];
    return FColor;
}

void TKwSeries::SetColors(int i, TAlphaColor value) {
    if (i < 0)
        return;
    // Colours can be set past FCount; the array grows to i + 128 slots but FCount stays the same.
    if (i >= int(colors_.size()))
        colors_.resize(size_t(i) + kGrowBy, FColor);
    colors_[size_t(i)] = value;
}

float TKwSeries::GetXValue(int i) const {
    return i >= 0 && i < FCount ? xValues_[size_t(i)] : 0.0f;
}

void TKwSeries::SetXValue(int i, float value) {
    value = NoPlusInfinity(value);
    if (i < 0 || i >= FCount)
        return;
    xValues_[size_t(i)] = value;
    // The extents only widen, so overwriting the current minimum leaves MinXVal at the old value.
    MinXVal = std::min(MinXVal, value);
    MaxXVal = std::max(MaxXVal, value);
}

float TKwSeries::GetYValue(int i) const {
    return i >= 0 && i < FCount ? yValues_[size_t(i)] : 0.0f;
}

void TKwSeries::SetYValue(int i, float value) {
    if (i < 0 || i >= FCount)
        return;
    yValues_[size_t(i)] = value;
    MinYVal = std::min(MinYVal, value);
    MaxYVal = std::max(MaxYVal, value);
}

void* TKwSeries::GetObjects(int i) const {
    return i >= 0 && i < int(objects_.size()) ? objects_[size_t(i)] : nullptr;
}

void TKwSeries::SetObjects(int i, void* value) {
    if (i >= 0 && i < int(objects_.size()))
        objects_[size_t(i)] = value;
}

QString TKwSeries::GetXLabel(int i) const {
    // The bound is the highest label index ever set plus one, not FCount.
    return i >= 0 && i < xLabelCount_ ? xLabels_[size_t(i)] : QString();
}

void TKwSeries::SetXLabel(int i, const QString& value) {
    if (i < 0)
        return;
    if (i >= int(xLabels_.size()))
        xLabels_.resize(size_t(i) + kGrowBy);
    xLabels_[size_t(i)] = value;
    xLabelCount_ = std::max(xLabelCount_, i + 1);
}

int32_t TKwSeries::GetTag(int i) const {
    // -1 for an index that has no tag slot.
    return i >= 0 && i < int(tags_.size()) ? tags_[size_t(i)] : -1;
}

void TKwSeries::SetTag(int i, int32_t value) {
    if (i < 0 || i >= FCount)
        return;
    // The tag array is created on the first SetTag, with 128 spare slots past FCount.
    if (int(tags_.size()) < FCount)
        tags_.resize(size_t(FCount) + kGrowBy);
    tags_[size_t(i)] = value;
}

TSimplehistogram* TKwSeries::ZValue(int n) const {
    if (zValues_ && n >= 0 && n < int(zValues_->size()))
        return (*zValues_)[size_t(n)].get();
    return nullptr;
}

std::vector<TKwDataPoint> TKwSeries::AsDataPointArray() {
    // A histogram list shorter than FCount is dropped rather than read past its end.
    if (zValues_ && int(zValues_->size()) < FCount)
        zValues_.reset();
    const auto n = size_t(FCount);
    std::vector<TKwDataPoint> result(n);
    for (size_t i = 0; i < n; ++i) {
        TKwDataPoint& p = result[i];
        // Each parallel array is copied only if it covers all FCount points; otherwise the record
        // keeps TKwDataPoint's default for that field.
        if (xValues_.size() >= n)
            p.XValue = xValues_[i];
        if (yValues_.size() >= n)
            p.YValue = yValues_[i];
        if (colors_.size() >= n)
            p.Color = colors_[i];
        if (ShadowColors.size() >= n)
            p.ShadowColor = ShadowColors[i];
        if (objects_.size() >= n)
            p.anObject = objects_[i];
        if (datas_.size() >= n)
            p.Data = datas_[i];
        if (tags_.size() >= n)
            p.Tag = tags_[i];
        if (xLabelCount_ >= FCount)
            p.XLabel = xLabels_[i];
        if (zValues_)
            p.ZValue = (*zValues_)[i].get();
    }
    return result;
}

void TKwSeries::FromDataPointArray(const std::vector<TKwDataPoint>& dataPoints) {
    // Fewer records than points would be read past their end: such a call changes nothing.
    if (dataPoints.size() < size_t(FCount))
        return;
    const auto n = size_t(FCount);
    if (zValues_ && zValues_->size() < n)
        zValues_.reset();
    if (zValues_) {
        // The histograms are moved between slots, never freed on the way; one that no record
        // names any more is freed at the end, and a record naming a foreign one leaves its slot
        // empty (the series cannot own what it did not create).
        std::map<TSimplehistogram*, std::unique_ptr<TSimplehistogram>> pool;
        for (size_t i = 0; i < n; ++i)
            if ((*zValues_)[i])
                pool[(*zValues_)[i].get()] = std::move((*zValues_)[i]);
        // Example with slots A, B: records naming B, A give slot 0 B and slot 1 A; records naming
        // B, B give slot 0 B, slot 1 empty, and A is freed with the pool.
        for (size_t i = 0; i < n; ++i) {
            const auto it = pool.find(dataPoints[i].ZValue);
            if (it != pool.end()) {
                (*zValues_)[i] = std::move(it->second);
                pool.erase(it);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const TKwDataPoint& p = dataPoints[i];
        if (xValues_.size() >= n)
            xValues_[i] = p.XValue;
        if (yValues_.size() >= n)
            yValues_[i] = p.YValue;
        if (colors_.size() >= n)
            colors_[i] = p.Color;
        if (ShadowColors.size() >= n)
            ShadowColors[i] = p.ShadowColor;
        if (objects_.size() >= n)
            objects_[i] = p.anObject;
        if (datas_.size() >= n)
            datas_[i] = p.Data;
        if (tags_.size() >= n)
            tags_[i] = p.Tag;
        // SetXLabel is used so that the label count follows; the extents are not recomputed on
        // this path.
        if (xLabels_.size() >= n)
            SetXLabel(int(i), p.XLabel);
    }
}

// --- TKwSeriesList ---

int TKwSeriesList::IndexOf(const TKwSeries* series) const {
    // Searches by address; -1 when the series is not in the list.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == series)
            return int(i);
    return -1;
}

void TKwSeriesList::Delete(int i) {
    // Erasing destroys the series, since the list owns it.
    if (i >= 0 && i < Count())
        items_.erase(items_.begin() + i);
}

std::unique_ptr<TKwSeries> TKwSeriesList::Extract(const TKwSeries* series) {
    const int i = IndexOf(series);
    if (i < 0)
        return nullptr;
    // Ownership passes to the caller; null is returned when the series is not listed.
    std::unique_ptr<TKwSeries> result = std::move(items_[size_t(i)]);
    items_.erase(items_.begin() + i);
    return result;
}

int TKwSeriesList::MaxCount() const {
    int result = 0;
    // The largest FCount of any series, or 0 for an empty list.
    for (const auto& s : items_)
        result = std::max(result, s->Count());
    return result;
}

// --- labels ---

bool TKwLabel::operator==(const TKwLabel& other) const {
    const float a = std::fabs(value), b = std::fabs(other.value);
    // Relative tolerance of 1e-4 times the smaller magnitude, never below 1e-4 absolute. 1000 and
    // 1000.05 compare equal (tolerance 0.1), and so do 0 and 0.00005.
    return std::fabs(value - other.value) <= std::max(1e-4f * std::min(a, b), 1e-4f);
}

} // namespace lumora::chart
