#pragma once
// A region of the chart marked by a polygon of vertices kept in value coordinates, so that it
// follows the data when the chart is zoomed or panned. TKwClusterTool holds and draws the
// vertices (square marks; the select tool draws the outline) and reports value bounds that fit
// the marks into the automatic range. A TKwVertex can drag linked vertices along the axes its
// TSibling record locks; cluster tools can be linked so that moving one polygon moves the others
// (TKwSelectTool::MoveBy).
//
// Ownership: a tool owns its vertices. Links are plain references; every link is dropped from
// both sides when a vertex or a tool is destroyed (also a one-sided UnLink leaves no reference
// to a freed object behind). Main thread only: the numbering of linked moves is module-wide.
#include "chart/chart_drawing.h"
#include "chart/chart_tool.h"

#include <QPointF>
#include <QPolygonF>
#include <memory>
#include <utility>
#include <vector>

namespace lumora::chart {

class TKwClusterTool;

// Along which axes a linked vertex follows.
struct TSibling {
    bool XLock = false;
    bool YLock = false;

    static TSibling Create(bool xLock, bool yLock) { return TSibling{xLock, yLock}; }
    // Exchanges the two flags.
    void Swop() { std::swap(XLock, YLock); }
};

class TKwVertex {
public:
    // Its mark has the owner's VertexSize.
    explicit TKwVertex(TKwTool* aOwner);
    ~TKwVertex();
    TKwVertex(const TKwVertex&) = delete;
    TKwVertex& operator=(const TKwVertex&) = delete;

    // The square mark under a point in control coordinates (left and top edges inclusive). A
    // vertex without owner misses and writes "EOB" to the error log.
    bool MouseIn(double ax, double ay) const;
    // The mark on the owner chart's tool layer.
    void Paint();
    // A move by pixels; linked vertices follow along their locked axes. First starts a new
    // move number.
    void MoveBy(double dx, double dy, bool First);
    // A move passed on by a linked vertex under the move number NewID.
    void MoveBy(int NewID, double dx, double dy);
    // To a point in control coordinates; linked vertices stay.
    void MoveTo(double x1, double y1);
    double CalcXPos() const;
    double CalcYPos() const;
    QPointF Point() const { return QPointF(float(x), float(y)); }

    // v follows this vertex as Master says, this vertex follows v as Slave says (added or
    // replaced on both sides).
    void Link(TKwVertex* v, const TSibling& Master, const TSibling& Slave);
    // v no longer follows this vertex (this one may still follow v).
    void UnLink(TKwVertex* v);
    // The linked vertices in the order they were linked.
    const std::vector<std::pair<TKwVertex*, TSibling>>& Siblings() const { return siblings_; }

    TKwTool* Owner = nullptr;
    TAlphaColor Color = 0;
    bool xmoved = false, ymoved = false;
    double x = 0, y = 0;
    double R = 0, Theta = 0;
    TKwShapeType Shape = TKwShapeType::stCross;
    int Size = 10;
    int LastID = 0;

private:
    ChartCore* OwnerChart() const { return Owner != nullptr ? Owner->Chart() : nullptr; }
    void SetSibling(TKwVertex* v, const TSibling& lock);
    void DropSibling(TKwVertex* v);

    std::vector<std::pair<TKwVertex*, TSibling>> siblings_;
    std::vector<TKwVertex*> listedBy_; // vertices whose Siblings hold this one
};

class TKwClusterTool : public TKwTool {
public:
    // No vertices, both axes bounded, cross shape.
    explicit TKwClusterTool(ChartCore* aChart);
    // A copy of aTool's vertices at the same values, with its bound object and caption.
    TKwClusterTool(ChartCore* aChart, const TKwClusterTool& aTool);
    ~TKwClusterTool() override;

    void Paint() override;
    void SetVertexSize(int value) override;
    float MinXVal() const override;
    float MaxXVal() const override;
    float MinYVal() const override;
    float MaxYVal() const override;

    int Count() const { return int(vertices_.size()); }
    // Cuts vertices off (freeing them) or adds empty places that SetVertex fills.
    void SetCount(int n);
    // Null for an empty place.
    TKwVertex* Vertex(int i) const { return vertices_[size_t(i)].get(); }
    void SetVertex(int i, std::unique_ptr<TKwVertex> vertex);
    // Frees the last vertex.
    void DeleteLastVertex();

    TKwShapeType Shape() const { return shape_; }
    void SetShape(TKwShapeType value);

    // In control coordinates; the tool layer is repainted unless UnderConstruction.
    void AddVertex(double x, double y);
    void AddVertex(double x, double y, TAlphaColor color);
    void AddVertex(QPointF p);
    // In values; one repaint at the end.
    void AddVertices(const std::vector<double>& x, const std::vector<double>& y);
    void AddVertices(const std::vector<float>& x, const std::vector<float>& y);
    // In values; a repaint after every vertex.
    void AddVertices(const std::vector<float>& x, const std::vector<float>& y,
                     const std::vector<TAlphaColor>& colors);
    void AddVertices(const QPolygonF& p);

    // The vertices' values in order, as single precision.
    QPolygonF AsPolygon() const;
    // Bitmap position of the mean of the vertices' values ((0, 0) without vertices).
    QPointF Center() const;
    // Bitmap position of the middle of the top edge of the value bounds.
    QPointF TopCenter() const;

    // Both tools list each other.
    void Link(TKwClusterTool* v);
    // v leaves this tool's Siblings (this tool may stay in v's).
    void UnLink(TKwClusterTool* v);
    const std::vector<TKwClusterTool*>& Siblings() const { return siblings_; }

    bool Swapped = false;

protected:
    TKwShapeType shape_ = TKwShapeType::stCross;
    std::vector<std::unique_ptr<TKwVertex>> vertices_;

private:
    void AddVertexScreen(double x, double y, TAlphaColor color);
    void RepaintTools();
    void DropSibling(TKwClusterTool* v);

    std::vector<TKwClusterTool*> siblings_;
    std::vector<TKwClusterTool*> listedBy_; // tools whose Siblings hold this one
};

} // namespace lumora::chart
