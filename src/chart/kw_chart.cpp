#include "chart/kw_chart.h"

#include "chart/gui/chart_editor.h"
#include "chart/gui/snap_form.h"
#include "common/gui/control_helpers.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace lumora::chart {

TKwChart::TKwChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    SetSize(width(), height());
}

void TKwChart::DoRepaint() {
    update();
}

void TKwChart::SetCursorShape(TCursorKind shape) {
    if (shape >= 0 && shape <= Qt::LastCursor)
        setCursor(Qt::CursorShape(shape));
}

QPointF TKwChart::ControlToAbsolute(QPointF p) const {
    return QPointF(mapTo(window(), QPoint(0, 0))) + p;
}

QPointF TKwChart::AbsoluteToControl(QPointF p) const {
    return p - QPointF(mapTo(window(), QPoint(0, 0)));
}

void TKwChart::BeginUpdate() {
    setUpdatesEnabled(false);
    ChartCore::BeginUpdate();
}

void TKwChart::EndUpdate() {
    ChartCore::EndUpdate();
    setUpdatesEnabled(true);
}

void TKwChart::ExecuteEditor() {
    TKwChartEdit editor(this);
    editor.Execute(*this);
}

void TKwChart::DefaultTopLeftClick(ChartCore* sender, Qt::MouseButton, Qt::KeyboardModifiers, float,
                                   float) {
    auto* form = new TSnapForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    const QImage bitmap = sender->AsBitmap();
    form->ShowPicture(bitmap, mapToGlobal(QPoint(0, 0)));
    common::CopyBitmapToClipboard(bitmap);
}

void TKwChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    common::Canvas canvas(painter);
    ChartPaint(canvas);
}

void TKwChart::resizeEvent(QResizeEvent* event) {
    SetSize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void TKwChart::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseDown(event->button(), event->modifiers(), float(p.x()), float(p.y()));
}

void TKwChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseMove(event->modifiers(), float(p.x()), float(p.y()));
}

void TKwChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    MouseUp(event->button(), event->modifiers(), float(p.x()), float(p.y()));
}

void TKwChart::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // The second press of a pair arrives as this event only: the double click, then the
    // press logic (which ignores the press that belongs to it).
    DoubleClick(float(p.x()), float(p.y()));
    MouseDown(event->button(), event->modifiers(), float(p.x()), float(p.y()));
}

void TKwChart::leaveEvent(QEvent* event) {
    MouseLeave();
    QWidget::leaveEvent(event);
}

void TKwChart::wheelEvent(QWheelEvent* event) {
    const QPointF p = event->position();
    Wheel(event->modifiers(), float(p.x()), float(p.y()), event->angleDelta().y());
}

} // namespace lumora::chart
