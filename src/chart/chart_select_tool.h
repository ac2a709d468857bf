#pragma once
// The polygon selection of a chart: drawn vertex by vertex (CreateNew, then clicks; closed by
// releasing on the first vertex or finished by a right-button release), then moved by its body
// (a drag-and-drop, so it can also be dropped on another chart), reshaped by dragging vertices,
// rotated and scaled about its centre with the right button, its caption moved with the left.
// It answers whether a point lies inside (even-odd rule, PointInPolygon). The chart fires
// OnSelectToolCreate / Change / Click and OnEndCapture from the events its MouseUp leaves.
#include "chart/chart_cluster_tool.h"
#include "chart/chart_core.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace lumora::chart {

// Even-odd crossing test with half-open edges: a point exactly at a vertex is inside; a point on
// an edge is inside or outside depending on the edge (a square's left side inside, its right
// side outside).
bool PointInPolygon(QPointF P, const QPolygonF& vertices);
// The same over a tool's vertices (empty places skipped).
bool PointInPolygon(QPointF P, const std::vector<std::unique_ptr<TKwVertex>>& vertices);

class TKwSelectTool : public TKwClusterTool {
public:
    using TKwClusterTool::TKwClusterTool;

    // Starts drawing a new polygon: unfinished (Sticky) polygons of the chart go, the chart
    // enters its creation mode and the new tool takes the mouse capture.
    template <class T = TKwSelectTool> static T* CreateNew(ChartCore* aChart) {
        PrepareCreation(aChart);
        T* tool = aChart->AddTool<T>();
        tool->BeginCreation();
        return tool;
    }

    void SetColor(TAlphaColor value) override;
    void SetActive(bool value) override;
    bool MouseIn(float x, float y) override;
    void Paint() override;
    void MouseDown(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                   float y) override;
    void MouseMove(ChartCore* sender, Qt::KeyboardModifiers shift, float x, float y) override;
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override;
    // By pixels, every vertex, then the vertices of the linked tools; no repaint.
    void MoveBy(float dx, float dy) override;
    bool IsValueIn(float x, float y) override;
    bool IsXYIn(float x, float y) override;
    // Dropped on its own chart, the polygon moves by (drop point - press point); the chart's
    // release that follows reports the change.
    bool MovesByDrop() const override { return true; }
    // Its own drag handlers (the chart drives a drag with its own): the drag's outline follows
    // the point (chart coordinates); a drop frees it. The operation is left as it is.
    void DragOver(const QMimeData* data, QPointF point, Qt::DropAction& operation) override;
    void DragDrop(const QMimeData* data, QPointF point) override;
    void DropMoveTo(QPointF point) override;

    void MoveVertexTo(int n, int x, int y);
    void MoveVertexby(int n, float dx, float dy);
    // The first vertex whose mark is under the point, -1 when none.
    int VertexUnderMouse(float x, float y) const;
    void StartRotation(float x, float y);
    void Rotate(float x, float y);

    bool Moving = false;
    bool Rotating = false;
    bool MovingCaption = false;
    int MovingVertex = -1;
    double CenterX = 0, CenterY = 0;
    double R = 0, Theta = 0;
    QRectF CaptionRect;
    QPointF CaptionShift;

private:
    static void PrepareCreation(ChartCore* aChart);
    void BeginCreation();
    void DrawingMouseUp(Qt::MouseButton button, float x, float y);
    void StartDragOut(float x, float y);
    void PaintCaption(common::Canvas& canvas);
};

// The first of the tools under the mouse (ChartCore::MouseControls) when it is a select tool,
// else null.
TKwSelectTool* ActiveSelectTool(const TKwToolList& mouseControls);

// Contours: value polygons of a chart as select tools and as polygons in control coordinates.
// A select tool with the value polygon (xv, yv) bound to anObject; nothing when a tool is
// already bound to it. No redraw.
void AddContour(ChartCore& chart, const std::vector<float>& xv, const std::vector<float>& yv,
                void* anObject, common::TAlphaColor color);
// The value polygon in control coordinates; maxr becomes their bounding box (unchanged for an
// empty polygon).
QPolygonF ContourToScreen(const ChartCore& chart, const QPolygonF& p, QRectF& maxr);
// The polygon in control coordinates shrunk to fit maxr's size (never enlarged) and moved to
// start at (0, 0); maxr becomes its (shrunk) bounding box.
QPolygonF ContourToCircumscribedRectangle(const ChartCore& chart, const QPolygonF& p, QRectF& maxr);

} // namespace lumora::chart
