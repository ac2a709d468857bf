/*
 * Adapts a QWidget to the chart core. Qt events are converted to float control coordinates and
 * passed to the core's MouseDown, MouseMove, MouseUp, Wheel and DoubleClick handlers. The core
 * calls back through the host overrides for repaints, cursors, sizes and coordinate mapping. A
 * single current drag control carries a drag's outline: StartToolDrag creates it, drag-over moves
 * it, and a drop or the drag's end frees it. The editor and snapshot windows come from the
 * installed ChartWindows openers, and nothing opens when none is installed.
 */
#include "chart/kw_chart.h"

#include "chart/chart_export.h"
#include "chart/chart_windows.h"
#include "common/gui/control_helpers.h"
#include "common/gui/error_report.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>

namespace lumora::chart {

TKwChart::TKwChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Registers this widget as the host the core calls back into; the destructor clears it again.
    SetHost(this);
    ChartCore::SetSize(width(), height());
}

TKwChart::~TKwChart() {
    SetHost(nullptr);
}

void TKwChart::SetSize(int aWidth, int aHeight) {
    // Negative sizes are clamped to 0 before they reach Qt, so SetSize(-5, 100) gives 0 x 100.
    resize(std::max(aWidth, 0), std::max(aHeight, 0));
    // A hidden widget reports its resize only when shown; the chart takes the size now.
    ChartCore::SetSize(width(), height());
}

void TKwChart::DoRepaint() {
    update();
}

void TKwChart::SetCursorShape(TCursorKind shape) {
    if (shape >= 0 && shape <= Qt::LastCursor)
        setCursor(Qt::CursorShape(shape));
}

QPointF TKwChart::ControlToAbsolute(QPointF p) const {
    // "Absolute" means the top-level window's coordinates: the widget's offset within its window
    // is added, so a chart at (10, 40) maps (5, 5) to (15, 45).
    return QPointF(mapTo(window(), QPoint(0, 0))) + p;
}

QPointF TKwChart::AbsoluteToControl(QPointF p) const {
    return p - QPointF(mapTo(window(), QPoint(0, 0)));
}

void TKwChart::BeginUpdate() {
    // Qt painting is suspended before the core starts its batch, and EndUpdate re-enables it only
    // after the core has ended the batch, so the core's updates nest inside the widget's.
    setUpdatesEnabled(false);
    ChartCore::BeginUpdate();
}

void TKwChart::EndUpdate() {
    ChartCore::EndUpdate();
    setUpdatesEnabled(true);
}

void TKwChart::ExecuteEditor() {
    if (const auto& edit = ChartWindows().Edit)
        edit(*this);
}

void TKwChart::DefaultTopLeftClick(ChartCore* sender, Qt::MouseButton, Qt::KeyboardModifiers, float,
                                   float) {
    // The picture is taken from the sender's core, which need not be this chart. It still goes to
    // the clipboard when no snapshot opener is installed.
    const QImage bitmap = AsBitmap(*sender);
    if (const auto& show = ChartWindows().ShowSnapshot)
        show(bitmap, mapToGlobal(QPoint(0, 0)));
    common::CopyBitmapToClipboard(bitmap);
}

void TKwChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    common::Canvas canvas(painter);
    ChartPaint(canvas);
}

void TKwChart::resizeEvent(QResizeEvent* event) {
    // The core takes the new size first, so the 80-pixel test in UpdateScaleBars sees the new
    // size.
    ChartCore::SetSize(event->size().width(), event->size().height());
    // A bar comes or goes as the chart passes 80 pixels.
    if (UpdateScaleBars())
        DoDrawRepaint();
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

bool TKwChart::PopupMenuAtPress() {
    if (PopupMenu == nullptr)
        return false;
    // The property is set again on each popup, so it names the chart of the latest press.
    PopupMenu->setProperty("popupComponent", QVariant::fromValue<QObject*>(this));
    PopupMenu->popup(mapToGlobal(QPointF(Mouse.PickupX, Mouse.PickupY)).toPoint());
    return true;
}

Qt::DropAction TKwChart::ChartDragOver(const TDragData& data, QPointF point) {
    // Data without a tool leaves the result at IgnoreAction, yet the outline below still moves.
    Qt::DropAction action = Qt::IgnoreAction;
    if (data.Tool != nullptr) {
        if (data.Tool->Chart() != this)
            action = Qt::LinkAction;
        else if (data.Tool->MovesByDrop())
            action = Qt::MoveAction;
    }
    MoveDragOutline(point);
    return action;
}

void TKwChart::MoveDragOutline(QPointF point) {
    if (TDragControl* control = CurrentDragControl()) {
        QWidget* owner = control->parentWidget();
        if (owner == this)
            control->SetTopLeft(point);
        else if (owner != nullptr)
            control->SetTopLeft(owner->mapFromGlobal(mapToGlobal(point)));
    }
}

void TKwChart::FreeDragOutline() {
    FreeCurrentDragControl();
}

void TKwChart::ChartDragDrop(const TDragData& data, QPointF point) {
    if (TKwTool* tool = data.Tool) {
        if (tool->Chart() == this) {
            if (tool->MovesByDrop() && Tools.IndexOf(tool) >= 0) {
                tool->DropMoveTo(point);
                // This synthetic release ends the press the tool started, because the platform
                // drag took the real release.
                MouseUp(Qt::LeftButton, {}, float(point.x()), float(point.y()));
            }
        } else if (OnDragDropLink) {
            // A receiver that fails shows its error here; the drop still ends as any drop does.
            common::ReportErrors([&] { OnDragDropLink(this, data, point); });
        }
    }
    FreeCurrentDragControl();
}

void TKwChart::StartToolDrag(TKwTool* tool, const QPolygonF& outline, const QRectF& rect,
                             QPointF grab) {
    raise();
    FreeCurrentDragControl();
    // The previous outline was freed just above, so only one drag control is ever current.
    SetCurrentDragControl(new TDragControl(this, outline, rect, float(grab.x()), float(grab.y())));
    StartControlDrag(this, QImage(), TDragData{tool, nullptr});
    // A drop on this chart has finished the move with a release already; otherwise the release
    // went to the drag. (The tool is only compared: it may be gone.)
    if (Mouse.CaptureControl == tool) {
        Mouse.CaptureControl = nullptr;
        tool->MouseIsDown = false;
    }
    // Both button flags are cleared because the drag consumed the release that would otherwise
    // have cleared them.
    Mouse.LeftButtonDown = Mouse.RightButtonDown = false;
}

void TKwChart::ChartDragEnd() {
    FreeCurrentDragControl();
}

namespace {

const TDragData* DraggedData(const QMimeData* mime) {
    const auto* ours = qobject_cast<const TDragMimeData*>(mime);
    return ours != nullptr ? &ours->Data : nullptr;
}

} // namespace

void TKwChart::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag of ours is followed over the chart, even where it cannot be dropped.
    const TDragData* data = DraggedData(event->mimeData());
    if (data == nullptr) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = ChartDragOver(*data, event->position());
    // A drag of ours that cannot drop here is still accepted, with its proposed action, so that
    // move events keep arriving and the outline keeps following the pointer.
    event->setDropAction(action == Qt::IgnoreAction ? event->proposedAction() : action);
    event->accept();
}

void TKwChart::dragMoveEvent(QDragMoveEvent* event) {
    const TDragData* data = DraggedData(event->mimeData());
    // Foreign data is treated as empty data: the outline still moves, and the move is refused.
    const Qt::DropAction action =
        ChartDragOver(data != nullptr ? *data : TDragData{}, event->position());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TKwChart::dropEvent(QDropEvent* event) {
    const TDragData* data = DraggedData(event->mimeData());
    ChartDragDrop(data != nullptr ? *data : TDragData{}, event->position());
    event->acceptProposedAction();
}

} // namespace lumora::chart
