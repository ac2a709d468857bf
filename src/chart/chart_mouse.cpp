// The chart's mouse handling and the operations on its tool list.
#include "chart/chart_core.h"
#include "chart/chart_cursor_tool.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace lumora::chart {

namespace {

// Equal within a relative 1e-4 (at least 1e-4 absolute).
bool SameRangeValue(float a, float b) {
    // For a = 1000 and b = 1000.05, eps = 0.1, so the two count as equal; near zero the 1e-4 floor
    // applies.
    const float eps = std::max(std::min(std::abs(a), std::abs(b)) * 1e-4f, 1e-4f);
    return std::abs(a - b) <= eps;
}

int Rounded(double v) {
    return int(std::nearbyint(v));
}

} // namespace

// Counts nested mouse handlers. When the outermost one returns, the tools retired during the event
// are destroyed, so no handler still on the stack uses a freed tool.
class ChartCore::MouseDispatch {
public:
    explicit MouseDispatch(ChartCore& chart) : chart_(chart) { ++chart_.mouseDispatch_; }
    ~MouseDispatch() {
        if (--chart_.mouseDispatch_ == 0)
            chart_.retired_.clear();
    }
    MouseDispatch(const MouseDispatch&) = delete;
    MouseDispatch& operator=(const MouseDispatch&) = delete;

private:
    ChartCore& chart_;
};

// --- tool list ---

void ChartCore::RetireTool(std::unique_ptr<TKwTool> tool) {
    // While a handler runs, the tool is kept in retired_. Otherwise the unique_ptr destroys it
    // when this function returns.
    if (mouseDispatch_ > 0)
        retired_.push_back(std::move(tool));
}

void ChartCore::SeriesClear() {
    // A captured series must not outlive Series.Clear as the capture.
    if (Mouse.CaptureControl != nullptr && dynamic_cast<TKwSeries*>(Mouse.CaptureControl))
        Mouse.CaptureControl = nullptr;
    Series.Clear();
}

void ChartCore::ForgetTool(const TKwTool* tool) {
    // Clears both the capture and the hover list, so neither keeps pointing at a removed tool.
    if (Mouse.CaptureControl == tool)
        Mouse.CaptureControl = nullptr;
    MouseControls.Remove(tool);
}

void ChartCore::DeleteToolNoRedraw(TKwTool* tool) {
    Tools.Remove(tool);
}

void ChartCore::DeleteTool(TKwTool* tool) {
    // An unknown tool is ignored and causes no repaint.
    if (Tools.IndexOf(tool) < 0)
        return;
    Tools.Remove(tool);
    DoDrawRepaint();
}

void ChartCore::DeleteBlackMarked() {
    // Walks backwards so that Delete does not shift the indices still to be visited.
    for (int i = Series.Count() - 1; i >= 0; --i)
        if (Series[i]->BlackMarked) {
            if (Mouse.CaptureControl == Series[i])
                Mouse.CaptureControl = nullptr;
            Series.Delete(i);
        }
    for (int i = Tools.Count() - 1; i >= 0; --i)
        if (Tools[i]->BlackMarked)
            Tools.Delete(i);
}

bool ChartCore::ToolDraggedOut(TKwTool* tool, float x, float y) {
    // Without a handler, a tool is never reported as dragged out.
    if (!Events.OnToolDragOut)
        return false;
    // The control's edges themselves count as inside.
    bool dragOut = x < 0 || y < 0 || x > width_ || y > height_;
    Events.OnToolDragOut(this, tool, x, y, dragOut);
    return dragOut;
}

// --- mouse ---

void ChartCore::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    // The press that follows a double click is swallowed and clears the flag.
    if (Mouse.DblClicked) {
        Mouse.DblClicked = false;
        return;
    }
    if (!panelRect_.contains(QPointF(x, y)))
        return;
    if (Mouse.CaptureControl != nullptr) {
        Mouse.CaptureControl->MouseDown(this, button, shift, x, y);
        return;
    }
    Mouse.LeftButtonDown = button == Qt::LeftButton;
    Mouse.RightButtonDown = button == Qt::RightButton;
    // The newest hovered tool (HoverTools puts it at index 0) takes the press; holding Shift
    // bypasses the tools so a pan or zoom can start over one.
    if (!MouseControls.IsEmpty() && !(shift & Qt::ShiftModifier)) {
        Mouse.CaptureControl = MouseControls[0];
        Mouse.CaptureControl->MouseDown(this, button, shift, x, y);
        return;
    }
    if (Mouse.LeftButtonDown || Mouse.RightButtonDown) {
        Mouse.Dragging = true;
        Mouse.PickupX = Mouse.LastX = x;
        Mouse.PickupY = Mouse.LastY = y;
    }
}

void ChartCore::MouseMove(Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    if (Mouse.CaptureControl != nullptr) {
        Mouse.CaptureControl->MouseMove(this, shift, x, y);
        DoDrawRepaint();
        return;
    }
    // A gesture starts only after a Manhattan move of more than 3 pixels; a move of (2, 2) gives 4
    // and starts it. The right button pans, the left one zooms.
    if (Mouse.Dragging && std::abs(Mouse.PickupX - x) + std::abs(Mouse.PickupY - y) > 3) {
        Mouse.Moving = Mouse.RightButtonDown;
        Mouse.Zooming = Mouse.LeftButtonDown;
        Mouse.Dragging = false;
        if (Mouse.Moving || Mouse.Zooming) {
            // Auto-scaling is switched off so that the range set by hand is kept.
            SetXAutoScale(false);
            SetYAutoScale(false);
        }
    }
    if (Mouse.Moving) {
        // Both positions are mapped with the same Map, and subtracting the value difference makes
        // the content follow the mouse.
        const double dx = Map().XScreenToValue(x) - Map().XScreenToValue(Mouse.LastX);
        Range.MinX = float(Range.MinX - dx);
        Range.MaxX = float(Range.MaxX - dx);
        Mouse.LastX = x;
        const double dy = Map().YScreenToValue(y) - Map().YScreenToValue(Mouse.LastY);
        Range.MinY = float(Range.MinY - dy);
        Range.MaxY = float(Range.MaxY - dy);
        Mouse.LastY = y;
        // Only the screen is repainted with the shifted picture; the full redraw waits for
        // MouseUp.
        PanPicture();
        Host().DoRepaint();
        return;
    }
    if (Mouse.Zooming) {
        const bool leftHeld = Mouse.LeftButtonDown;
        // Shift or Ctrl, or a gesture not started by the left button, cancels the rectangle.
        if ((shift & (Qt::ShiftModifier | Qt::ControlModifier)) || !leftHeld) {
            Mouse.Zooming = false;
            Mouse.ZoomRect = QRectF();
            Host().DoRepaint();
            return;
        }
        Mouse.ZoomRect = QRectF(QPointF(Mouse.PickupX, Mouse.PickupY), QPointF(x, y)).normalized();
        DoDrawRepaint();
        return;
    }
    HoverTools(shift, x, y);
}

void ChartCore::HoverTools(Qt::KeyboardModifiers shift, float x, float y) {
    // Drops hover entries whose tools are no longer in Tools before any of them is used.
    for (int i = MouseControls.Count() - 1; i >= 0; --i)
        if (Tools.IndexOf(MouseControls[i]) < 0)
            MouseControls.Delete(i);
    for (const auto& s : Series)
        s->MouseIn(x, y);
    for (int i = 0; i < Tools.Count(); ++i) {
        TKwTool* tool = Tools[i];
        if (tool->MouseIn(x, y)) {
            // A newly entered tool goes to the front as the only active one, deactivating the
            // others.
            if (MouseControls.IndexOf(tool) < 0) {
                for (TKwTool* t : MouseControls)
                    t->SetActive(false);
                MouseControls.Insert(0, tool);
                tool->SetActive(true);
            }
            tool->MouseMove(this, shift, x, y);
        } else if (MouseControls.IndexOf(tool) >= 0) {
            tool->SetActive(false);
            MouseControls.Remove(tool);
            // When the front tool leaves, the next one in the list becomes active.
            if (!MouseControls.IsEmpty())
                MouseControls[0]->SetActive(true);
        }
    }
    if (MouseControls.IsEmpty())
        Host().SetCursorShape(TCursorKind(Qt::ArrowCursor));
}

void ChartCore::PanPicture() {
    if (Buffer.isNull() || ToolBitmap.isNull())
        return;
    const QRect whole = ToolBitmap.rect();
    // For a drag 10 px right and 5 px down, source is the picture minus its last 10 columns and 5
    // rows, and target is the panel minus its first 10 columns and 5 rows, so both have the same
    // size.
    const QRect source =
        whole.translated(Rounded(Mouse.PickupX - Mouse.LastX), Rounded(Mouse.PickupY - Mouse.LastY))
            .intersected(whole);
    const QRect panel(PanelCorner(), ToolBitmap.size());
    const QRect target =
        panel.translated(Rounded(Mouse.LastX - Mouse.PickupX), Rounded(Mouse.LastY - Mouse.PickupY))
            .intersected(panel);
    // The background fill shows in the strip the shifted picture no longer covers.
    Buffer.fill(QColor::fromRgba(Style.BackColor));
    if (!source.isEmpty() && !target.isEmpty()) {
        QPainter painter(&Buffer);
        // Copies pixels with their alpha instead of blending them over the background.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.topLeft(), ToolBitmap, source);
    }
    YAxes->CreateLabels();
    YAxes->Paint();
    XAxes->Paint();
    axesPainted_ = false; // the cached axes no longer match the range
}

void ChartCore::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    Mouse.Dragging = false;
    // c stays valid after the handler even if the tool was deleted, because RetireTool holds it
    // until the MouseDispatch ends.
    if (TKwCommon* c = Mouse.CaptureControl) {
        c->MouseUp(this, button, shift, x, y);
        // The handler may have deleted the tool: ForgetTool then cleared the capture, and the
        // chart reports nothing more of it.
        if (Mouse.CaptureControl != nullptr && !Mouse.CaptureControl->Sticky)
            Mouse.CaptureControl = nullptr;
        const auto* tool = dynamic_cast<const TKwTool*>(c);
        const TKwEvents ev =
            tool != nullptr && Tools.IndexOf(tool) < 0 ? 0 : Mouse.PendingToolEvents;
        if ((ev & kweEndCapture) && Events.OnEndCapture)
            Events.OnEndCapture(c);
        if (ev & kweSelectToolCreate) {
            // Finishing a tool's creation ends creation mode and releases even a sticky capture.
            Mouse.ToolCreation = false;
            c->Sticky = false;
            Mouse.CaptureControl = nullptr;
            if (Events.OnSelectToolCreate)
                Events.OnSelectToolCreate(c);
        }
        if ((ev & kweSelectToolChange) && Events.OnSelectToolChange)
            Events.OnSelectToolChange(c);
        if ((ev & kweSelectToolClick) && Events.OnSelectToolClick)
            Events.OnSelectToolClick(c, shift, x, y);
        if ((ev & kweCursorToolChange) && Events.OnCursorToolChange)
            Events.OnCursorToolChange(c);
        if ((ev & kweBandToolChange) && Events.OnBandToolChange)
            Events.OnBandToolChange(c);
        if ((ev & kweBandToolClick) && Events.OnBandToolClick)
            Events.OnBandToolClick(c);
    } else if (Mouse.Moving) {
        if (Events.OnZoom)
            Events.OnZoom(this);
        DoDrawRepaint();
    } else if (Mouse.Zooming) {
        ZoomRelease(x, y);
    } else {
        ClickRelease(button, shift, x, y);
    }
    Mouse.Moving = Mouse.Zooming = Mouse.LeftButtonDown = Mouse.RightButtonDown = false;
    Mouse.PendingToolEvents = 0;
}

void ChartCore::ZoomRelease(float x, float y) {
    Mouse.Zooming = false;
    Mouse.ZoomRect = QRectF();
    // A drag to the left and down zooms out instead: it first tries auto-scaling.
    if (Mouse.PickupX > x && y > Mouse.PickupY) {
        Range.MinXBefore = Range.MinX;
        Range.MaxXBefore = Range.MaxX;
        Range.MinYBefore = Range.MinY;
        Range.MaxYBefore = Range.MaxY;
        SetXAutoScale(true);
        SetYAutoScale(true);
        // If auto-scaling changes nothing, each axis doubles its span, for example 0..10 becomes
        // -5..15; a log axis widens by log10(2) at each end instead.
        if (SameRangeValue(Range.MinX, Range.MinXBefore) &&
            SameRangeValue(Range.MaxX, Range.MaxXBefore) &&
            SameRangeValue(Range.MinY, Range.MinYBefore) &&
            SameRangeValue(Range.MaxY, Range.MaxYBefore)) {
            SetXAutoScale(false);
            SetYAutoScale(false);
            auto widen = [](float& lo, float& hi, bool log) {
                const float by = log ? float(std::log10(2.0)) : (hi - lo) / 2;
                lo -= by;
                hi += by;
            };
            widen(Range.MinX, Range.MaxX, XAxes->Log());
            widen(Range.MinY, Range.MaxY, YAxes->Log());
        }
    } else {
        SetXAutoScale(false);
        SetYAutoScale(false);
        const float x0 = float(Map().XScreenToValue(std::min(x, Mouse.PickupX)));
        const float x1 = float(Map().XScreenToValue(std::max(x, Mouse.PickupX)));
        // The larger screen y becomes MinY and the smaller one MaxY.
        const float y0 = float(Map().YScreenToValue(std::max(y, Mouse.PickupY)));
        const float y1 = float(Map().YScreenToValue(std::min(y, Mouse.PickupY)));
        Range.MinX = x0;
        Range.MaxX = x1;
        Range.MinY = y0;
        Range.MaxY = y1;
    }
    if (Events.OnZoom)
        Events.OnZoom(this);
    DoDrawRepaint();
}

void ChartCore::ClickRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                             float y) {
    const QPointF p(x, y);
    // An area whose event is unassigned swallows the click.
    if (TopLeftRect().contains(p)) {
        if (Events.OnTopLeftClick)
            Events.OnTopLeftClick(this, button, shift, x, y);
    } else if (XAxes->MouseIn(x, y)) {
        if (Events.OnXAxesClick)
            Events.OnXAxesClick(this, button, shift, x, y);
    } else if (YAxes->MouseIn(x, y)) {
        if (Events.OnYAxesClick)
            Events.OnYAxesClick(this, button, shift, x, y);
    } else if (CornerRect().contains(p)) {
        if (Events.OnXYCornerClick)
            Events.OnXYCornerClick(this, button, shift, x, y);
    } else if (Mouse.RightButtonDown && Host().PopupMenuAtPress()) {
        // The menu took the click.
    } else if (!Series.IsEmpty()) {
        Series[0]->MouseUp(this, button, shift, x, y);
    }
}

void ChartCore::DoubleClick(float, float) {
    Mouse.DblClicked = true;
    // Ends any gesture, so the following release starts neither a pan nor a zoom.
    Mouse.Dragging = Mouse.Moving = Mouse.Zooming = Mouse.LeftButtonDown = Mouse.RightButtonDown =
        false;
    if (Events.OnDblClick)
        Events.OnDblClick(this);
    else
        Host().ExecuteEditor();
}

void ChartCore::MouseLeave() {
    Host().SetCursorShape(TCursorKind(Qt::ArrowCursor));
}

} // namespace lumora::chart
