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
    const float eps = std::max(std::min(std::abs(a), std::abs(b)) * 1e-4f, 1e-4f);
    return std::abs(a - b) <= eps;
}

int Rounded(double v) {
    return int(std::nearbyint(v));
}

} // namespace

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
    if (mouseDispatch_ > 0)
        retired_.push_back(std::move(tool));
}

void ChartCore::SeriesClear() {
    if (MouseCaptureControl != nullptr && dynamic_cast<TKwSeries*>(MouseCaptureControl))
        MouseCaptureControl = nullptr;
    Series.Clear();
}

void ChartCore::ForgetTool(const TKwTool* tool) {
    if (MouseCaptureControl == tool)
        MouseCaptureControl = nullptr;
    MouseControls.Remove(tool);
}

void ChartCore::DeleteToolNoRedraw(TKwTool* tool) {
    Tools.Remove(tool);
}

void ChartCore::DeleteTool(TKwTool* tool) {
    if (Tools.IndexOf(tool) < 0)
        return;
    Tools.Remove(tool);
    DoDrawRepaint();
}

void ChartCore::DeleteToolByObject(const void* obj) {
    for (int i = Tools.Count() - 1; i >= 0; --i)
        if (Tools[i]->anObject == obj)
            Tools.Delete(i);
}

void ChartCore::DeleteBlackMarked() {
    for (int i = Series.Count() - 1; i >= 0; --i)
        if (Series[i]->BlackMarked) {
            if (MouseCaptureControl == Series[i])
                MouseCaptureControl = nullptr;
            Series.Delete(i);
        }
    for (int i = Tools.Count() - 1; i >= 0; --i)
        if (Tools[i]->BlackMarked)
            Tools.Delete(i);
}

std::vector<float> ChartCore::GetHorCursorPositions() const {
    std::vector<float> result;
    for (TKwTool* t : Tools)
        if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
            result.push_back(c->XValue);
    return result;
}

bool ChartCore::ToolDraggedOut(TKwTool* tool, float x, float y) {
    if (!OnToolDragOut)
        return false;
    bool dragOut = x < 0 || y < 0 || x > fWidth || y > fHeight;
    OnToolDragOut(this, tool, x, y, dragOut);
    return dragOut;
}

// --- mouse ---

void ChartCore::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    if (DblClicked) {
        DblClicked = false;
        return;
    }
    if (!fPanelRect.contains(QPointF(x, y)))
        return;
    if (MouseCaptureControl != nullptr) {
        MouseCaptureControl->MouseDown(this, button, shift, x, y);
        return;
    }
    LeftButtonDown = button == Qt::LeftButton;
    RightButtonDown = button == Qt::RightButton;
    if (!MouseControls.IsEmpty() && !(shift & Qt::ShiftModifier)) {
        MouseCaptureControl = MouseControls[0];
        MouseCaptureControl->MouseDown(this, button, shift, x, y);
        return;
    }
    if (LeftButtonDown || RightButtonDown) {
        Draggin = true;
        PickupX = LastX = x;
        PickupY = LastY = y;
    }
}

void ChartCore::MouseMove(Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    if (MouseCaptureControl != nullptr) {
        MouseCaptureControl->MouseMove(this, shift, x, y);
        DoDrawRepaint();
        return;
    }
    if (Draggin && std::abs(PickupX - x) + std::abs(PickupY - y) > 3) {
        Moving = RightButtonDown;
        Zooming = LeftButtonDown;
        Draggin = false;
        if (Moving || Zooming) {
            SetXAutoScale(false);
            SetYAutoScale(false);
        }
    }
    if (Moving) {
        const double dx = XScreenToValue(x) - XScreenToValue(LastX);
        MinX = float(MinX - dx);
        MaxX = float(MaxX - dx);
        LastX = x;
        const double dy = YScreenToValue(y) - YScreenToValue(LastY);
        MinY = float(MinY - dy);
        MaxY = float(MaxY - dy);
        LastY = y;
        PanPicture();
        DoRepaint();
        return;
    }
    if (Zooming) {
        const bool leftHeld = LeftButtonDown;
        if ((shift & (Qt::ShiftModifier | Qt::ControlModifier)) || !leftHeld) {
            Zooming = false;
            Zoomrect = QRectF();
            DoRepaint();
            return;
        }
        Zoomrect = QRectF(QPointF(PickupX, PickupY), QPointF(x, y)).normalized();
        DoDrawRepaint();
        return;
    }
    HoverTools(shift, x, y);
}

void ChartCore::HoverTools(Qt::KeyboardModifiers shift, float x, float y) {
    for (int i = MouseControls.Count() - 1; i >= 0; --i)
        if (Tools.IndexOf(MouseControls[i]) < 0)
            MouseControls.Delete(i);
    for (const auto& s : Series)
        s->MouseIn(x, y);
    for (int i = 0; i < Tools.Count(); ++i) {
        TKwTool* tool = Tools[i];
        if (tool->MouseIn(x, y)) {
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
            if (!MouseControls.IsEmpty())
                MouseControls[0]->SetActive(true);
        }
    }
    if (MouseControls.IsEmpty())
        SetCursorShape(TCursorKind(Qt::ArrowCursor));
}

void ChartCore::PanPicture() {
    if (Buffer.isNull() || ToolBitmap.isNull())
        return;
    const QRect whole = ToolBitmap.rect();
    const QRect source =
        whole.translated(Rounded(PickupX - LastX), Rounded(PickupY - LastY)).intersected(whole);
    const QRect panel(PanelCorner(), ToolBitmap.size());
    const QRect target =
        panel.translated(Rounded(LastX - PickupX), Rounded(LastY - PickupY)).intersected(panel);
    Buffer.fill(QColor::fromRgba(fBackColor));
    if (!source.isEmpty() && !target.isEmpty()) {
        QPainter painter(&Buffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.topLeft(), ToolBitmap, source);
    }
    YAxes->CreateLabels();
    YAxes->Paint();
    XAxes->Paint();
    fAxesPainted = false; // the cached axes no longer match the range
}

void ChartCore::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y) {
    const MouseDispatch dispatch(*this);
    Draggin = false;
    if (TKwCommon* c = MouseCaptureControl) {
        c->MouseUp(this, button, shift, x, y);
        // The handler may have deleted the tool: ForgetTool then cleared the capture, and the
        // chart reports nothing more of it.
        if (MouseCaptureControl != nullptr && !MouseCaptureControl->Sticky)
            MouseCaptureControl = nullptr;
        const auto* tool = dynamic_cast<const TKwTool*>(c);
        const TKwEvents ev = tool != nullptr && Tools.IndexOf(tool) < 0 ? 0 : kwEvents;
        if ((ev & kweEndCapture) && OnEndCapture)
            OnEndCapture(c);
        if (ev & kweSelectToolCreate) {
            ToolCreation = false;
            c->Sticky = false;
            MouseCaptureControl = nullptr;
            if (OnSelectToolCreate)
                OnSelectToolCreate(c);
        }
        if ((ev & kweSelectToolChange) && OnSelectToolChange)
            OnSelectToolChange(c);
        if ((ev & kweSelectToolClick) && OnSelectToolClick)
            OnSelectToolClick(c, shift, x, y);
        if ((ev & kweCursorToolChange) && OnCursorToolChange)
            OnCursorToolChange(c);
        if ((ev & kweBandToolChange) && OnBandToolChange)
            OnBandToolChange(c);
        if ((ev & kweBandToolClick) && OnBandToolClick)
            OnBandToolClick(c);
    } else if (Moving) {
        if (OnZoom)
            OnZoom(this);
        DoDrawRepaint();
    } else if (Zooming) {
        ZoomRelease(x, y);
    } else {
        ClickRelease(button, shift, x, y);
    }
    Moving = Zooming = LeftButtonDown = RightButtonDown = false;
    kwEvents = 0;
}

void ChartCore::ZoomRelease(float x, float y) {
    Zooming = false;
    Zoomrect = QRectF();
    if (PickupX > x && y > PickupY) {
        MinXBefore = MinX;
        MaxXBefore = MaxX;
        MinYBefore = MinY;
        MaxYBefore = MaxY;
        SetXAutoScale(true);
        SetYAutoScale(true);
        if (SameRangeValue(MinX, MinXBefore) && SameRangeValue(MaxX, MaxXBefore) &&
            SameRangeValue(MinY, MinYBefore) && SameRangeValue(MaxY, MaxYBefore)) {
            SetXAutoScale(false);
            SetYAutoScale(false);
            auto widen = [](float& lo, float& hi, bool log) {
                const float by = log ? float(std::log10(2.0)) : (hi - lo) / 2;
                lo -= by;
                hi += by;
            };
            widen(MinX, MaxX, XAxes->Log());
            widen(MinY, MaxY, YAxes->Log());
        }
    } else {
        SetXAutoScale(false);
        SetYAutoScale(false);
        const float x0 = float(XScreenToValue(std::min(x, PickupX)));
        const float x1 = float(XScreenToValue(std::max(x, PickupX)));
        const float y0 = float(YScreenToValue(std::max(y, PickupY)));
        const float y1 = float(YScreenToValue(std::min(y, PickupY)));
        MinX = x0;
        MaxX = x1;
        MinY = y0;
        MaxY = y1;
    }
    if (OnZoom)
        OnZoom(this);
    DoDrawRepaint();
}

void ChartCore::ClickRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                             float y) {
    const QPointF p(x, y);
    // An area whose event is unassigned swallows the click.
    if (TopLeftRect().contains(p)) {
        if (OnTopLeftClick)
            OnTopLeftClick(this, button, shift, x, y);
    } else if (XAxes->MouseIn(x, y)) {
        if (OnXAxesClick)
            OnXAxesClick(this, button, shift, x, y);
    } else if (YAxes->MouseIn(x, y)) {
        if (OnYAxesClick)
            OnYAxesClick(this, button, shift, x, y);
    } else if (CornerRect().contains(p)) {
        if (OnXYCornerClick)
            OnXYCornerClick(this, button, shift, x, y);
    } else if (RightButtonDown && PopupMenuAtPress()) {
        // The menu took the click.
    } else if (!Series.IsEmpty()) {
        Series[0]->MouseUp(this, button, shift, x, y);
    }
}

void ChartCore::DoubleClick(float, float) {
    DblClicked = true;
    Draggin = Moving = Zooming = LeftButtonDown = RightButtonDown = false;
    if (OnDblClick)
        OnDblClick(this);
    else
        ExecuteEditor();
}

void ChartCore::MouseLeave() {
    SetCursorShape(TCursorKind(Qt::ArrowCursor));
}

} // namespace lumora::chart
