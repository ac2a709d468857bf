#pragma once
// The chart control: a thin widget around ChartCore. It shows the core's Buffer in its paint
// event, passes its size to the core, forwards mouse events to the core's handlers and turns
// the core's repaint and cursor requests into widget calls. Everything else (data, scaling,
// drawing) is the core's.
#include "chart/chart_core.h"
#include "chart/gui/drag_drop.h"
#include "common/scales.h"

#include <QWidget>
#include <array>
#include <functional>

class QMenu;

namespace lumora::chart {

using TOnDragDropLink =
    std::function<void(ChartCore* sender, const TDragData& data, QPointF point)>;

class TKwChart : public QWidget, public ChartCore, public TDragEndTarget {
    Q_OBJECT
public:
    explicit TKwChart(QWidget* parent = nullptr);

    void DoRepaint() override;
    void SetCursorShape(TCursorKind shape) override;
    QPointF ControlToAbsolute(QPointF p) const override;
    QPointF AbsoluteToControl(QPointF p) const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    // A temporary chart editor, freed when it closes.
    void ExecuteEditor() override;
    // The camera icon: a new snapshot window over the chart with its picture, which also goes
    // to the clipboard. The window is freed when the user closes it.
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
    TOnDragDropLink OnDragDropLink;

    // --- axis transforms (kw_chart_scales.cpp) ---
    bool HasScale(TKwScaleAxis axis) const { return fScaleSet[size_t(axis)]; }
    bool HasXScale() const { return HasScale(TKwScaleAxis::saX); }
    bool HasYScale() const { return HasScale(TKwScaleAxis::saY); }
    // The axis' transform (a zero record without one).
    const common::TScale& ScaleOf(TKwScaleAxis axis) const { return fScale[size_t(axis)]; }
    // Rebuilds the axis' transform for another type, keeping the same data in view; nothing
    // without a transform or for its current type.
    void ChangeScaleType(TKwScaleAxis axis, common::TScaleType newType);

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
    std::array<common::TScale, 2> fScale{};
    std::array<bool, 2> fScaleSet{};
};

} // namespace lumora::chart
