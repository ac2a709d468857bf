/*
 * Keeps editable vertex polygons on the chart. Each TKwVertex stores its position as data values
 * and converts it through the owner chart's mapping for hit tests, painting and pixel moves.
 * TKwClusterTool owns a vector of vertices and reports their value bounds, padded by the mark
 * size, for auto-scaling. Links in both classes are held as two lists per object, the forward list
 * (siblings_) and the back list (listedBy_), so either side can remove itself when destroyed. A
 * drag starts with MoveBy(dx, dy, true), which takes a new number from the module counter and
 * passes the move on to linked vertices; a vertex already carrying that number does not move
 * again.
 */
#include "chart/chart_cluster_tool.h"

#include "chart/chart_core.h"
#include "common/error_log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::chart {

namespace {

// Numbers the linked moves of all vertices of all charts (main thread only).
int gMoveCounter = 0;

// Rounds to nearest under the current floating-point rounding mode; by default halfway cases go to
// the even neighbour, so 2.5 gives 2.
int Rounded(double v) {
    return int(std::nearbyint(v));
}

// Removes every occurrence of item, not just the first.
template <class T> void EraseValue(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// --- TKwVertex ---

TKwVertex::TKwVertex(TKwTool* aOwner) : Owner(aOwner) {
    // A vertex without owner keeps the default Size of 10 and finds no chart later, so the
    // mapping-based methods return 0 or do nothing.
    if (aOwner != nullptr)
        Size = aOwner->VertexSize();
}

// Undoes both directions of every link: this vertex leaves the back list of each vertex in its
// siblings_, and each vertex listing it drops that entry, so no vertex keeps a pointer to the
// freed one.
TKwVertex::~TKwVertex() {
    for (auto& [v, lock] : siblings_)
        EraseValue(v->listedBy_, this);
    for (TKwVertex* v : listedBy_)
        v->siblings_.erase(std::remove_if(v->siblings_.begin(), v->siblings_.end(),
                                          [this](const auto& s) { return s.first == this; }),
                           v->siblings_.end());
}

// One entry per target: a second link to the same vertex only replaces the lock, and v's back list
// gains this vertex only when the entry is new, so siblings_ and v->listedBy_ stay in step.
void TKwVertex::SetSibling(TKwVertex* v, const TSibling& lock) {
    for (auto& [w, l] : siblings_)
        if (w == v) {
            l = lock;
            return;
        }
    siblings_.emplace_back(v, lock);
    v->listedBy_.push_back(this);
}

// The entry and its matching back reference go together; an unknown v is ignored.
void TKwVertex::DropSibling(TKwVertex* v) {
    const auto it = std::find_if(siblings_.begin(), siblings_.end(),
                                 [v](const auto& s) { return s.first == v; });
    if (it == siblings_.end())
        return;
    siblings_.erase(it);
    EraseValue(v->listedBy_, this);
}

// Both sides are written through SetSibling, so linking twice updates the locks without adding
// duplicates; a self link would make the vertex follow itself and is refused.
void TKwVertex::Link(TKwVertex* v, const TSibling& Master, const TSibling& Slave) {
    if (v == nullptr || v == this)
        return;
    SetSibling(v, Master);
    v->SetSibling(this, Slave);
}

// Only this side's entry goes; the reverse entry written by Link stays until v unlinks or either
// vertex is destroyed.
void TKwVertex::UnLink(TKwVertex* v) {
    DropSibling(v);
}

// Control position of the stored value, in the same coordinates MouseIn compares with; 0 without a
// chart.
double TKwVertex::CalcXPos() const {
    const ChartCore* chart = OwnerChart();
    return chart != nullptr ? chart->Map().XValueToScreen(x) : 0.0;
}

double TKwVertex::CalcYPos() const {
    const ChartCore* chart = OwnerChart();
    return chart != nullptr ? chart->Map().YValueToScreen(y) : 0.0;
}

bool TKwVertex::MouseIn(double ax, double ay) const {
    if (Owner == nullptr) {
        // A hit test runs inside mouse handling and painting: the fault goes to the error log,
        // never to a message box that would run the event loop in the middle of it.
        common::ErrorMessage(QStringLiteral("EOB"));
        return false;
    }
    // Integer half size, so an odd Size loses a pixel: Size 9 gives h = 4, a square from cx - 4 up
    // to but not including cx + 4.
    const int h = Size / 2;
    const double cx = CalcXPos(), cy = CalcYPos();
    return cx - h <= ax && ax < cx + h && cy - h <= ay && ay < cy + h;
}

// Draws into the tool layer in bitmap coordinates; ChartCore::PaintTools later copies that layer
// into the buffer at the panel corner.
void TKwVertex::Paint() {
    ChartCore* chart = OwnerChart();
    if (chart == nullptr)
        return;
    common::Canvas& canvas = chart->ToolCanvas();
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Color = Color;
    canvas.Fill().Color = Color;
    canvas.Stroke().Thickness = 1.0f;
    const double a = chart->Map().XValueToBitmap(x), b = chart->Map().YValueToBitmap(y),
                 c = Size / 2.0;
    // Corners are inclusive, hence the minus one: Size 10 at a = 50.3 gives a - c = 45.3, rounded
    // to 45, and a + c = 55.3, rounded to 55 minus 1 = 54, so ten columns 45 .. 54.
    FillRectI(canvas, QRect(QPoint(Rounded(a - c), Rounded(b - c)),
                            QPoint(Rounded(a + c) - 1, Rounded(b + c) - 1)));
    canvas.EndScene();
}

// Converts control coordinates straight into values; unlike MoveBy it sets no flags and passes
// nothing to linked vertices.
void TKwVertex::MoveTo(double x1, double y1) {
    const ChartCore* chart = OwnerChart();
    if (chart == nullptr)
        return;
    x = chart->Map().XScreenToValueF(x1);
    y = chart->Map().YScreenToValueF(y1);
}

void TKwVertex::MoveBy(double dx, double dy, bool First) {
    xmoved = dx != 0;
    ymoved = dy != 0;
    // The shift is applied in screen space and converted back (value, to screen plus dx, to
    // value), so a pixel drag stays a pixel drag whatever the mapping does to values.
    if (const ChartCore* chart = OwnerChart()) {
        x = chart->Map().XScreenToValueF(chart->Map().XValueToScreenF(x) + dx);
        y = chart->Map().YScreenToValueF(chart->Map().YValueToScreenF(y) + dy);
    }
    // Without links there is no move number to take or pass on.
    if (siblings_.empty())
        return;
    if (First) {
        // Counts through int64 and wraps modulo INT32_MAX so the increment cannot overflow: after
        // 2147483646 the next number is 0.
        gMoveCounter = int((int64_t(gMoveCounter) + 1) % std::numeric_limits<int32_t>::max());
        LastID = gMoveCounter;
    }
    // A copy: a move never changes links, but the list must not shift under the loop.
    const auto siblings = siblings_;
    // Each linked vertex follows only along its locked axes, the other axis passed as 0; a lock
    // with neither flag carries nothing.
    for (const auto& [v, lock] : siblings) {
        if (lock.XLock && lock.YLock)
            v->MoveBy(LastID, dx, dy);
        else if (lock.XLock)
            v->MoveBy(LastID, dx, 0.0);
        else if (lock.YLock)
            v->MoveBy(LastID, 0.0, dy);
    }
}

// First arrival under this number: adopt it and move as a first step would, then pass the move on
// under the same number (First is false). With dx and dy both 0 only the number is taken.
void TKwVertex::MoveBy(int NewID, double dx, double dy) {
    if (NewID != LastID) {
        LastID = NewID;
        xmoved = dx != 0;
        ymoved = dy != 0;
        if (xmoved || ymoved)
            MoveBy(dx, dy, false);
        return;
    }
    // Reached before under this number: only an axis not moved yet travels on, under a new
    // number, which ends the propagation through cycles of links.
    if (xmoved && ymoved)
        return;
    // Example: A and B linked both ways with both locks; dragging A by (3, 4) under number 7 moves
    // B, B passes (3, 4) back under 7, and A, having moved both axes under 7, stops there. A
    // vertex reached again that moved nothing under this number passes the whole shift on under a
    // fresh number.
    if (!xmoved && !ymoved)
        MoveBy(dx, dy, true);
    else if (xmoved && dy != 0)
        MoveBy(0.0, dy, true);
    else if (ymoved && dx != 0)
        MoveBy(dx, 0.0, true);
}

// --- TKwClusterTool ---

TKwClusterTool::TKwClusterTool(ChartCore* aChart) : TKwTool(aChart) {
    // With both flags set, ChartCore's extent functions include this tool's bounds whenever it is
    // visible and auto-scaling.
    HasX = true;
    HasY = true;
    SetShape(TKwShapeType::stCross);
}

TKwClusterTool::TKwClusterTool(ChartCore* aChart, const TKwClusterTool& aTool)
    : TKwClusterTool(aChart) {
    // The source's values are turned into control coordinates because AddVertexScreen takes those
    // and MoveTo converts them back; without a chart both become 0.
    const QPolygonF p = aTool.AsPolygon();
    // Suppresses the repaint after each vertex; the copy ends without a repaint.
    UnderConstruction = true;
    for (const QPointF& q : p)
        AddVertexScreen(chart_ != nullptr ? chart_->Map().XValueToScreenF(q.x()) : 0.0,
                        chart_ != nullptr ? chart_->Map().YValueToScreenF(q.y()) : 0.0, FColor);
    UnderConstruction = false;
    anObject = aTool.anObject;
    Caption = aTool.Caption;
}

TKwClusterTool::~TKwClusterTool() {
    // The vertices are freed first, each dropping its own links, before the tool leaves the lists
    // of linked tools.
    vertices_.clear();
    for (TKwClusterTool* t : siblings_)
        EraseValue(t->listedBy_, this);
    for (TKwClusterTool* t : listedBy_)
        EraseValue(t->siblings_, this);
}

void TKwClusterTool::Paint() {
    for (const auto& v : vertices_)
        if (v)
            v->Paint();
}

// Also resizes existing marks; vertexSize_ pads the value bounds below.
void TKwClusterTool::SetVertexSize(int value) {
    vertexSize_ = value;
    for (const auto& v : vertices_)
        if (v)
            v->Size = value;
}

void TKwClusterTool::SetShape(TKwShapeType value) {
    shape_ = value;
    for (const auto& v : vertices_)
        if (v)
            v->Shape = value;
}

// A negative count empties the tool; growing adds null places, which Paint, the bounds and
// AsPolygon skip.
void TKwClusterTool::SetCount(int n) {
    vertices_.resize(size_t(std::max(n, 0)));
}

// For an index out of range nothing is stored and the vertex passed in is freed on return.
void TKwClusterTool::SetVertex(int i, std::unique_ptr<TKwVertex> vertex) {
    if (i >= 0 && i < Count())
        vertices_[size_t(i)] = std::move(vertex);
}

void TKwClusterTool::DeleteLastVertex() {
    if (!vertices_.empty())
        vertices_.pop_back();
}

// Smallest X among non-null vertices, then widened outward by the mark size in pixels through the
// mapping, so a whole mark fits inside an auto-scaled range. The other three bounds follow the
// same scheme, Max adding and Min subtracting vertexSize_.
float TKwClusterTool::MinXVal() const {
    double m = std::numeric_limits<double>::infinity();
    for (const auto& v : vertices_)
        if (v)
            m = std::min(m, v->x);
    // Still infinite only when no vertex was counted; the base then is 0.
    if (!std::isfinite(m))
        m = 0;
    return chart_ != nullptr ? float(chart_->Map().XAddPointSize(m, -float(vertexSize_)))
                             : float(m);
}

float TKwClusterTool::MaxXVal() const {
    double m = -std::numeric_limits<double>::infinity();
    for (const auto& v : vertices_)
        if (v)
            m = std::max(m, v->x);
    if (!std::isfinite(m))
        m = 0;
    return chart_ != nullptr ? float(chart_->Map().XAddPointSize(m, float(vertexSize_))) : float(m);
}

float TKwClusterTool::MinYVal() const {
    double m = std::numeric_limits<double>::infinity();
    for (const auto& v : vertices_)
        if (v)
            m = std::min(m, v->y);
    if (!std::isfinite(m))
        m = 0;
    return chart_ != nullptr ? float(chart_->Map().YAddPointSize(m, -float(vertexSize_)))
                             : float(m);
}

float TKwClusterTool::MaxYVal() const {
    double m = -std::numeric_limits<double>::infinity();
    for (const auto& v : vertices_)
        if (v)
            m = std::max(m, v->y);
    if (!std::isfinite(m))
        m = 0;
    return chart_ != nullptr ? float(chart_->Map().YAddPointSize(m, float(vertexSize_))) : float(m);
}

void TKwClusterTool::RepaintTools() {
    if (chart_ != nullptr)
        chart_->PaintTools();
}

// MoveTo needs the owner already set (done in the constructor) to turn the control coordinates
// into values.
void TKwClusterTool::AddVertexScreen(double x, double y, TAlphaColor color) {
    auto v = std::make_unique<TKwVertex>(this);
    v->Color = color;
    v->MoveTo(x, y);
    v->Shape = shape_;
    vertices_.push_back(std::move(v));
    if (!UnderConstruction)
        RepaintTools();
}

void TKwClusterTool::AddVertex(double x, double y) {
    AddVertexScreen(x, y, FColor);
}

void TKwClusterTool::AddVertex(double x, double y, TAlphaColor color) {
    AddVertexScreen(x, y, color);
}

void TKwClusterTool::AddVertex(QPointF p) {
    AddVertexScreen(p.x(), p.y(), FColor);
}

// Values go to control coordinates for AddVertex, which maps them back; pairs beyond the shorter
// vector are dropped.
void TKwClusterTool::AddVertices(const std::vector<double>& x, const std::vector<double>& y) {
    if (chart_ == nullptr)
        return;
    // One repaint for the whole batch instead of one per vertex.
    UnderConstruction = true;
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        AddVertex(chart_->Map().XValueToScreenF(x[i]), chart_->Map().YValueToScreenF(y[i]));
    UnderConstruction = false;
    RepaintTools();
}

// Widens to double and delegates, so it too repaints only once.
void TKwClusterTool::AddVertices(const std::vector<float>& x, const std::vector<float>& y) {
    AddVertices(std::vector<double>(x.begin(), x.end()), std::vector<double>(y.begin(), y.end()));
}

// Takes as many vertices as the shortest of the three vectors; UnderConstruction is left as it is,
// so unless a caller set it each AddVertex repaints.
void TKwClusterTool::AddVertices(const std::vector<float>& x, const std::vector<float>& y,
                                 const std::vector<TAlphaColor>& colors) {
    if (chart_ == nullptr)
        return;
    const size_t n = std::min({x.size(), y.size(), colors.size()});
    for (size_t i = 0; i < n; ++i)
        AddVertex(chart_->Map().XValueToScreenF(x[i]), chart_->Map().YValueToScreenF(y[i]),
                  colors[i]);
}

void TKwClusterTool::AddVertices(const QPolygonF& p) {
    if (chart_ == nullptr)
        return;
    for (const QPointF& q : p)
        AddVertex(chart_->Map().XValueToScreenF(q.x()), chart_->Map().YValueToScreenF(q.y()));
}

// Null places are skipped, so the polygon can hold fewer points than Count().
QPolygonF TKwClusterTool::AsPolygon() const {
    QPolygonF p;
    p.reserve(Count());
    for (const auto& v : vertices_)
        if (v)
            p.append(v->Point());
    return p;
}

// Sums the values of non-null vertices and divides only for two or more; with one vertex the sum
// already is its value.
QPointF TKwClusterTool::Center() const {
    double sx = 0, sy = 0;
    int n = 0;
    for (const auto& v : vertices_)
        if (v) {
            sx += v->x;
            sy += v->y;
            ++n;
        }
    if (n > 1) {
        sx /= n;
        sy /= n;
    }
    if (chart_ == nullptr)
        return QPointF();
    return QPointF(chart_->Map().XValueToBitmap(sx), chart_->Map().YValueToBitmap(sy));
}

// Built from the bounds padded by the mark size, so the point sits at the padded top edge, midway
// between the padded X edges.
QPointF TKwClusterTool::TopCenter() const {
    if (chart_ == nullptr)
        return QPointF();
    return QPointF(chart_->Map().XValueToBitmap((double(MaxXVal()) + MinXVal()) / 2),
                   chart_->Map().YValueToBitmap(MaxYVal()));
}

// Each push onto one tool's siblings_ is paired with a push onto the other's listedBy_, and each
// direction checks for an existing entry, so repeated links add nothing.
void TKwClusterTool::Link(TKwClusterTool* v) {
    if (v == nullptr || v == this)
        return;
    if (std::find(siblings_.begin(), siblings_.end(), v) == siblings_.end()) {
        siblings_.push_back(v);
        v->listedBy_.push_back(this);
    }
    if (std::find(v->siblings_.begin(), v->siblings_.end(), this) == v->siblings_.end()) {
        v->siblings_.push_back(this);
        listedBy_.push_back(v);
    }
}

// Only this direction goes; v still lists this tool until it unlinks or either tool is destroyed.
void TKwClusterTool::UnLink(TKwClusterTool* v) {
    DropSibling(v);
}

void TKwClusterTool::DropSibling(TKwClusterTool* v) {
    const auto it = std::find(siblings_.begin(), siblings_.end(), v);
    if (it == siblings_.end())
        return;
    siblings_.erase(it);
    EraseValue(v->listedBy_, this);
}

} // namespace lumora::chart
