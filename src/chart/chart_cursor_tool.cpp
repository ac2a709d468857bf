/*
 * Implements the horizontal cursor tool's behaviour. The hit test accepts a point within 5 pixels
 * of the line's screen X. Painting draws the line and the optional flags on the chart's tool
 * canvas. Dragging turns a pixel shift back into XValue, reports it through OnMove and repaints
 * the tools. MouseUp reports the final position and leaves kweCursorToolChange pending on the
 * chart. GetHorCursorPositions gathers XValue from every cursor tool in a tool list.
 */
#include "chart/chart_cursor_tool.h"

#include "chart/chart_core.h"

#include <cmath>

namespace lumora::chart {

TKwHorCursorTool::TKwHorCursorTool(ChartCore* aChart) : TKwTool(aChart) {
    HasX = true;
    Cursors[0] = TCursorKind(Qt::SplitHCursor);
}

void TKwHorCursorTool::SetColor(TAlphaColor value) {
    FColor = value;
    // Only a tool already in the chart's list repaints, so a colour set before the tool is added
    // is just stored.
    if (chart_ != nullptr && chart_->Tools.IndexOf(this) >= 0)
        chart_->PaintTools();
}

bool TKwHorCursorTool::MouseIn(float x, float y) {
    if (chart_ == nullptr)
        return false;
    // The line counts as hit anywhere over the tool bitmap's height within 5 screen pixels; with
    // the line at screen X 200, x = 196 hits and x = 206 misses.
    return y >= 0 && y <= float(chart_->ToolBitmap.height()) &&
           std::abs(x - chart_->Map().XValueToScreen(XValue)) <= 5.0f;
}

void TKwHorCursorTool::Paint() {
    if (chart_ == nullptr)
        return;
    common::Canvas& canvas = chart_->ToolCanvas();
    if (!canvas.BeginScene())
        return;
    // Painting uses bitmap coordinates, while MouseIn and MoveBy work in screen coordinates.
    const float x = chart_->Map().XValueToBitmap(XValue);
    const float h = float(chart_->ToolBitmap.height());
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    canvas.Stroke().Color = FColor;
    canvas.DrawLine(QPointF(x, 0), QPointF(x, h), 1.0);
    // Both flags span rows 0 to 10 inclusive; with x = 100 the left flag fills columns 95 to 99
    // and the right one columns 101 to 104, leaving the line's own column clear.
    if (DrawFlag) {
        const int xr = int(std::nearbyint(x));
        canvas.Fill().Color = leftColor_;
        FillRectI(canvas, QRect(QPoint(int(std::nearbyint(x - 5)), 0), QPoint(xr - 1, 10)));
        canvas.Fill().Color = rightColor_;
        FillRectI(canvas, QRect(QPoint(int(std::nearbyint(x + 1)), 0),
                                QPoint(int(std::nearbyint(x + 5)) - 1, 10)));
    }
    canvas.EndScene();
}

void TKwHorCursorTool::MouseUp(ChartCore* sender, Qt::MouseButton button,
                               Qt::KeyboardModifiers shift, float x, float y) {
    TKwTool::MouseUp(sender, button, shift, x, y);
    // Without a chart the callbacks get 0 as the chart tag.
    const int64_t chartTag = chart_ != nullptr ? chart_->Events.Tag : 0;
    if (OnEndMove)
        OnEndMove(chartTag, Tag, XValue, 0);
    if (OnEndMoveEx)
        OnEndMoveEx(this);
    // This runs after both callbacks, so the pending change is recorded only once the tool's own
    // listeners have seen the new position.
    if (chart_ != nullptr)
        chart_->Mouse.PendingToolEvents = kweCursorToolChange;
}

void TKwHorCursorTool::MoveBy(float dx, float) {
    if (chart_ == nullptr)
        return;
    // XValue goes to screen X, is shifted by dx pixels and is mapped back, so the line follows the
    // mouse pixel for pixel at any axis scale; the double result is narrowed to float.
    XValue = float(chart_->Map().XScreenToValue(chart_->Map().XValueToScreen(XValue) + dx));
    if (OnMove)
        OnMove(chart_->Events.Tag, Tag, XValue, 0);
    chart_->PaintTools();
}

std::vector<float> GetHorCursorPositions(const TKwToolList& tools) {
    std::vector<float> result;
    // dynamic_cast skips every tool that is not a horizontal cursor.
    for (TKwTool* t : tools)
        if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
            result.push_back(c->XValue);
    return result;
}

} // namespace lumora::chart
