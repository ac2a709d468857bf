#pragma once
// The base of the interactive overlays of a chart (cursors, bands, polygons): value bounds that
// the chart's automatic range can include, a vertex size and hit tests by value. Concrete tools
// derive from TKwTool and override Paint, MouseIn, MoveBy and the four value bounds; the chart
// paints them on its tool layer above the series (ChartCore::PaintTools) and routes the mouse to
// them. Tools are created with ChartCore::AddTool<T>() and owned by the chart's Tools list.
#include "chart/chart_element.h"

#include <QRectF>
#include <functional>

namespace lumora::chart {

// Tool events a tool's MouseUp leaves for the chart to fire (bit values).
enum TKwEvent : uint32_t {
    kweSelectToolChange = 1,
    kweSelectToolCreate = 2,
    kweEndCapture = 4,
    kweSelectToolClick = 8,
    kweCursorToolChange = 16,
    kweBandToolChange = 32,
    kweBandToolClick = 64,
};
using TKwEvents = uint32_t;

class TKwTool : public TKwCommon {
public:
    explicit TKwTool(ChartCore* aChart);

    int VertexSize() const { return vertexSize_; }
    virtual void SetVertexSize(int value) { vertexSize_ = value; }
    // Is a point given in values / in control coordinates inside the tool.
    virtual bool IsValueIn(float x, float y) { return false; }
    virtual bool IsXYIn(float x, float y) { return false; }
    virtual float MinXVal() const = 0;
    virtual float MaxXVal() const = 0;
    virtual float MinYVal() const = 0;
    virtual float MaxYVal() const = 0;
    QRectF ValRect() const;
    // A tool that moves within its own chart by drag and drop answers true; the drop point
    // (control coordinates) then reaches DropMoveTo, and the chart finishes the move with a
    // left-button release there.
    virtual bool MovesByDrop() const { return false; }
    virtual void DropMoveTo(QPointF point) { MoveTo(point); }

    bool HasX = false;
    bool HasY = false;
    bool Marker = false;
    float XLeft = 0, XRight = 0;

protected:
    int vertexSize_ = 0;
};

// A list of tools; the chart's Tools list owns them (removing or clearing frees them), its
// MouseControls list of the tools under the mouse does not.
class TKwToolList {
public:
    explicit TKwToolList(bool ownsObjects) : owns_(ownsObjects) {}
    ~TKwToolList();
    TKwToolList(const TKwToolList&) = delete;
    TKwToolList& operator=(const TKwToolList&) = delete;

    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    TKwTool* operator[](int i) const { return items_[size_t(i)]; }
    bool OwnsObjects() const { return owns_; }
    // Takes ownership when the list owns its tools.
    void Add(std::unique_ptr<TKwTool> tool);
    // For a non-owning list only.
    void AddRef(TKwTool* tool);
    void Insert(int i, TKwTool* tool);
    int IndexOf(const TKwTool* tool) const;
    // The first tool whose anObject is obj, -1 when none.
    int IndexOfObject(const void* obj) const;
    // Every tool whose anObject is obj, last to first.
    void DeleteByObject(const void* obj);
    // Frees the tool when the list owns it.
    void Delete(int i);
    void Remove(const TKwTool* tool);
    std::unique_ptr<TKwTool> Extract(const TKwTool* tool);
    // OnBeforeClear first, then every tool goes (freed when owned).
    void Clear();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    std::function<void(TKwToolList*)> OnBeforeClear;
    // Runs before a single tool leaves the list (Delete, Remove, Extract).
    std::function<void(const TKwTool*)> OnRemove;
    // Takes every tool an owning list frees (Delete, Remove, Clear; not the list's own end);
    // without it the list deletes the tool at once.
    std::function<void(std::unique_ptr<TKwTool>)> OnFree;

private:
    void Free(TKwTool* tool);

    bool owns_;
    std::vector<TKwTool*> items_;
};

} // namespace lumora::chart
