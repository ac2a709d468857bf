// The chart's axis transforms and their scale bars.
#include "chart/kw_chart.h"
#include "common/gui/error_report.h"
#include "common/message_bus.h"

#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace lumora::chart {

namespace {

// The thickness in pixels of each scale bar; BarStrip reports it only while that bar exists and is
// visible.
constexpr float kBarStrip = 18;
constexpr int kMinBarChart = 80;
constexpr int kScaleMessageID = 110;
// Inputs to Transform and InvTransform are clamped to plus or minus this bound, so 1e39 becomes
// 3.4028235e38.
constexpr double kMaxSingle = 3.4028235e38;
// Half the largest Single: a limit beyond it could not be widened or panned.
constexpr double kMaxLimit = 1.7014117e38;

size_t Index(TKwScaleAxis axis) {
    return size_t(axis);
}

double ClampSingle(double x) {
    return std::clamp(x, -kMaxSingle, kMaxSingle);
}

} // namespace

float TKwChart::BarStrip(TKwScaleAxis axis) const {
    const QSlider* bar = scaleBar_[Index(axis)];
    return bar != nullptr && !bar->isHidden() ? kBarStrip : 0;
}

void TKwChart::SetScale(TKwScaleAxis axis, const common::TScale& value) {
    const size_t i = Index(axis);
    // Equal hashes count as the same transform, so setting it again leaves the bar and the axes
    // untouched; a first assignment always goes through because scaleSet_ is still false.
    if (scaleSet_[i] && scale_[i].Hash() == value.Hash())
        return;
    scale_[i] = value;
    scaleSet_[i] = true;
    // The steps run in order: the axes get their label hooks, then the bar is created or shown for
    // the new transform, then the axes are invalidated. No redraw is requested.
    HookAxisScale(axis);
    UpdateScaleBars();
    InvalidateAxes();
}

void TKwChart::HookAxisScale(TKwScaleAxis axis) {
    if (!HasScale(axis))
        return;
    TKwAxes& axes =
        axis == TKwScaleAxis::saX ? static_cast<TKwAxes&>(*XAxes) : static_cast<TKwAxes&>(*YAxes);
    const size_t i = Index(axis);
    // Both hooks capture the index and read scale_[i] when they are called, so they always use the
    // transform as it is at that moment.
    axes.OnValueToLabel = [this, i](double v) { return scale_[i].InvTransform(v); };
    axes.OnLabelToValue = [this, i](double v) { return scale_[i].Transform(v); };
}

void TKwChart::ClearScale(TKwScaleAxis axis) {
    const size_t i = Index(axis);
    // Any drag in progress on the axis is dropped even when no transform is set, so
    // ScaleDragActive turns false.
    scaleDragging_[i] = false;
    if (scaleSet_[i]) {
        TKwAxes& axes = axis == TKwScaleAxis::saX ? static_cast<TKwAxes&>(*XAxes)
                                                  : static_cast<TKwAxes&>(*YAxes);
        axes.OnValueToLabel = nullptr;
        axes.OnLabelToValue = nullptr;
        scaleSet_[i] = false;
        scale_[i] = common::TScale{};
    }
    UpdateScaleBars();
    InvalidateAxes();
}

void TKwChart::ClearScales() {
    ClearScale(TKwScaleAxis::saX);
    ClearScale(TKwScaleAxis::saY);
}

void TKwChart::ScalesChangedExternally() {
    HookAxisScale(TKwScaleAxis::saX);
    HookAxisScale(TKwScaleAxis::saY);
    UpdateScaleBars();
    InvalidateAxes();
}

void TKwChart::SetShowScaleBars(bool value) {
    if (value == Style.ShowScaleBars)
        return;
    Style.ShowScaleBars = value;
    UpdateScaleBars();
    InvalidateAxes();
    DoDrawRepaint();
}

bool TKwChart::ScaleBarWanted(TKwScaleAxis axis) const {
    // All five conditions must hold; a 120 x 70 chart shows no bar on either axis, because 70 <
    // 80.
    return Style.ShowScaleBars && HasScale(axis) && ScaleOf(axis).HasLinearRange() &&
           Width() >= kMinBarChart && Height() >= kMinBarChart;
}

bool TKwChart::UpdateScaleBars() {
    bool changed = false;
    for (TKwScaleAxis axis : {TKwScaleAxis::saX, TKwScaleAxis::saY}) {
        QSlider*& bar = scaleBar_[Index(axis)];
        if (ScaleBarWanted(axis)) {
            if (bar == nullptr) {
                bar = new QSlider(axis == TKwScaleAxis::saX ? Qt::Horizontal : Qt::Vertical, this);
                bar->setRange(0, 1000);
                // valueChanged then fires once, at the release; sliderMoved while it moves.
                bar->setTracking(false);
                bar->setFocusPolicy(Qt::NoFocus);
                bar->hide();
                connect(bar, &QSlider::sliderMoved, this,
                        common::Guarded([this, axis] { ScaleBarMoved(axis, false); }));
                connect(bar, &QSlider::valueChanged, this,
                        common::Guarded([this, axis] { ScaleBarMoved(axis, true); }));
                changed = true;
            }
            {
                // The blocker stops this setValue from firing valueChanged, which would otherwise
                // run ScaleBarMoved as if the user had released the bar.
                const QSignalBlocker blocker(bar);
                bar->setValue(int(std::nearbyint(ScaleOf(axis).ParToBarFMX())));
            }
            UpdateScaleBarHint(axis);
            if (bar->isHidden()) {
                bar->show();
                changed = true;
            }
        } else if (bar != nullptr && !bar->isHidden()) {
            bar->hide();
            changed = true;
        }
    }
    // A bar that appears or vanishes changes the strip the axes leave for it, so the axes are
    // invalidated.
    if (changed)
        InvalidateAxes();
    // Layout runs on every call, even when nothing changed, because the panel may have moved with
    // the chart's size.
    LayoutScaleBars();
    return changed;
}

void TKwChart::LayoutScaleBars() {
    const QRectF panel = PanelRect();
    if (QSlider* bar = scaleBar_[Index(TKwScaleAxis::saX)]; bar != nullptr && !bar->isHidden()) {
        // The X bar runs along the bottom edge under the panel's horizontal extent and is at least
        // 10 pixels long.
        bar->setGeometry(int(std::nearbyint(panel.left())),
                         int(std::nearbyint(Height() - kBarStrip)),
                         std::max(10, int(std::nearbyint(panel.width()))), int(kBarStrip));
        bar->raise();
    }
    if (QSlider* bar = scaleBar_[Index(TKwScaleAxis::saY)]; bar != nullptr && !bar->isHidden()) {
        // The Y bar starts 2 pixels below the top-left icon area when that lies lower than the
        // panel top: a panel top of 10 and an icon bottom of 20 give a top of 22.
        const double top = std::max(panel.top(), TopLeftRect().bottom() + 2);
        bar->setGeometry(0, int(std::nearbyint(top)), int(kBarStrip),
                         std::max(10, int(std::nearbyint(panel.bottom() - top))));
        bar->raise();
    }
}

void TKwChart::UpdateScaleBarHint(TKwScaleAxis axis) {
    QSlider* bar = scaleBar_[Index(axis)];
    if (bar == nullptr || !HasScale(axis))
        return;
    const common::TScale& scale = ScaleOf(axis);
    const common::TLinearRangeInfo info = scale.LinearRangeInfo();
    // A transform without linear-range information gets an empty tooltip rather than a stale one.
    if (!info.Available) {
        bar->setToolTip(QString());
        return;
    }
    const QLocale locale;
    auto number = [&](float v) { return locale.toString(double(v), 'g', 6); };
    const QString units = info.Units.isEmpty() ? QString() : u' ' + info.Units;
    bar->setToolTip(QStringLiteral("%1 %2 - %3: %4%5   (%6 .. %7)")
                        .arg(axis == TKwScaleAxis::saX ? QStringLiteral("X") : QStringLiteral("Y"),
                             common::ScaleTypeName(scale.scaletype), info.Name, number(info.Value),
                             units, number(info.Min), number(info.Max)));
}

void TKwChart::ScaleBarMoved(TKwScaleAxis axis, bool final) {
    const size_t i = Index(axis);
    QSlider* bar = scaleBar_[i];
    if (bar == nullptr || !HasScale(axis))
        return;
    // The first event of a gesture captures the data behind the current limits and the starting
    // range. A lone valueChanged, such as one from a click on the bar's groove, captures and
    // finishes in the same call, because scaleDragging_ stays false.
    if (!scaleDragging_[i]) {
        CaptureScaleAnchors(axis);
        scaleBarLast_[i] = scale_[i].GetLinearRange();
        scaleDragging_[i] = !final;
    }
    // sliderPosition is read rather than value because, with tracking off, value updates only at
    // the release.
    scale_[i].BarToPar(float(bar->sliderPosition()));
    // The limits are recomputed from the captured data values through the new parameter, so the
    // same data stays in view.
    ApplyScaleAnchors(axis);
    HookAxisScale(axis);
    UpdateScaleBarHint(axis);
    InvalidateAxes();
    // OnScaleTracking fires only when the linear range differs from the last one seen, so slider
    // steps that leave the range unchanged stay silent.
    if (!final && OnScaleTracking && scale_[i].GetLinearRange() != scaleBarLast_[i]) {
        ChangedAxis = axis;
        ChangedScale = scale_[i];
        OnScaleTracking(this, axis);
    }
    scaleBarLast_[i] = scale_[i].GetLinearRange();
    DoDrawRepaint();
    if (final) {
        scaleDragging_[i] = false;
        NotifyScaleChanged(axis);
    }
}

double TKwChart::AxisTransform(TKwScaleAxis axis, double x) const {
    return ScaleOf(axis).Transform(ClampSingle(x));
}

double TKwChart::AxisInvTransform(TKwScaleAxis axis, double x) const {
    return ScaleOf(axis).InvTransform(ClampSingle(x));
}

void TKwChart::CaptureScaleAnchors(TKwScaleAxis axis) {
    if (!HasScale(axis))
        return;
    const size_t i = Index(axis);
    const bool isX = axis == TKwScaleAxis::saX;
    // The limits are stored as data values by inverting the transform; ApplyScaleAnchors maps them
    // back through the changed transform.
    anchorLo_[i] = AxisInvTransform(axis, isX ? Range.MinX : Range.MinY);
    anchorHi_[i] = AxisInvTransform(axis, isX ? Range.MaxX : Range.MaxY);
    TKwScaleAnchor& a = dragAnchor_[i];
    a.DataMin = AxisInvTransform(axis, isX ? MinXVal() : MinYVal());
    a.DataMax = AxisInvTransform(axis, isX ? MaxXVal() : MaxYVal());
    a.SuperValid = isX ? Range.SuperXValid : Range.SuperYValid;
    if (a.SuperValid) {
        a.SuperMin = AxisInvTransform(axis, isX ? Range.SuperMinX : Range.SuperMinY);
        a.SuperMax = AxisInvTransform(axis, isX ? Range.SuperMaxX : Range.SuperMaxY);
    }
    // Manual limits are captured only when they are set; otherwise ManMin or ManMax keeps its
    // earlier value, which AnchorExtent does not read in that case.
    if (isX ? Range.XMinMan : Range.YMinMan)
        a.ManMin = AxisInvTransform(axis, isX ? Range.MinXMan : Range.MinYMan);
    if (isX ? Range.XMaxMan : Range.YMaxMan)
        a.ManMax = AxisInvTransform(axis, isX ? Range.MaxXMan : Range.MaxYMan);
}

void TKwChart::ApplyScaleAnchors(TKwScaleAxis axis) {
    if (!HasScale(axis))
        return;
    const size_t i = Index(axis);
    const double lo = AxisTransform(axis, anchorLo_[i]);
    const double hi = AxisTransform(axis, anchorHi_[i]);
    // New limits that are empty, reversed, non-finite or at least kMaxLimit in size are rejected,
    // and the previous limits stay. For example, a transform that maps hi to infinity keeps the
    // old range.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || std::abs(lo) >= kMaxLimit ||
        std::abs(hi) >= kMaxLimit)
        return;
    if (axis == TKwScaleAxis::saX) {
        Range.MinX = float(lo);
        Range.MaxX = float(hi);
    } else {
        Range.MinY = float(lo);
        Range.MaxY = float(hi);
    }
}

bool TKwChart::ScaleDragActive(TKwScaleAxis axis) const {
    return scaleDragging_[Index(axis)] && HasScale(axis);
}

void TKwChart::AnchorExtent(TKwScaleAxis axis, float& lo, float& hi) {
    const TKwScaleAnchor& a = dragAnchor_[Index(axis)];
    const bool isX = axis == TKwScaleAxis::saX;
    // Each bound uses the captured manual limit when the axis has one set now, and otherwise the
    // data extreme, mapped through the current transform.
    lo = float(AxisTransform(axis, (isX ? Range.XMinMan : Range.YMinMan) ? a.ManMin : a.DataMin));
    hi = float(AxisTransform(axis, (isX ? Range.XMaxMan : Range.YMaxMan) ? a.ManMax : a.DataMax));
}

bool TKwChart::AnchoredSuperRange(TKwScaleAxis axis, float& lo, float& hi) {
    const TKwScaleAnchor& a = dragAnchor_[Index(axis)];
    if (!a.SuperValid)
        return false;
    lo = float(AxisTransform(axis, a.SuperMin));
    hi = float(AxisTransform(axis, a.SuperMax));
    return true;
}

void TKwChart::StoreAnchoredSuperRange(TKwScaleAxis axis, float lo, float hi) {
    TKwScaleAnchor& a = dragAnchor_[Index(axis)];
    a.SuperMin = AxisInvTransform(axis, lo);
    a.SuperMax = AxisInvTransform(axis, hi);
    a.SuperValid = true;
}

void TKwChart::NotifyScaleChanged(TKwScaleAxis axis) {
    ChangedAxis = axis;
    ChangedScale = ScaleOf(axis);
    if (OnScaleChanged)
        OnScaleChanged(this, axis);
    const int parIndex = axis == TKwScaleAxis::saX ? XParIndex : YParIndex;
    // Message 110 is posted only for a non-negative index and when a bus exists; OnScaleChanged
    // fires in either case.
    if (parIndex >= 0)
        if (common::TMessageBus* bus = common::MessageBus())
            bus->PostBusMessageData(this, kScaleMessageID, parIndex);
}

void TKwChart::ChangeScaleType(TKwScaleAxis axis, common::TScaleType newType) {
    const size_t i = Index(axis);
    if (!HasScale(axis) || scale_[i].scaletype == newType)
        return;
    // Anchors are captured under the old type before the change, so ApplyScaleAnchors can place
    // the same data under the new type.
    CaptureScaleAnchors(axis);
    scaleDragging_[i] = false;
    scale_[i].ChangeScaleType(newType);
    ApplyScaleAnchors(axis);
    HookAxisScale(axis);
    UpdateScaleBars();
    InvalidateAxes();
    DoDrawRepaint();
    NotifyScaleChanged(axis);
}

} // namespace lumora::chart
