/*
 * Implements the polygon select tool, the point-in-polygon test and the conversion of value
 * contours to control coordinates. A single CrossingTest template serves both a QPolygonF and a
 * tool's vertex list, through a callback that hands out one point at a time. The tool's mouse
 * handling runs on flags: Sticky while the polygon is still being drawn, and Moving, Rotating,
 * MovingCaption and MovingVertex, which MouseDown sets and MouseUp clears. MouseUp does not fire
 * events itself; it leaves flags in chart_->Mouse.PendingToolEvents for the chart to act on.
 * Rotation stores each vertex's polar coordinates about the vertex mean at StartRotation, and
 * Rotate applies the mouse's change of angle and distance to those stored values.
 */
#include "chart/chart_select_tool.h"

#include "chart/chart_core.h"
#include "chart/chart_text.h"

#include <cmath>

namespace lumora::chart {

namespace {

int Rounded(double v) {
    return int(std::nearbyint(v));
}

TAlphaColor OpaqueComplement(TAlphaColor c) {
    // Inverts the RGB bits and forces full alpha, e.g. 0x80FF0000 becomes 0xFF00FFFF.
    return 0xFF000000u | (~c & 0x00FFFFFFu);
}

} // namespace

namespace {

// The crossing test over any sequence of points; `next` hands out the points in order and
// answers false at the end. `last` is the final point (the edge into the first one).
template <class Next> bool CrossingTest(QPointF P, QPointF last, Next next) {
    // Each edge runs from b, the previous point, to a; an edge that crosses the horizontal ray to
    // the right of P flips the result.
    bool result = false;
    QPointF b = last;
    QPointF a;
    while (next(a)) {
        if (a.x() == P.x() && a.y() == P.y())
            return true;
        // P.y must lie in [min, max) of the edge's two y values, so horizontal edges never qualify
        // and the division by b.y - a.y is never by zero. The interpolated x of the crossing must
        // lie right of P.
        if (((P.y() >= a.y() && b.y() > P.y()) || (P.y() >= b.y() && a.y() > P.y())) &&
            (b.x() - a.x()) * (P.y() - a.y()) / (b.y() - a.y()) + a.x() > P.x())
            result = !result;
        b = a;
    }
    return result;
}

} // namespace

bool PointInPolygon(QPointF P, const QPolygonF& V) {
    if (V.isEmpty())
        return false;
    int i = 0;
    // Seeding b with V.back() makes the first edge the closing one, from the last point to the
    // first.
    return CrossingTest(P, V.back(), [&](QPointF& a) {
        if (i >= V.size())
            return false;
        a = V[i++];
        return true;
    });
}

bool PointInPolygon(QPointF P, const std::vector<std::unique_ptr<TKwVertex>>& vertices) {
    // The last non-null vertex closes the ring; null slots are skipped here and in the walk, so a
    // list holding only nulls answers false.
    const TKwVertex* last = nullptr;
    for (const auto& v : vertices)
        if (v)
            last = v.get();
    if (last == nullptr)
        return false;
    auto it = vertices.begin();
    return CrossingTest(P, QPointF(last->x, last->y), [&](QPointF& a) {
        while (it != vertices.end() && !*it)
            ++it;
        if (it == vertices.end())
            return false;
        a = QPointF((*it)->x, (*it)->y);
        ++it;
        return true;
    });
}

// --- creation ---

void TKwSelectTool::PrepareCreation(ChartCore* aChart) {
    // The loop runs backwards so that each Delete(i) shifts only indices already visited.
    for (int i = aChart->Tools.Count() - 1; i >= 0; --i)
        if (aChart->Tools[i]->Sticky)
            aChart->Tools.Delete(i);
    aChart->Mouse.ToolCreation = true;
}

void TKwSelectTool::BeginCreation() {
    // PrepareCreation on the next CreateNew deletes this tool if it is still Sticky, that is,
    // unfinished.
    Sticky = true;
    if (chart_ != nullptr)
        chart_->Mouse.CaptureControl = this;
}

// --- properties ---

void TKwSelectTool::SetColor(TAlphaColor value) {
    // The vertices share the tool colour.
    FColor = value;
    for (const auto& v : vertices_)
        if (v)
            v->Color = value;
}

void TKwSelectTool::SetActive(bool value) {
    if (value == active_)
        return;
    active_ = value;
    // The redraw is needed because Paint draws the vertex marks only while the tool is active or
    // being drawn.
    if (chart_ != nullptr)
        chart_->DoDrawRepaint();
}

// --- geometry ---

bool TKwSelectTool::IsValueIn(float x, float y) {
    if (Count() == 0)
        return false;
    // Vertices hold values, so these coordinates are tested directly; IsXYIn first maps screen
    // coordinates to values.
    return PointInPolygon(QPointF(x, y), vertices_);
}

bool TKwSelectTool::IsXYIn(float x, float y) {
    if (Count() == 0 || chart_ == nullptr)
        return false;
    return PointInPolygon(QPointF(chart_->Map().XScreenToValue(x), chart_->Map().YScreenToValue(y)),
                          vertices_);
}

int TKwSelectTool::VertexUnderMouse(float x, float y) const {
    for (int i = 0; i < Count(); ++i)
        if (vertices_[size_t(i)] && vertices_[size_t(i)]->MouseIn(x, y))
            return i;
    return -1;
}

bool TKwSelectTool::MouseIn(float x, float y) {
    // CaptionRect is in control coordinates, as PaintCaption leaves it.
    return VertexUnderMouse(x, y) >= 0 || IsXYIn(x, y) || CaptionRect.contains(QPointF(x, y));
}

void TKwSelectTool::MoveVertexTo(int n, int x, int y) {
    if (n >= 0 && n < Count() && vertices_[size_t(n)])
        vertices_[size_t(n)]->MoveTo(x, y);
}

void TKwSelectTool::MoveVertexby(int n, float dx, float dy) {
    if (n >= 0 && n < Count() && vertices_[size_t(n)])
        vertices_[size_t(n)]->MoveBy(double(dx), double(dy), true);
}

void TKwSelectTool::MoveBy(float dx, float dy) {
    if (chart_ == nullptr)
        return;
    // Each vertex moves in pixels (value to screen, plus the offset, back to value) through its
    // own tool's chart, so linked tools on differently scaled charts shift by the same amount on
    // screen.
    auto shift = [dx, dy](TKwClusterTool& tool) {
        const ChartCore* chart = tool.Chart();
        if (chart == nullptr)
            return;
        for (int i = 0; i < tool.Count(); ++i) {
            TKwVertex* v = tool.Vertex(i);
            if (v == nullptr)
                continue;
            v->x = chart->Map().XScreenToValueF(chart->Map().XValueToScreenF(v->x) + dx);
            v->y = chart->Map().YScreenToValueF(chart->Map().YValueToScreenF(v->y) + dy);
            v->xmoved = true;
            v->ymoved = true;
        }
    };
    shift(*this);
    for (TKwClusterTool* t : Siblings())
        shift(*t);
}

void TKwSelectTool::DropMoveTo(QPointF point) {
    MoveTo(point);
    Moving = true;
}

void TKwSelectTool::StartRotation(float x, float y) {
    // The centre is the plain mean of the vertex positions, in the mouse's coordinates, not the
    // area centroid; e.g. (0,0), (4,0), (4,2) give (8/3, 2/3).
    double sx = 0, sy = 0;
    int n = 0;
    for (const auto& v : vertices_)
        if (v) {
            sx += v->CalcXPos();
            sy += v->CalcYPos();
            ++n;
        }
    CenterX = n > 0 ? sx / n : 0;
    CenterY = n > 0 ? sy / n : 0;
    // The polar position of the press is the reference for every later Rotate.
    CartesianToPolar(x - CenterX, y - CenterY, R, Theta);
    for (const auto& v : vertices_)
        if (v)
            CartesianToPolar(v->CalcXPos() - CenterX, v->CalcYPos() - CenterY, v->R, v->Theta);
}

void TKwSelectTool::Rotate(float x, float y) {
    double r = 0, t = 0;
    CartesianToPolar(x - CenterX, y - CenterY, r, t);
    // s scales by how much farther from the centre the mouse is than at the press; e.g. pressed at
    // R = 50 and now at r = 100, s = 2 doubles the polygon. A press on the centre (R = 0) only
    // rotates.
    const double s = R != 0 ? r / R : 1.0;
    for (int i = 0; i < Count(); ++i) {
        const TKwVertex* v = vertices_[size_t(i)].get();
        if (v == nullptr)
            continue;
        double px = 0, py = 0;
        // Each vertex is rebuilt from the radius and angle stored at the press, not from its
        // current position, so rounding does not build up over many moves.
        PolarToCartesian(v->R * s, v->Theta + t - Theta, px, py);
        MoveVertexTo(i, Rounded(px + CenterX), Rounded(py + CenterY));
    }
}

// --- mouse ---

void TKwSelectTool::MouseDown(ChartCore* sender, Qt::MouseButton button,
                              Qt::KeyboardModifiers shift, float x, float y) {
    TKwClusterTool::MouseDown(sender, button, shift, x, y);
    // While the polygon is being drawn, presses do nothing more here; its releases are handled by
    // DrawingMouseUp.
    if (Sticky || chart_ == nullptr)
        return;
    if (button == Qt::LeftButton) {
        chart_->SetXAutoScale(false);
        chart_->SetYAutoScale(false);
        Moving = true;
        // MouseMove checks these in order: caption first, then vertex, else the body starts a
        // drag-and-drop.
        MovingCaption = CaptionRect.contains(QPointF(x, y));
        MovingVertex = VertexUnderMouse(x, y);
    } else if (button == Qt::RightButton) {
        chart_->SetXAutoScale(false);
        chart_->SetYAutoScale(false);
        StartRotation(x, y);
        Rotating = true;
    }
}

void TKwSelectTool::MouseMove(ChartCore*, Qt::KeyboardModifiers, float x, float y) {
    if (chart_ == nullptr)
        return;
    if (Sticky) {
        chart_->SetXAutoScale(false);
        chart_->SetYAutoScale(false);
        // The last vertex follows the mouse. With more than three vertices (the follower and at
        // least three placed ones), reaching the first vertex's mark sets kweEndCapture so that
        // the next release closes the polygon.
        if (Count() > 0 && vertices_.back())
            vertices_.back()->MoveTo(x, y);
        if (Count() > 3 && vertices_.front() && vertices_.front()->MouseIn(x, y))
            chart_->Mouse.PendingToolEvents |= kweEndCapture;
        chart_->PaintTools();
        return;
    }
    if (Rotating) {
        Rotate(x, y);
    } else if (Moving) {
        // LastX and LastY make each move relative to the previous one.
        const float dx = x - LastX, dy = y - LastY;
        LastX = x;
        LastY = y;
        if (MovingCaption)
            CaptionShift += QPointF(dx, dy);
        else if (MovingVertex >= 0)
            MoveVertexby(MovingVertex, dx, dy);
        else
            StartDragOut(x, y);
    }
}

void TKwSelectTool::DragOver(const QMimeData*, QPointF point, Qt::DropAction&) {
    if (chart_ != nullptr)
        chart_->Host().MoveDragOutline(point);
}

void TKwSelectTool::DragDrop(const QMimeData*, QPointF) {
    if (chart_ != nullptr)
        chart_->Host().FreeDragOutline();
}

void TKwSelectTool::StartDragOut(float x, float y) {
    // Moving is cleared so later moves do not start a second drag.
    Moving = false;
    QRectF bounds = chart_->PanelRect();
    // bounds enters as the panel rectangle and leaves as the shrunk outline's box.
    const QPolygonF outline = ContourToCircumscribedRectangle(*chart_, AsPolygon(), bounds);
    chart_->Host().StartToolDrag(this, outline, bounds, QPointF(x, y));
}

void TKwSelectTool::DrawingMouseUp(Qt::MouseButton button, float x, float y) {
    const auto finish = [this] {
        Sticky = false;
        if (chart_->Mouse.CaptureControl == this)
            chart_->Mouse.CaptureControl = nullptr;
        // The assignment replaces any other pending events.
        chart_->Mouse.PendingToolEvents = kweSelectToolCreate | kweEndCapture;
    };
    // Closing on the first vertex takes precedence over which button was released.
    if (chart_->Mouse.PendingToolEvents & kweEndCapture) {
        finish();
        DeleteLastVertex(); // the vertex that followed the mouse onto the first one
    } else if (button == Qt::LeftButton) {
        // The new vertex becomes the last one, which MouseMove drags until the next click.
        AddVertex(x, y);
    } else if (button == Qt::RightButton) {
        finish();
    }
}

void TKwSelectTool::MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                            float x, float y) {
    TKwClusterTool::MouseUp(sender, button, shift, x, y);
    if (chart_ != nullptr) {
        if (Sticky) {
            DrawingMouseUp(button, x, y);
        } else {
            if (chart_->Mouse.CaptureControl == this)
                chart_->Mouse.CaptureControl = nullptr;
            // A release at the press point counts as a click; otherwise a change is reported only
            // if a move or a rotation was under way.
            if (x == DownX && y == DownY)
                chart_->Mouse.PendingToolEvents = kweSelectToolClick;
            else if (Moving || Rotating)
                chart_->Mouse.PendingToolEvents = kweSelectToolChange;
        }
    }
    // These flags are cleared on every release, the drawing ones included.
    Moving = false;
    MovingCaption = false;
    Rotating = false;
}

// --- drawing ---

void TKwSelectTool::Paint() {
    if (Count() == 0 || chart_ == nullptr)
        return;
    common::Canvas& canvas = chart_->ToolCanvas();
    if (!canvas.BeginScene())
        return;
    QPolygonF points;
    for (const auto& v : vertices_)
        if (v)
            points.append(
                QPointF(chart_->Map().XValueToBitmap(v->x), chart_->Map().YValueToBitmap(v->y)));
    // Thickness is restored afterwards because the canvas stroke outlives this call.
    const float oldThickness = canvas.Stroke().Thickness;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    auto outline = [&] {
        if (points.isEmpty())
            return;
        // The closing edge from the last vertex to the first is drawn, then the consecutive edges.
        canvas.DrawLine(points.back(), points.front(), 1.0);
        for (int i = 0; i + 1 < points.size(); ++i)
            canvas.DrawLine(points[i], points[i + 1], 1.0);
    };
    // A thin line in the tool colour on a thick contrasting one: visible on any background.
    canvas.Stroke().Thickness = 3.0f;
    canvas.Stroke().Color = OpaqueComplement(FColor);
    canvas.Stroke().Dash = common::StrokeDash::Solid;
    outline();
    canvas.Stroke().Color = FColor;
    canvas.Stroke().Thickness = 1.0f;
    outline();
    canvas.Stroke().Thickness = oldThickness;
    canvas.Stroke().Dash = common::StrokeDash::Solid;
    if (!Caption.isEmpty())
        PaintCaption(canvas);
    canvas.EndScene();
    // Vertex marks are drawn only while the tool is active or being drawn.
    if (Active() || Sticky)
        TKwClusterTool::Paint();
}

void TKwSelectTool::PaintCaption(common::Canvas& canvas) {
    const QFont oldFont = canvas.Font();
    canvas.Font().setPixelSize(12);
    canvas.Font().setBold(true);
    const QSizeF cs = TextExtentF(canvas, Caption);
    const QPointF top = TopCenter();
    QRectF box(0, 0, cs.width() + 8, cs.height());
    // The caption sits centred on the polygon's top centre, plus the user's drag (CaptionShift),
    // and is then kept inside the tool bitmap.
    box.moveCenter(top + CaptionShift);
    const QRectF bitmap(0, 0, chart_->ToolBitmap.width(), chart_->ToolBitmap.height());
    KeepRectInside(bitmap, box);
    QRectF statBox;
    if (ShowStat) {
        canvas.Font().setBold(false);
        const QSizeF ss = TextExtentF(canvas, Stat);
        statBox = QRectF(0, 0, ss.width() + 8, ss.height());
        statBox.moveCenter(QPointF(box.center().x(), box.bottom() + ss.height() / 2));
        CaptionRect = box.united(statBox);
    } else {
        CaptionRect = box;
    }
    // Moved from bitmap to control coordinates, which MouseIn and MouseDown test against.
    CaptionRect.translate(chart_->PanelRect().topLeft());
    canvas.Font().setBold(true);
    FilledTextRect(canvas, box, Caption, TextAlign::Center, TextAlign::Center, 0xFF000000u,
                   0xFFFFFFFFu);
    if (ShowStat) {
        canvas.Font().setBold(false);
        FilledTextRect(canvas, statBox, Stat, TextAlign::Center, TextAlign::Center, 0xFF000000u,
                       0xFFFFFFFFu);
    }
    canvas.Font() = oldFont;
}

TKwSelectTool* ActiveSelectTool(const TKwToolList& mouseControls) {
    // Only the first tool under the mouse is checked; a select tool further down the list gives
    // null.
    return mouseControls.IsEmpty() ? nullptr : dynamic_cast<TKwSelectTool*>(mouseControls[0]);
}

void AddContour(ChartCore& chart, const std::vector<float>& xv, const std::vector<float>& yv,
                void* anObject, TAlphaColor color) {
    if (chart.Tools.IndexOfObject(anObject) >= 0)
        return; // one contour per object
    auto* tool = chart.AddTool<TKwSelectTool>();
    tool->SetColor(color);
    // The contour is a finished polygon, not in drawing mode.
    tool->Sticky = false;
    tool->anObject = anObject;
    tool->AddVertices(xv, yv);
}

QPolygonF ContourToScreen(const ChartCore& chart, const QPolygonF& p, QRectF& maxr) {
    const TKwValueMapping map = chart.Map();
    QPolygonF result;
    result.reserve(p.size());
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const QPointF& q : p) {
        const QPointF s = map.ValueToScreen(q);
        // The first point starts the box, so min and max do not start from 0.
        if (result.isEmpty()) {
            left = right = s.x();
            top = bottom = s.y();
        } else {
            left = std::min(left, s.x());
            right = std::max(right, s.x());
            top = std::min(top, s.y());
            bottom = std::max(bottom, s.y());
        }
        result.append(s);
    }
    if (!result.isEmpty())
        maxr = QRectF(QPointF(left, top), QPointF(right, bottom));
    return result;
}

QPolygonF ContourToCircumscribedRectangle(const ChartCore& chart, const QPolygonF& p,
                                          QRectF& maxr) {
    const QRectF r0 = maxr;
    QPolygonF result = ContourToScreen(chart, p, maxr);
    // The caller's box gives the target size. k is the larger of the two ratios, so dividing by it
    // makes both sides fit; e.g. a 400×100 outline into 200×200 gives k = 2, hence 200×50. With k
    // ≤ 1 the size is kept.
    if (r0.width() > 0 && r0.height() > 0) {
        const double k = std::max(maxr.width() / r0.width(), maxr.height() / r0.height());
        if (k > 1) {
            maxr = QRectF(maxr.topLeft() / k, maxr.bottomRight() / k);
            for (QPointF& q : result)
                q /= k;
        }
    }
    // The polygon is shifted so that its box starts at (0, 0); maxr itself keeps its top-left.
    for (QPointF& q : result)
        q -= maxr.topLeft();
    return result;
}

} // namespace lumora::chart
