#pragma once
// A band: an X interval of the chart between two vertical edge lines (XLeft, XRight) with a
// coloured strip along the top and an optional caption. The user drags either edge or the whole
// band; the body dragged beyond the chart starts a drag-and-drop of the band when the chart's
// OnToolDragOut allows it. After a release the chart fires OnBandToolChange, or OnBandToolClick
// for a right-button release on the top strip. The chart lists bands (GetBandPositions,
// GetBandNames) and makes overlapping ones touch (NormalizeBandTools).
#include "chart/chart_cursor_tool.h"
#include "chart/chart_tool.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace lumora::chart {

class TKwBandTool;

using TOnBandMoveEx = std::function<void(TKwBandTool* band)>;

class TKwBandTool : public TKwTool {
public:
    // Black edges at 0.25 and 0.75 with a red top strip.
    explicit TKwBandTool(ChartCore* aChart);

    // Parts of the band under the mouse (CursorInd).
    static constexpr int kLeftEdge = 0;
    static constexpr int kBody = 1;
    static constexpr int kRightEdge = 2;
    static constexpr int kTopStrip = 3;
    // Height of the top strip in pixels.
    static constexpr float kStripHeight = 11;

    void SetColor(TAlphaColor value) override;
    bool MouseIn(float x, float y) override;
    void Paint() override;
    void MouseDown(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                   float y) override;
    void MouseMove(ChartCore* sender, Qt::KeyboardModifiers shift, float x, float y) override;
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override;
    void MoveBy(float dx, float dy) override;
    float MinXVal() const override { return XLeft; }
    float MaxXVal() const override { return XRight; }
    float MinYVal() const override { return 0; }
    float MaxYVal() const override { return 0; }

    TAlphaColor TopColor() const { return topColor_; }
    // Stores the colour and repaints the tool layer.
    void SetTopColor(TAlphaColor value);

    // Declared for callers; the band itself never calls them.
    TOnCursorMove OnMove;
    TOnCursorMove OnEndMove;
    // After a release on the band.
    TOnBandMoveEx OnEndMoveEx;

private:
    bool InTopStrip(float y) const;
    void StartDragOut();
    void RepaintTools();

    TAlphaColor topColor_ = 0xFFFF0000u;
    float downXLeft_ = 0, downXRight_ = 0;
    bool leftDown_ = false;
};

// Title of every band of the list, in list order.
QStringList GetBandNames(const TKwToolList& tools);
// XLeft and XRight of every band of the list, in list order.
std::vector<float> GetBandPositions(const TKwToolList& tools);
// Overlapping neighbours (by XLeft) share their joint span in proportion to their widths, so
// they touch instead; no redraw.
void NormalizeBandTools(const TKwToolList& tools);

} // namespace lumora::chart
