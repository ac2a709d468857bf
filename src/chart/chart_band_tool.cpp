/*
 * Implements a draggable X interval drawn on the chart's tool layer: two vertical edge lines, a
 * filled strip along the top and an optional centred caption. MouseIn sorts the pointer into left
 * edge, body, top strip or right edge and stores that part in CursorInd. MouseDown saves both
 * edges so that StartDragOut can undo a drag that leaves the chart. MoveBy shifts whichever edges
 * CursorInd selects. MouseUp reports the release through OnEndMoveEx and queues a click or change
 * event on the chart. The free functions pick bands out of a mixed tool list and make overlapping
 * neighbours touch.
 */
#include "chart/chart_band_tool.h"

#include "chart/chart_core.h"
#include "chart/chart_text.h"
#include "common/stable_sort.h"

#include <algorithm>

#include <cmath>
#include <utility>

namespace lumora::chart {

namespace {

// Rounds to nearest in the current floating-point rounding mode, which is ties-to-even by default,
// so 2.5 gives 2 and 3.5 gives 4.
int Rounded(double v) {
    return int(std::nearbyint(v));
}

} // namespace

TKwBandTool::TKwBandTool(ChartCore* aChart) : TKwTool(aChart) {
    HasX = true;
    // Entries 0 to 3 sit at the indices of kLeftEdge, kBody, kRightEdge and kTopStrip.
    Cursors = {TCursorKind(Qt::SizeBDiagCursor), TCursorKind(Qt::SizeAllCursor),
               TCursorKind(Qt::SizeFDiagCursor), TCursorKind(Qt::PointingHandCursor),
               TCursorKind(Qt::DragMoveCursor)};
    XLeft = 0.25f;
    XRight = 0.75f;
}

// Repaints only when the band is in the chart's tool list, so the setters on a band that is not
// registered just store the value.
void TKwBandTool::RepaintTools() {
    if (chart_ != nullptr && chart_->Tools.IndexOf(this) >= 0)
        chart_->PaintTools();
}

void TKwBandTool::SetColor(TAlphaColor value) {
    FColor = value;
    RepaintTools();
}

void TKwBandTool::SetTopColor(TAlphaColor value) {
    topColor_ = value;
    RepaintTools();
}

// Closed range from the panel top down to kStripHeight pixels below it; with the panel top at 40,
// y from 40 to 51 counts.
bool TKwBandTool::InTopStrip(float y) const {
    const float top = float(chart_->PanelRect().top());
    return top <= y && y <= top + kStripHeight;
}

// Rejects points above the panel or more than the tool bitmap's height below its top. It then
// tests left edge, body and right edge in that order, and each later match overwrites CursorInd.
bool TKwBandTool::MouseIn(float x, float y) {
    if (chart_ == nullptr)
        return false;
    const float top = float(chart_->PanelRect().top());
    if (y < top || y > top + float(chart_->ToolBitmap.height()))
        return false;
    const float xl = chart_->Map().XValueToScreen(XLeft), xr = chart_->Map().XValueToScreen(XRight);
    bool result = false;
    if (std::abs(x - xl) <= 5) {
        result = true;
        CursorInd = kLeftEdge;
    }
    // The body starts 5 pixels inside each edge: with xl = 100 and xr = 200, the left edge zone is
    // 95 to 105 and the body is 105 to 195, so x = 105 ends as body.
    if (xl + 5 <= x && x <= xr - 5) {
        result = true;
        CursorInd = InTopStrip(y) ? kTopStrip : kBody;
    }
    // The right edge wins where the parts overlap (a narrow band).
    if (std::abs(x - xr) <= 5) {
        result = true;
        CursorInd = kRightEdge;
    }
    // Requests a redraw on every hit test, whether or not the band was hit.
    chart_->DoDrawRepaint();
    return result;
}

void TKwBandTool::MouseDown(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                            float x, float y) {
    TKwTool::MouseDown(sender, button, shift, x, y);
    // Only a left-button press can later turn a body drag into a drag-out; the saved edges let
    // StartDragOut restore the band.
    leftDown_ = button == Qt::LeftButton;
    downXLeft_ = XLeft;
    downXRight_ = XRight;
}

void TKwBandTool::MouseMove(ChartCore* sender, Qt::KeyboardModifiers shift, float x, float y) {
    // With no button down the move is only a hover, so MouseIn refreshes CursorInd before the base
    // class handles the move.
    if (!MouseIsDown) {
        MouseIn(x, y);
        TKwTool::MouseMove(sender, shift, x, y);
        return;
    }
    // Drag-out applies only to a left-button drag of the body or top strip, and only when the
    // chart's ToolDraggedOut agrees; edge drags never start one.
    if (chart_ != nullptr && leftDown_ && (CursorInd == kBody || CursorInd == kTopStrip) &&
        chart_->ToolDraggedOut(this, x, y)) {
        StartDragOut();
        return;
    }
    TKwTool::MouseMove(sender, shift, x, y);
}

// Ends the in-chart drag before the host drag begins: it clears the press state, restores the
// edges saved at MouseDown, releases mouse capture and repaints both layers.
void TKwBandTool::StartDragOut() {
    MouseIsDown = false;
    leftDown_ = false;
    XLeft = downXLeft_; // the move in progress is undone
    XRight = downXRight_;
    if (chart_->Mouse.CaptureControl == this)
        chart_->Mouse.CaptureControl = nullptr;
    chart_->PaintTools();
    chart_->DoDrawRepaint();
    // The drag rectangle spans the restored band's screen X range over the full panel height. The
    // outline is that rectangle moved to the origin, and the press point DownX, DownY goes along
    // with it.
    const QRectF panel = chart_->PanelRect();
    const QRectF r = QRectF(QPointF(chart_->Map().XValueToScreen(XLeft), panel.top()),
                            QPointF(chart_->Map().XValueToScreen(XRight), panel.bottom()))
                         .normalized();
    const QPolygonF outline{QPointF(0, 0), QPointF(r.width(), 0), QPointF(r.width(), r.height()),
                            QPointF(0, r.height())};
    chart_->Host().StartToolDrag(this, outline, r, QPointF(DownX, DownY));
}

// Each edge goes to screen pixels, gains dx and goes back to X units, so the shift is a pixel
// distance at any X scale; dy is ignored. Any CursorInd other than the four parts leaves the band
// and the layer untouched.
void TKwBandTool::MoveBy(float dx, float) {
    if (chart_ == nullptr)
        return;
    auto shifted = [this, dx](float edge) {
        return float(chart_->Map().XScreenToValue(chart_->Map().XValueToScreen(edge) + dx));
    };
    switch (CursorInd) {
    case kLeftEdge:
        XLeft = shifted(XLeft);
        break;
    case kRightEdge:
        XRight = shifted(XRight);
        break;
    case kBody:
    case kTopStrip:
        XLeft = shifted(XLeft);
        XRight = shifted(XRight);
        break;
    default:
        return;
    }
    // The edges may cross while dragging; the next Paint puts them in order.
    chart_->PaintTools();
}

void TKwBandTool::MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                          float x, float y) {
    // OnEndMoveEx fires on every release, even when nothing moved. A right-button release on the
    // top strip queues the click event; every other release queues the change event.
    TKwTool::MouseUp(sender, button, shift, x, y);
    if (OnEndMoveEx)
        OnEndMoveEx(this);
    if (chart_ != nullptr)
        chart_->Mouse.PendingToolEvents =
            button == Qt::RightButton && InTopStrip(y) ? kweBandToolClick : kweBandToolChange;
}

void TKwBandTool::Paint() {
    if (chart_ == nullptr)
        return;
    common::Canvas& canvas = chart_->ToolCanvas();
    if (!canvas.BeginScene())
        return;
    // The swap restores XLeft <= XRight after a drag crossed the edges, and it changes the band's
    // stored state, not just the drawing.
    if (XLeft > XRight)
        std::swap(XLeft, XRight);
    // Bitmap coordinates, so y = 0 is the top row of the tool layer.
    const float xl = chart_->Map().XValueToBitmap(XLeft), xr = chart_->Map().XValueToBitmap(XRight);
    const float h = float(chart_->ToolBitmap.height());
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    canvas.Stroke().Color = FColor;
    canvas.DrawLine(QPointF(xl, 0), QPointF(xl, h), 1.0);
    canvas.DrawLine(QPointF(xr, 0), QPointF(xr, h), 1.0);
    canvas.Stroke().Color = topColor_;
    canvas.Fill().Color = topColor_;
    // QRect corners are inclusive, so the strip covers rows 0 to 10 and runs from the rounded left
    // edge to one pixel short of the rounded right edge.
    FillRectI(canvas, QRect(QPoint(Rounded(xl), 0), QPoint(Rounded(xr) - 1, 10)));
    if (!Caption.isEmpty()) {
        const QString text = ShowStat ? Caption + QStringLiteral(" ") + Stat : Caption;
        const TAlphaColor back = chart_->Style.BackColor;
        // Opaque text whose RGB bits are the inverse of the background's: a background of
        // 0xFF202020 gives text 0xFFDFDFDF, centred in the strip on that background.
        const TAlphaColor textColor = 0xFF000000u | (~back & 0x00FFFFFFu);
        TextLabelBox(canvas, (xl + xr) / 2, kStripHeight / 2, text, TextAlign::Center,
                     TextAlign::Center, textColor, back);
    }
    canvas.EndScene();
}

QStringList GetBandNames(const TKwToolList& tools) {
    QStringList names;
    for (TKwTool* t : tools)
        if (dynamic_cast<TKwBandTool*>(t) != nullptr)
            names.append(t->Title());
    return names;
}

// Two entries per band, left then right, so band k's edges sit at indices 2k and 2k + 1.
std::vector<float> GetBandPositions(const TKwToolList& tools) {
    std::vector<float> positions;
    for (TKwTool* t : tools)
        if (dynamic_cast<TKwBandTool*>(t) != nullptr) {
            positions.push_back(t->XLeft);
            positions.push_back(t->XRight);
        }
    return positions;
}

void NormalizeBandTools(const TKwToolList& tools) {
    std::vector<TKwBandTool*> bands;
    for (TKwTool* t : tools)
        if (auto* b = dynamic_cast<TKwBandTool*>(t))
            bands.push_back(b);
    // Left edges within eps of each other compare equal, and the stable sort keeps such bands in
    // list order. eps is 1e-4 of the smaller magnitude but at least 1e-4: left edges 2000 and
    // 2000.15 give eps = 0.2 and count as equal.
    common::StableMergeSort(bands, [](const TKwBandTool* a, const TKwBandTool* b) {
        const float eps = std::max(std::min(std::abs(a->XLeft), std::abs(b->XLeft)) * 1e-4f, 1e-4f);
        if (std::abs(a->XLeft - b->XLeft) <= eps)
            return 0;
        return a->XLeft < b->XLeft ? -1 : 1;
    });
    // Pairs are handled from left to right, and the right band's moved XLeft is what the next
    // pair's overlap test sees.
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        TKwBandTool* left = bands[i];
        TKwBandTool* right = bands[i + 1];
        if (left->XRight <= right->XLeft)
            continue;
        const float w = (left->XRight - left->XLeft) + (right->XRight - right->XLeft);
        // A zero total width would divide by zero, so such a pair stays as it is.
        if (w == 0)
            continue;
        // Left band [0, 4] and right band [2, 8]: w = 4 + 6 = 10 and span = 8, so the shared edge
        // becomes 0 + 8 * 4 / 10 = 3.2, giving widths 3.2 and 4.8 in the ratio 4 : 6.
        const float span = right->XRight - left->XLeft;
        left->XRight = left->XLeft + span * (left->XRight - left->XLeft) / w;
        right->XLeft = left->XRight;
    }
}

} // namespace lumora::chart
