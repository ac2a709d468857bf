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
    if (fChart != nullptr && fChart->Tools.IndexOf(this) >= 0)
        fChart->PaintTools();
}

bool TKwHorCursorTool::MouseIn(float x, float y) {
    if (fChart == nullptr)
        return false;
    return y >= 0 && y <= float(fChart->ToolBitmap.height()) &&
           std::abs(x - fChart->Map().XValueToScreen(XValue)) <= 5.0f;
}

void TKwHorCursorTool::Paint() {
    if (fChart == nullptr)
        return;
    common::Canvas& canvas = fChart->ToolCanvas();
    if (!canvas.BeginScene())
        return;
    const float x = fChart->Map().XValueToBitmap(XValue);
    const float h = float(fChart->ToolBitmap.height());
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    canvas.Stroke().Color = FColor;
    canvas.DrawLine(QPointF(x, 0), QPointF(x, h), 1.0);
    if (DrawFlag) {
        const int xr = int(std::nearbyint(x));
        canvas.Fill().Color = fLeftColor;
        FillRectI(canvas, QRect(QPoint(int(std::nearbyint(x - 5)), 0), QPoint(xr - 1, 10)));
        canvas.Fill().Color = fRightColor;
        FillRectI(canvas, QRect(QPoint(int(std::nearbyint(x + 1)), 0),
                                QPoint(int(std::nearbyint(x + 5)) - 1, 10)));
    }
    canvas.EndScene();
}

void TKwHorCursorTool::MouseUp(ChartCore* sender, Qt::MouseButton button,
                               Qt::KeyboardModifiers shift, float x, float y) {
    TKwTool::MouseUp(sender, button, shift, x, y);
    const int64_t chartTag = fChart != nullptr ? fChart->Events.Tag : 0;
    if (OnEndMove)
        OnEndMove(chartTag, Tag, XValue, 0);
    if (OnEndMoveEx)
        OnEndMoveEx(this);
    if (fChart != nullptr)
        fChart->Mouse.PendingToolEvents = kweCursorToolChange;
}

void TKwHorCursorTool::MoveBy(float dx, float) {
    if (fChart == nullptr)
        return;
    XValue = float(fChart->Map().XScreenToValue(fChart->Map().XValueToScreen(XValue) + dx));
    if (OnMove)
        OnMove(fChart->Events.Tag, Tag, XValue, 0);
    fChart->PaintTools();
}

std::vector<float> GetHorCursorPositions(const TKwToolList& tools) {
    std::vector<float> result;
    for (TKwTool* t : tools)
        if (auto* c = dynamic_cast<TKwHorCursorTool*>(t))
            result.push_back(c->XValue);
    return result;
}

} // namespace lumora::chart
