#pragma once
// The chart control: a thin widget around ChartCore. It shows the core's Buffer in its paint
// event, passes its size to the core, forwards mouse events to the core's handlers and turns
// the core's repaint and cursor requests into widget calls. Everything else (data, scaling,
// drawing) is the core's.
#include "chart/chart_core.h"
#include "common/scales.h"

#include <QWidget>
#include <array>

namespace lumora::chart {

class TKwChart : public QWidget, public ChartCore {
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

private:
    std::array<common::TScale, 2> fScale{};
    std::array<bool, 2> fScaleSet{};
};

} // namespace lumora::chart
