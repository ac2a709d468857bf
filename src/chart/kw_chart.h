#pragma once
// The chart control: a thin widget around ChartCore. It shows the core's Buffer in its paint
// event, passes its size to the core, forwards mouse events to the core's handlers and turns
// the core's repaint and cursor requests into widget calls. Everything else (data, scaling,
// drawing) is the core's.
#include "chart/chart_core.h"

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace lumora::chart
