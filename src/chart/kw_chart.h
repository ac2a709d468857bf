#pragma once
// The chart control: a thin widget around ChartCore. It shows the core's Buffer in its paint
// event, passes its size to the core, forwards mouse events to the core's handlers and turns
// the core's repaint and cursor requests into widget calls. Everything else (data, scaling,
// drawing) is the core's.
#include "chart/chart_core.h"
#include "chart/chart_drag_drop.h"
#include "common/scales.h"

#include <QWidget>
#include <array>
#include <functional>

class QMenu;
class QSlider;

namespace lumora::chart {

using TOnScaleChanged = std::function<void(ChartCore* sender, TKwScaleAxis axis)>;
using TOnDragDropLink =
    std::function<void(ChartCore* sender, const TDragData& data, QPointF point)>;

class TKwChart : public QWidget, public ChartCore, public TKwChartHost, public TDragEndTarget {
    Q_OBJECT
public:
    explicit TKwChart(QWidget* parent = nullptr);
    // The core falls back to the windowless defaults before the widget's parts go.
    ~TKwChart() override;

    // The widget's size, which the chart then draws at.
    void SetSize(int aWidth, int aHeight) override;
    void DoRepaint() override;
    void SetCursorShape(TCursorKind shape) override;
    QPointF ControlToAbsolute(QPointF p) const override;
    QPointF AbsoluteToControl(QPointF p) const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    // A temporary chart editor, freed when it closes (the installed one: chart_windows.h).
    void ExecuteEditor() override;
    // The camera icon: a new snapshot window over the chart with its picture, which also goes
    // to the clipboard. The window is freed when the user closes it (the installed one:
    // chart_windows.h).
    void DefaultTopLeftClick(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                             float x, float y) override;

    // --- popup menu and drag and drop ---
    // Pops up on a right click that no tool, axis or icon took, at the press point; not owned.
    // Its "popupComponent" property names the chart it popped up on.
    QMenu* PopupMenu = nullptr;
    bool PopupMenuAtPress() override;
    // A drag over the chart: the operation it would take (a tool of another chart links, a tool
    // of this chart that moves by drop moves, anything else nothing) and the current drag
    // control follows the point (control coordinates).
    Qt::DropAction ChartDragOver(const TDragData& data, QPointF point);
    // A drop: a tool of this chart that moves by drop goes to the point; a tool of another chart
    // fires OnDragDropLink. The current drag control is freed either way.
    void ChartDragDrop(const TDragData& data, QPointF point);
    // The drag this chart started has ended: the current drag control is freed.
    void ChartDragEnd();
    void DragEnd() override { ChartDragEnd(); }
    // A band or polygon dragged out: its outline follows the mouse (the previous outline is
    // freed first) while the platform drag runs with the chart as source and the tool as data.
    // The drag takes the button's release, so the tool holds the mouse no longer afterwards.
    void StartToolDrag(TKwTool* tool, const QPolygonF& outline, const QRectF& rect,
                       QPointF grab) override;
    void MoveDragOutline(QPointF point) override;
    void FreeDragOutline() override;
    TOnDragDropLink OnDragDropLink;

    // --- axis transforms and their scale bars (kw_chart_scales.cpp) ---
    // With a transform on an axis the chart's range on it is in transformed units and the axis
    // labels show the data values. A transform with an adjustable parameter gets an 18-pixel
    // track bar (0 .. 1000) along its axis, while the chart is at least 80 x 80 pixels and
    // ShowScaleBars is on; dragging it changes the parameter with the same data kept in view,
    // and its release announces the new scale (OnScaleChanged, and message 110 on the message
    // bus with the axis' parameter index when that is 0 or more).
    bool HasScale(TKwScaleAxis axis) const { return scaleSet_[size_t(axis)]; }
    bool HasXScale() const { return HasScale(TKwScaleAxis::saX); }
    bool HasYScale() const { return HasScale(TKwScaleAxis::saY); }
    // The axis' transform (a zero record without one).
    const common::TScale& ScaleOf(TKwScaleAxis axis) const { return scale_[size_t(axis)]; }
    const common::TScale& XScale() const { return ScaleOf(TKwScaleAxis::saX); }
    const common::TScale& YScale() const { return ScaleOf(TKwScaleAxis::saY); }
    // Assigns a transform (nothing when the same one, by hash, is set already); no redraw.
    void SetScale(TKwScaleAxis axis, const common::TScale& value);
    void SetXScale(const common::TScale& value) { SetScale(TKwScaleAxis::saX, value); }
    void SetYScale(const common::TScale& value) { SetScale(TKwScaleAxis::saY, value); }
    void ClearScale(TKwScaleAxis axis);
    void ClearScales();
    // For a caller that changed the transforms' contents in place.
    void ScalesChangedExternally();
    // Rebuilds the axis' transform for another type, keeping the same data in view; nothing
    // without a transform or for its current type.
    void ChangeScaleType(TKwScaleAxis axis, common::TScaleType newType);
    void SetShowScaleBars(bool value) override;
    // The axis' track bar, nullptr until it was first needed.
    QSlider* ScaleBarOf(TKwScaleAxis axis) const { return scaleBar_[size_t(axis)]; }
    float XScaleBarStrip() const override { return BarStrip(TKwScaleAxis::saX); }
    float YScaleBarStrip() const override { return BarStrip(TKwScaleAxis::saY); }
    void LayoutScaleBars() override;
    bool ScaleDragActive(TKwScaleAxis axis) const override;
    void AnchorExtent(TKwScaleAxis axis, float& lo, float& hi) override;
    bool AnchoredSuperRange(TKwScaleAxis axis, float& lo, float& hi) override;
    void StoreAnchoredSuperRange(TKwScaleAxis axis, float lo, float hi) override;

    TOnScaleChanged OnScaleChanged;
    // While a scale bar is dragged, each time the parameter changes.
    TOnScaleChanged OnScaleTracking;
    // The axis and a copy of the transform that changed last.
    TKwScaleAxis ChangedAxis = TKwScaleAxis::saX;
    common::TScale ChangedScale{};
    // The parameter index each axis' scale announces on the message bus; -1 for none.
    int XParIndex = -1, YParIndex = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Data values behind the auto-scaled limits of an axis, captured when a bar drag or a type
    // change begins.
    struct TKwScaleAnchor {
        double DataMin = 0, DataMax = 0, SuperMin = 0, SuperMax = 0, ManMin = 0, ManMax = 0;
        bool SuperValid = false;
    };

    float BarStrip(TKwScaleAxis axis) const;
    void HookAxisScale(TKwScaleAxis axis);
    bool ScaleBarWanted(TKwScaleAxis axis) const;
    // True when a bar was created, shown or hidden.
    bool UpdateScaleBars();
    void UpdateScaleBarHint(TKwScaleAxis axis);
    void ScaleBarMoved(TKwScaleAxis axis, bool final);
    void CaptureScaleAnchors(TKwScaleAxis axis);
    void ApplyScaleAnchors(TKwScaleAxis axis);
    double AxisTransform(TKwScaleAxis axis, double x) const;
    double AxisInvTransform(TKwScaleAxis axis, double x) const;
    void NotifyScaleChanged(TKwScaleAxis axis);

    std::array<common::TScale, 2> scale_{};
    std::array<bool, 2> scaleSet_{};
    std::array<QSlider*, 2> scaleBar_{};
    std::array<double, 2> anchorLo_{}, anchorHi_{};
    std::array<bool, 2> scaleDragging_{};
    std::array<float, 2> scaleBarLast_{};
    std::array<TKwScaleAnchor, 2> dragAnchor_{};
};

} // namespace lumora::chart
