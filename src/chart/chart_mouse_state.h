#pragma once
// What the chart's mouse handling (chart_mouse.cpp) keeps between events: which gesture runs
// (a tool drag, a pan, a zoom rectangle), where it started and was last seen, the buttons held,
// the tool that holds the mouse and the tool events a release leaves to fire. A plain value; the
// chart (ChartCore) owns one. Coordinates are the control's.
#include <QRectF>
#include <cstdint>

namespace lumora::chart {

class TKwCommon;

struct TKwMouseState {
    // A tool is dragged, the picture is panned, a zoom rectangle is drawn; a double click ends
    // any of them and the press that follows is ignored.
    bool Dragging = false, Moving = false, Zooming = false, DblClicked = false;
    QRectF ZoomRect;
    float LastX = 0, LastY = 0, PickupX = 0, PickupY = 0;
    bool LeftButtonDown = false, RightButtonDown = false;
    // A tool is being created vertex by vertex; the next press sets its first vertex.
    bool ToolCreation = false, FirstVertex = false;
    // TKwEvent bits (chart_tool.h) a tool's release leaves for the chart to fire.
    uint32_t PendingToolEvents = 0;
    // The element that holds the mouse until the release; not owned.
    TKwCommon* CaptureControl = nullptr;
};

} // namespace lumora::chart
