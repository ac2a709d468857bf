#pragma once
// The chart's events: handlers a caller assigns to hear of zooms, clicks on the axes and
// corners, bars and points, and the tools' changes. Each may be empty. The chart calls them on
// its own (the GUI) thread, from inside its mouse handling. Tag is the number the chart reports
// as its own to the tools' handlers.
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>

namespace lumora::chart {

class ChartCore;
class TKwCommon;
class TKwSeries;
class TKwTool;

using TOnZoom = std::function<void(ChartCore* sender)>;
using TMouseEvent = std::function<void(ChartCore* sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, float x, float y)>;
using TOnBarClick = std::function<void(int n)>;
using TOnSerPoint = std::function<void(TKwSeries* ser, int n)>;
using TOnToolEvent = std::function<void(TKwCommon* sender)>;
using TOnToolClick =
    std::function<void(TKwCommon* sender, Qt::KeyboardModifiers shift, float x, float y)>;
using TOnChartEvent = std::function<void(ChartCore* sender)>;
using TOnToolDragOut =
    std::function<void(ChartCore* sender, TKwTool* tool, float x, float y, bool& dragOut)>;

struct TKwChartEvents {
    TOnZoom OnZoom;
    TOnZoom OnXAutoscale;
    TOnZoom OnYAutoscale;
    TMouseEvent OnXAxesClick, OnYAxesClick, OnXYCornerClick, OnTopLeftClick;
    TOnBarClick OnBarClick;
    TOnSerPoint OnSerPoint;
    TOnToolEvent OnEndCapture, OnSelectToolCreate, OnSelectToolChange, OnCursorToolChange,
        OnBandToolChange, OnBandToolClick;
    TOnToolClick OnSelectToolClick;
    TOnChartEvent OnDblClick;
    TOnToolDragOut OnToolDragOut;
    int64_t Tag = 0;
};

} // namespace lumora::chart
