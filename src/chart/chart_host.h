#pragma once
// What a chart asks of the window that shows it: repaints, the cursor shape, the room and
// layout of scale bars and their anchored auto-scaling, the editor, the popup menu, the camera
// icon's default action, tool drags out of the chart and the control's place in its window.
// Every function has a plain default for a chart without a window (tests, exports), which is
// what a ChartCore uses until SetHost gives it another. The host outlives the chart's use of it;
// GUI thread only.
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtCore/qnamespace.h>
#include <cstdint>

namespace lumora::chart {

class ChartCore;
class TKwTool;

enum class TKwScaleAxis { saX, saY };
// A Qt::CursorShape, as the chart and its elements ask for it.
using TCursorKind = int16_t;

class TKwChartHost {
public:
    virtual ~TKwChartHost() = default;

    // Only the repaint of the screen.
    virtual void DoRepaint() {}
    virtual void SetCursorShape(TCursorKind shape) {}
    // Control <-> window coordinates; the same without a window.
    virtual QPointF ControlToAbsolute(QPointF p) const { return p; }
    virtual QPointF AbsoluteToControl(QPointF p) const { return p; }

    // Scale bars: room reserved along each axis, their layout, and auto-scaling while one is
    // dragged.
    virtual float XScaleBarStrip() const { return 0; }
    virtual float YScaleBarStrip() const { return 0; }
    virtual void LayoutScaleBars() {}
    virtual bool ScaleDragActive(TKwScaleAxis axis) const { return false; }
    virtual void AnchorExtent(TKwScaleAxis axis, float& lo, float& hi) {}
    virtual bool AnchoredSuperRange(TKwScaleAxis axis, float& lo, float& hi) { return false; }
    virtual void StoreAnchoredSuperRange(TKwScaleAxis axis, float lo, float hi) {}

    // The chart's own editor on a double click without OnDblClick.
    virtual void ExecuteEditor() {}
    // A right click's popup menu at the press point; false when there is none.
    virtual bool PopupMenuAtPress() { return false; }
    // OnTopLeftClick runs this until someone assigns another handler.
    virtual void DefaultTopLeftClick(ChartCore* sender, Qt::MouseButton button,
                                     Qt::KeyboardModifiers shift, float x, float y) {}

    // A tool's body dragged out of the chart: the platform drag-and-drop of the tool starts,
    // its feedback the outline (in the coordinates of rect, which is in control coordinates)
    // grabbed at the press point.
    virtual void StartToolDrag(TKwTool* tool, const QPolygonF& outline, const QRectF& rect,
                               QPointF grab) {}
    // The outline of the running drag, when there is one: moved so that its grab point lies on
    // point (control coordinates), or freed.
    virtual void MoveDragOutline(QPointF point) {}
    virtual void FreeDragOutline() {}
};

} // namespace lumora::chart
