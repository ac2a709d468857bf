#pragma once
// The horizontal cursor tool: a vertical line at an X value that the user drags sideways, with
// two small flags at its top. Every move by the mouse is reported through OnMove (Y always 0),
// the release through OnEndMove and OnEndMoveEx, and the chart then fires OnCursorToolChange.
// The horizontal axis makes flagless green ones as fixed markers (TKwHorAxes::SetMarkers).
#include "chart/chart_tool.h"

#include <vector>

#include <functional>

namespace lumora::chart {

class TKwHorCursorTool;

// ChartTag is the chart's Tag, ToolTag the tool's.
using TOnCursorMove = std::function<void(int64_t chartTag, int64_t toolTag, double x, double y)>;
using TOnCursorMoveEx = std::function<void(TKwHorCursorTool* cursor)>;

class TKwHorCursorTool : public TKwTool {
public:
    // Black line at X = 0.5 with two red flags; the horizontal-split mouse cursor.
    explicit TKwHorCursorTool(ChartCore* aChart);

    void SetColor(TAlphaColor value) override;
    bool MouseIn(float x, float y) override;
    void Paint() override;
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override;
    void MoveBy(float dx, float dy) override;
    float MinXVal() const override { return XValue; }
    float MaxXVal() const override { return XValue; }
    float MinYVal() const override { return 0; }
    float MaxYVal() const override { return 0; }

    // Only stored; the next paint shows them.
    TAlphaColor LeftColor() const { return leftColor_; }
    void SetLeftColor(TAlphaColor value) { leftColor_ = value; }
    TAlphaColor RightColor() const { return rightColor_; }
    void SetRightColor(TAlphaColor value) { rightColor_ = value; }

    float XValue = 0.5f;
    TOnCursorMove OnMove;
    TOnCursorMove OnEndMove;
    TOnCursorMoveEx OnEndMoveEx;
    bool DrawFlag = true;

private:
    TAlphaColor leftColor_ = 0xFFFF0000u;
    TAlphaColor rightColor_ = 0xFFFF0000u;
};

// XValue of every horizontal cursor tool of the list, in list order.
std::vector<float> GetHorCursorPositions(const TKwToolList& tools);

} // namespace lumora::chart
