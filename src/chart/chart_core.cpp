/*
 * Lays out and paints a chart into a set of pictures: Buffer holds the whole control, SerBitmap
 * and ToolBitmap the plot panel, and AxesBitmap a saved copy of Buffer after the title and axes.
 * Draw auto-scales Y, then X, and compares a captured TKwAxesState to decide whether the saved
 * axes still fit. It then lays out the panel and paints the series, tools, grids, icons and
 * legend. ChartPaint copies Buffer onto a canvas, redrawing first when its size no longer matches
 * the control. Repaints, coordinate conversion and scale-bar layout go through the host object,
 * which the destructor replaces with noWindow_.
 */
#include "chart/chart_core.h"

#include "chart/chart_text.h"

#include <QPainter>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumora::chart {

namespace {

constexpr float kMaxSingle = std::numeric_limits<float>::max();

bool SameNumber(double a, double b) {
    return a == b; // NaN never equals
}

} // namespace

// An invalid state never compares equal, not even to itself, so a failed label probe always makes
// the axes repaint.
bool TKwAxesState::operator==(const TKwAxesState& o) const {
    if (!Valid || !o.Valid)
        return false;
    return SameNumber(MinX, o.MinX) && SameNumber(MaxX, o.MaxX) && SameNumber(MinY, o.MinY) &&
           SameNumber(MaxY, o.MaxY) && SameNumber(MaxXPlus, o.MaxXPlus) &&
           SameNumber(XProbe0, o.XProbe0) && SameNumber(XProbe1, o.XProbe1) &&
           SameNumber(XProbe2, o.XProbe2) && SameNumber(YProbe0, o.YProbe0) &&
           SameNumber(YProbe1, o.YProbe1) && SameNumber(YProbe2, o.YProbe2) &&
           BufWidth == o.BufWidth && BufHeight == o.BufHeight && CtrlWidth == o.CtrlWidth &&
           CtrlHeight == o.CtrlHeight && ChartTitle == o.ChartTitle && XTitle == o.XTitle &&
           YTitle == o.YTitle && FontName == o.FontName && Categories == o.Categories &&
           SameNumber(FontSize, o.FontSize) && BackColor == o.BackColor &&
           TitleColor == o.TitleColor && MarkSize == o.MarkSize && SeriesCount == o.SeriesCount &&
           BarWidth == o.BarWidth && XLog == o.XLog && YLog == o.YLog && XVisible == o.XVisible &&
           YVisible == o.YVisible && Grid == o.Grid && Camera == o.Camera;
}

// The tool list reports clearing, removals and frees back to this chart; a top-left click goes to
// the host's default handler.
ChartCore::ChartCore() {
    Tools.OnBeforeClear = [this](TKwToolList* list) { ToolsBeforeClear(list); };
    Tools.OnRemove = [this](const TKwTool* tool) { ForgetTool(tool); };
    Tools.OnFree = [this](std::unique_ptr<TKwTool> tool) { RetireTool(std::move(tool)); };
    Events.OnTopLeftClick = [this](ChartCore* sender, Qt::MouseButton button,
                                   Qt::KeyboardModifiers shift, float x, float y) {
        host_->DefaultTopLeftClick(sender, button, shift, x, y);
    };
    XAxes = std::make_unique<TKwHorAxes>(this);
    YAxes = std::make_unique<TKwVertAxes>(this);
}

ChartCore::~ChartCore() {
    // The window that showed the chart may be gone already: what the elements ask from here on
    // gets the defaults.
    host_ = &noWindow_;
    // Tools and series go first: their destructors may still look at the chart.
    Tools.OnBeforeClear = nullptr;
    // OnBeforeClear and OnRemove are detached so Tools.Clear calls neither ToolsBeforeClear nor
    // ForgetTool; OnFree stays hooked, so each freed tool still goes through RetireTool.
    Tools.OnRemove = nullptr;
    Mouse.CaptureControl = nullptr;
    Tools.Clear();
    MouseControls.Clear();
    Series.Clear();
}

// Mouse capture and the mouse controls are dropped before the tool list empties.
void ChartCore::ToolsBeforeClear(TKwToolList*) {
    Mouse.CaptureControl = nullptr;
    MouseControls.Clear();
}

// Negative sizes become 0.
void ChartCore::SetSize(int aWidth, int aHeight) {
    width_ = float(std::max(aWidth, 0));
    height_ = float(std::max(aHeight, 0));
}

// --- mapping ---

TKwValueMapping::TKwValueMapping(const ChartCore& chart)
    : TKwValueMapping(chart.Range, chart.SerBitmap.size(), chart.PanelRect().topLeft()) {}

// A fresh mapping on every call, built from the current Range, SerBitmap size and panel corner; a
// mapping kept across a layout change still uses the old ones.
TKwValueMapping ChartCore::Map() const {
    return TKwValueMapping(*this);
}

// The vertical edges are swapped: r.bottom() gives the top-left corner's Y and r.top() the
// bottom-right's, the same pairing AbsoluteToValueRect undoes.
QRectF ChartCore::ValueRectToAbsolute(const QRectF& r) const {
    const TKwValueMapping map = Map();
    const QPointF topLeft(map.XValueToScreen(r.left()), map.YValueToScreen(r.bottom()));
    const QPointF bottomRight(map.XValueToScreen(r.right()), map.YValueToScreen(r.top()));
    return QRectF(host_->ControlToAbsolute(topLeft), host_->ControlToAbsolute(bottomRight));
}

QRectF ChartCore::AbsoluteToValueRect(const QRectF& r) const {
    const QPointF a = host_->AbsoluteToControl(r.topLeft());
    const QPointF b = host_->AbsoluteToControl(r.bottomRight());
    const TKwValueMapping map = Map();
    return QRectF(QPointF(map.XScreenToValueF(a.x()), map.YScreenToValueF(b.y())),
                  QPointF(map.XScreenToValueF(b.x()), map.YScreenToValueF(a.y())));
}

// The strip left of the panel and below it, down to the control's bottom, where the corner icon
// goes.
QRectF ChartCore::CornerRect() const {
    return QRectF(QPointF(0, panelRect_.bottom()), QPointF(panelRect_.left(), height_));
}

// --- data extent ---

float ChartCore::MaxXVal() const {
    // Only visible series with points, and visible auto-scaling tools with X bounds, count. With
    // no series the start is 0, so tools can only raise it and the result is never negative; with
    // series a result still at -FLT_MAX means nothing counted and gives 0.
    float result = Series.IsEmpty() ? 0.0f : -kMaxSingle;
    for (const auto& s : Series)
        if (s->Visible && s->Count() > 0)
            result = std::max(result, s->MaxXVal);
    for (const TKwTool* t : Tools)
        if (t->Visible && t->HasX && t->AutoScale)
            result = std::max(result, t->MaxXVal());
    return result == -kMaxSingle ? 0.0f : result;
}

float ChartCore::MaxYVal() const {
    float result = Series.IsEmpty() ? 0.0f : -kMaxSingle;
    for (const auto& s : Series)
        if (s->Visible && s->Count() > 0)
            result = std::max(result, s->MaxYVal);
    for (const TKwTool* t : Tools)
        if (t->Visible && t->HasY && t->AutoScale)
            result = std::max(result, t->MaxYVal());
    return result == -kMaxSingle ? 0.0f : result;
}

float ChartCore::MinXVal() const {
    // Starts at +FLT_MAX with or without series; a result still at that value means nothing
    // counted and gives 0.
    float result = kMaxSingle;
    for (const auto& s : Series)
        if (s->Visible && s->Count() > 0)
            result = std::min(result, s->MinXVal);
    for (const TKwTool* t : Tools)
        if (t->Visible && t->HasX && t->AutoScale)
            result = std::min(result, t->MinXVal());
    return result == kMaxSingle ? 0.0f : result;
}

float ChartCore::MinYVal() const {
    float result = kMaxSingle;
    for (const auto& s : Series)
        if (s->Visible && s->Count() > 0)
            result = std::min(result, s->MinYVal);
    for (const TKwTool* t : Tools)
        if (t->Visible && t->HasY && t->AutoScale)
            result = std::min(result, t->MinYVal());
    return result == kMaxSingle ? 0.0f : result;
}

// --- auto-scaling ---

void ChartCore::AutoScaleAxis(TKwScaleAxis axis) {
    const bool isX = axis == TKwScaleAxis::saX;
    float& mn = isX ? Range.MinX : Range.MinY;
    float& mx = isX ? Range.MaxX : Range.MaxY;
    const bool autoscale = isX ? Range.XAutoScale : Range.YAutoScale;
    // X repairs an inverted range as well, Y only an empty one.
    const bool repair = isX ? !(Range.MinX < Range.MaxX) : Range.MinY == Range.MaxY;
    // Runs when auto-scaling or when the range needs repair; otherwise only the widening and the
    // zero rule below touch the range.
    if (autoscale || repair) {
        const bool dragging = Host().ScaleDragActive(axis);
        float lo, hi;
        if (isX) {
            // Each end can be pinned to its manual value while the other still follows the data.
            lo = Range.XMinMan ? Range.MinXMan : MinXVal();
            hi = Range.XMaxMan ? Range.MaxXMan : MaxXVal();
        } else {
            lo = Range.YMinMan ? Range.MinYMan : MinYVal();
            hi = Range.YMaxMan ? Range.MaxYMan : MaxYVal();
        }
        // During a scale-bar drag the host receives the computed extent.
        if (dragging)
            Host().AnchorExtent(axis, lo, hi);
        // With SuperMax the range only grows: the stored super range joins the new extent and is
        // saved back, so a stored 0 .. 10 and data at 2 .. 12 give 0 .. 12. During a drag the
        // host's anchored super range takes the stored one's place in the union, and is recorded
        // once if the host has none yet.
        if (isX ? Range.XSuperMax : Range.YSuperMax) {
            bool& valid = isX ? Range.SuperXValid : Range.SuperYValid;
            float& superMin = isX ? Range.SuperMinX : Range.SuperMinY;
            float& superMax = isX ? Range.SuperMaxX : Range.SuperMaxY;
            if (valid) {
                float a = superMin, b = superMax;
                if (dragging)
                    Host().AnchoredSuperRange(axis, a, b);
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
            superMin = lo;
            superMax = hi;
            valid = true;
            if (dragging) {
                float a = 0, b = 0;
                if (!Host().AnchoredSuperRange(axis, a, b))
                    Host().StoreAnchoredSuperRange(axis, lo, hi);
            }
        }
        mn = lo;
        mx = hi;
    }
    // An empty range gets one unit either side: all data at 3 gives 2 .. 4.
    if (mn == mx) {
        mn = mn - 1;
        mx = mx + 1;
    }
    // Any series filling to zero pulls 0 into the Y range, even when Y is not auto-scaled: 5 .. 9
    // becomes 0 .. 9.
    if (!isX) {
        for (const auto& s : Series) {
            if (s->FillsToZero()) {
                Range.MinY = std::min(0.0f, Range.MinY);
                Range.MaxY = std::max(0.0f, Range.MaxY);
            }
        }
    }
    // The axis's autoscale event fires on every call, whether the range changed or not.
    const TOnZoom& event = isX ? Events.OnXAutoscale : Events.OnYAutoscale;
    if (event)
        event(this);
}

void ChartCore::SetXAutoScale(bool value) {
    Range.XAutoScale = value;
    AutoScaleAxis(TKwScaleAxis::saX);
}

void ChartCore::SetYAutoScale(bool value) {
    Range.YAutoScale = value;
    AutoScaleAxis(TKwScaleAxis::saY);
}

// A degenerate range is opened toward zero: X data only at 4 gives 0 .. 4, only at -4 gives -4 ..
// 0, and at 0 gives 0.1 .. 1 for X and 0 .. 1 for Y.
void ChartCore::Reset() {
    Range.MinX = MinXVal();
    Range.MaxX = MaxXVal();
    if (Range.MinX == Range.MaxX) {
        if (Range.MaxX > 0) {
            Range.MinX = 0;
        } else if (Range.MinX < 0) {
            Range.MaxX = 0;
        } else {
            Range.MinX = 0.1f;
            Range.MaxX = 1;
        }
    }
    Range.MinY = MinYVal();
    Range.MaxY = MaxYVal();
    if (Range.MinY == Range.MaxY) {
        if (Range.MaxY > 0) {
            Range.MinY = 0;
        } else if (Range.MinY < 0) {
            Range.MaxY = 0;
        } else {
            Range.MinY = 0;
            Range.MaxY = 1;
        }
    }
}

// --- properties ---

void ChartCore::SetBackColor(TAlphaColor value) {
    // A title colour equal to the background becomes its opaque inverse, white 0xFFFFFFFF turning
    // into black 0xFF000000; DrawTitle later sets a contrast colour of its own. A redraw happens
    // only once a buffer exists.
    Style.BackColor = value;
    if (value == Style.TitleColor)
        Style.TitleColor = ~value | 0xFF000000u;
    if (!Buffer.isNull())
        DoDrawRepaint();
}

void ChartCore::SetTitleColor(TAlphaColor value) {
    Style.TitleColor = value;
    DoDrawRepaint();
}

void ChartCore::SetShowLegend(bool value) {
    Style.ShowLegend = value;
    // Unlike the other setters, it waits for EndUpdate while an update is open.
    if (!updating_)
        DoDrawRepaint();
}

void ChartCore::SetShowGrid(bool value) {
    Style.ShowGrid = value;
    DoDrawRepaint();
}

void ChartCore::SetDotSize(int value) {
    // Forces a positive odd size: -4 and 5 both give 5, 6 gives 7. The series take the new size,
    // but nothing is redrawn.
    const int size = std::abs(value) | 1;
    if (size == Style.DotSize)
        return;
    Style.DotSize = size;
    for (const auto& s : Series)
        s->PointSize = size;
}

// Decided by the first series alone: the chart is categorical when that series has X labels.
bool ChartCore::Categorical() const {
    return !Series.IsEmpty() && Series.First()->XLabelCount() > 0;
}

void ChartCore::SetFont(const QFont& font) {
    bufferCanvas_.Font() = font;
}

void ChartCore::EndUpdate() {
    updating_ = false;
    DoDrawRepaint();
}

// --- drawing ---

void ChartCore::DoDrawRepaint() {
    Draw();
    Host().DoRepaint();
}

void ChartCore::SetBufferSize(float w, float h) {
    // Non-positive sizes leave the buffer as it is; it is reallocated only when the rounded size
    // changes.
    if (w <= 0 || h <= 0)
        return;
    const int iw = int(std::nearbyint(w)), ih = int(std::nearbyint(h));
    if (Buffer.width() == iw && Buffer.height() == ih)
        return;
    Buffer = common::CreateBitmap(iw, ih);
}

void ChartCore::SetPanelRect(const QRectF& r) {
    panelRect_ = r.normalized();
    // Makes the next Draw repaint the axes, since the saved axes picture belongs to the old panel.
    axesPainted_ = false;
    // The pictures span the panel's edges rounded to whole pixels: with an edge between pixels
    // (half a text height) a rounded width or height alone could reach over the axis line.
    const int w = int(std::nearbyint(panelRect_.right()) - std::nearbyint(panelRect_.left()));
    const int h = int(std::nearbyint(panelRect_.bottom()) - std::nearbyint(panelRect_.top()));
    if (SerBitmap.width() != w || SerBitmap.height() != h) {
        SerBitmap = common::CreateBitmap(w, h);
        ToolBitmap = common::CreateBitmap(w, h);
    }
    ClearBitmaps();
}

void ChartCore::LayoutPanel() {
    const double oldWidth = panelRect_.width(), oldHeight = panelRect_.height();
    if (BufferSizeOverride.isValid())
        SetBufferSize(float(BufferSizeOverride.width()), float(BufferSizeOverride.height()));
    else
        SetBufferSize(width_, height_);
    // While the saved axes are kept, the previous layout stands.
    if (Buffer.isNull() || keepAxes_)
        return;
    const float xs = Host().XScaleBarStrip(), ys = Host().YScaleBarStrip();
    common::Canvas& canvas = bufferCanvas_;
    // Room above the panel: twice the title height, or half the height of a digit without title.
    float top;
    if (!Style.Title.isEmpty())
        top = float(std::nearbyint(2.0 * TextExtentRounded(canvas, Style.Title).height()));
    else
        top = float(TextExtentF(canvas, QStringLiteral("0")).height() / 2);
    QRectF panel = panelRect_;
    panel.setTop(top);
    panel.setBottom(std::max(top + 10.0f, float(Buffer.height())));
    panelRect_ = panel;
    // The Y labels, and so the Y axis width, are first made for the full-height panel.
    YAxes->CreateLabels();
    XAxes->labels.Left = 0;
    float left = YAxes->GetWidth() + ys;
    float right = 5;
    panel.setLeft(left);
    // The left margin depends on the Y labels, the right margin on the X labels, which depend on
    // the panel width. Each pass grows the margins to what the labels ask and stops once both fit,
    // after at most three passes; the panel keeps at least 10 pixels of width.
    for (int pass = 0; pass < 3; ++pass) {
        panel.setRight(std::max(left + 10.0f, float(Buffer.width()) - right));
        panelRect_ = panel;
        XAxes->CreateLabels();
        const float w = YAxes->GetWidth() + ys;
        const float r = XAxes->GetRightRoom();
        if (left >= w && right >= r)
            break;
        left = std::max(left, w);
        right = std::max(right, r);
        panel.setLeft(left);
        panel.setRight(std::max(left + 10.0f, float(Buffer.width()) - right));
    }
    panelRect_ = panel;
    // The X axis and its scale-bar strip take the bottom, then the Y labels are remade for the
    // final height.
    panel.setBottom(std::max(top + 10.0f, float(Buffer.height()) - XAxes->GetHeight() - xs));
    panelRect_ = panel;
    YAxes->CreateLabels();
    SetPanelRect(panel);
    Host().LayoutScaleBars();
    // OnZoom fires only when the panel's size changed.
    if (panelRect_.width() != oldWidth || panelRect_.height() != oldHeight) {
        if (Events.OnZoom)
            Events.OnZoom(this);
    }
}

void ChartCore::ClearBitmaps() {
    if (Buffer.isNull())
        return;
    const QColor back = common::ToQColor(Style.BackColor);
    // With kept axes Buffer is left alone; Draw overwrites it from AxesBitmap.
    if (!keepAxes_)
        Buffer.fill(back);
    SerBitmap.fill(back);
    ToolBitmap.fill(back);
}

void ChartCore::DrawTitle() {
    if (Buffer.isNull() || Style.Title.isEmpty())
        return;
    common::Canvas& canvas = bufferCanvas_;
    const int w = TextExtentRounded(canvas, Style.Title).width();
    // The colour is recomputed from the background on each title draw; the text is centred
    // horizontally at a quarter of the room above the panel.
    Style.TitleColor = ContrastTextColor(Style.BackColor);
    if (!canvas.BeginScene())
        return;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Fill().Color = Style.TitleColor;
    TextOutAt(canvas, float(Buffer.width() - w) / 2, float(panelRect_.top() / 4), Style.Title);
    canvas.EndScene();
}

TKwAxesState ChartCore::CaptureAxesState() const {
    TKwAxesState s;
    s.MinX = Range.MinX;
    s.MaxX = Range.MaxX;
    s.MinY = Range.MinY;
    s.MaxY = Range.MaxY;
    s.MaxXPlus = Range.MaxXPlus;
    // Labels at the low end, the middle and the high end of each axis; a probe that throws gives
    // NaN, which marks the state invalid.
    auto probe = [](const TKwAxes& axis, double v) {
        try {
            return axis.ValueToLabel(v);
        } catch (...) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    s.XProbe0 = probe(*XAxes, Range.MinX);
    s.XProbe1 = probe(*XAxes, (double(Range.MinX) + double(Range.MaxX)) / 2);
    s.XProbe2 = probe(*XAxes, Range.MaxX);
    s.YProbe0 = probe(*YAxes, Range.MinY);
    s.YProbe1 = probe(*YAxes, (double(Range.MinY) + double(Range.MaxY)) / 2);
    s.YProbe2 = probe(*YAxes, Range.MaxY);
    // The size Buffer is drawn at: a picture of another size must not reuse the cached axes.
    QSize target = Buffer.size();
    if (BufferSizeOverride.isValid())
        target = BufferSizeOverride;
    else if (width_ > 0 && height_ > 0)
        target = QSize(int(std::nearbyint(width_)), int(std::nearbyint(height_)));
    s.BufWidth = target.width();
    s.BufHeight = target.height();
    s.CtrlWidth = int(std::nearbyint(width_));
    s.CtrlHeight = int(std::nearbyint(height_));
    s.ChartTitle = Style.Title;
    s.XTitle = XAxes->Title();
    s.YTitle = YAxes->Title();
    const QFont& font = bufferCanvas_.Font();
    s.FontName = font.family();
    s.FontSize = float(font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF());
    // Every category label is followed by \x01, so labels "ab", "c" and "a", "bc" give different
    // strings.
    if (Categorical()) {
        const TKwSeries* first = Series.First();
        for (int i = 0; i < first->XLabelCount(); ++i) {
            s.Categories += first->GetXLabel(i);
            s.Categories += QChar(u'\x01');
        }
        s.BarWidth = first->BarWidth();
    }
    s.BackColor = Style.BackColor;
    s.TitleColor = Style.TitleColor;
    s.MarkSize = Style.MarkSize;
    s.SeriesCount = Series.Count();
    s.XLog = XAxes->Log();
    s.YLog = YAxes->Log();
    s.XVisible = XAxes->Visible;
    s.YVisible = YAxes->Visible;
    s.Grid = Style.ShowGrid;
    s.Camera = Style.ForCamera;
    s.Valid = std::isfinite(s.XProbe0) && std::isfinite(s.XProbe1) && std::isfinite(s.XProbe2) &&
              std::isfinite(s.YProbe0) && std::isfinite(s.YProbe1) && std::isfinite(s.YProbe2);
    return s;
}

bool ChartCore::AxesUpToDate() const {
    return axesPainted_ && !Buffer.isNull() && CaptureAxesState() == axesState_;
}

void ChartCore::Draw() {
    AutoScaleAxis(TKwScaleAxis::saY);
    AutoScaleAxis(TKwScaleAxis::saX);
    // Decided before the layout, because LayoutPanel and ClearBitmaps skip their work while
    // keepAxes_ is set.
    keepAxes_ = AxesUpToDate();
    LayoutPanel();
    ClearBitmaps();
    if (Buffer.isNull()) {
        keepAxes_ = false;
        return;
    }
    if (keepAxes_) {
        // The saved picture replaces the whole buffer, title included.
        CopyPixels(AxesBitmap, Buffer);
    } else {
        DrawTitle();
        YAxes->Paint();
        XAxes->Paint();
        CopyPixels(Buffer, AxesBitmap);
        axesState_ = CaptureAxesState();
        axesPainted_ = true;
        ++axesPaintCount_;
    }
    for (const auto& s : Series)
        s->Paint();
    PaintTools();
    YAxes->PaintGrid();
    XAxes->PaintGrid();
    if (!Style.ForCamera)
        DrawBitmapAt(bufferCanvas_, 0, 16, CameraIcon());
    if (Style.ShowLegend)
        DrawLegendBitmap();
    if (Events.OnXYCornerClick && !Style.ForCamera)
        DrawBitmapAt(bufferCanvas_, 0, float(Buffer.height() - CornerIcon().height()),
                     CornerIcon());
    // Cleared so that layouts outside Draw recompute the panel.
    keepAxes_ = false;
}

void ChartCore::CopyPixels(const QImage& from, QImage& to) {
    // Into the pictures' own memory when they match: a redraw then allocates nothing (fresh
    // megabyte pictures cost page faults on every redraw).
    if (to.size() == from.size() && to.format() == from.format() && to.isDetached() &&
        to.bytesPerLine() == from.bytesPerLine()) {
        std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
        return;
    }
    // Otherwise a deep copy, which gives to new memory.
    to = from.copy();
}

void ChartCore::CopyIntoBuffer(const QImage& picture, QPoint at) {
    // A copy, not a blend: the panel's pixels replace what lies under them.
    if (picture.isNull() || !bufferCanvas_.BeginScene())
        return;
    QPainter* painter = bufferCanvas_.Painter();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setOpacity(1.0);
    painter->drawImage(at, picture);
    painter->restore();
    bufferCanvas_.EndScene();
}

QPoint ChartCore::PanelCorner() const {
    // The panel's edges may fall between pixels (half a text height); its pictures go to whole
    // pixels, so they neither blur nor cover the axis line under the panel.
    return QPoint(int(std::nearbyint(panelRect_.left())), int(std::nearbyint(panelRect_.top())));
}

void ChartCore::PaintTools() {
    if (Buffer.isNull())
        return;
    // Tools draw on a copy of the series picture, so they can be redrawn without repainting the
    // series.
    CopyPixels(SerBitmap, ToolBitmap);
    for (TKwTool* tool : Tools)
        tool->Paint();
    const QPoint corner = PanelCorner();
    CopyIntoBuffer(ToolBitmap, corner);
}

// Width is the widest title plus 20, and each row is as tall as the tallest title (at least 8 for
// an untitled series). Height is the rows plus 10, capped at the control height, and only the rows
// that fit are drawn: three rows of 14 in a 30-pixel control give height 30 and (30 - 10) / 14 = 1
// row.
void ChartCore::DrawLegendBitmap() {
    if (Series.IsEmpty())
        return;
    common::Canvas& canvas = legendCanvas_;
    int maxW = 0, rowH = 0;
    for (const auto& s : Series) {
        if (!s->Title().isEmpty()) {
            const QSize e = TextExtentRounded(canvas, s->Title());
            maxW = std::max(maxW, e.width());
            rowH = std::max(rowH, e.height());
        } else {
            rowH = std::max(rowH, 8);
        }
    }
    const int count = Series.Count();
    const int height = std::max(0, std::min(int(std::nearbyint(height_)), rowH * count + 10));
    if (Legend.width() != maxW + 20 || Legend.height() != height)
        Legend = common::CreateBitmap(maxW + 20, height);
    if (rowH * count <= 0 || Legend.isNull())
        return;
    const int rows = std::min(count, (height - 10) / rowH);
    Legend.fill(0xFFFFFFFFu);
    if (!canvas.BeginScene())
        return;
    canvas.Fill().Kind = common::BrushKind::Solid;
    int y = 5;
    for (int i = 0; i < rows; ++i) {
        const TKwSeries* s = Series[i];
        canvas.Fill().Color = s->Color();
        FillRectF(canvas, QRectF(3, y, 10, rowH));
        canvas.Fill().Color = 0xFF000000u;
        TextOutAt(canvas, 20, float(y), s->Title());
        y += rowH;
    }
    canvas.EndScene();
    const QPoint corner = PanelCorner();
    DrawBitmapAt(bufferCanvas_, float(corner.x()), float(corner.y()), Legend);
}

void ChartCore::ChartPaint(common::Canvas& canvas) {
    // Redraws when the buffer does not match the control size, as after a resize.
    if (double(Buffer.width()) != double(width_) || double(Buffer.height()) != double(height_))
        Draw();
    if (!canvas.BeginScene())
        return;
    canvas.DrawBitmap(Buffer, QRectF(0, 0, Buffer.width(), Buffer.height()),
                      QRectF(0, 0, Buffer.width(), Buffer.height()), 1.0, true);
    // The zoom rectangle goes onto the target canvas, not into the buffer.
    if (Mouse.Zooming) {
        canvas.Stroke().Kind = common::BrushKind::Solid;
        canvas.Stroke().Color = ContrastTextColor(Style.BackColor);
        canvas.Stroke().Thickness = 1.0f;
        canvas.DrawRect(Mouse.ZoomRect, 1.0);
    }
    canvas.EndScene();
}

// --- icons ---

const QImage& CameraIcon() {
    // Built once on first use; an 'X' cell becomes opaque black, any other cell opaque white.
    static const QImage icon = [] {
        static const char* const rows[16] = {
            "................", "......XXXX......", "......X...X.....", "..XXXXX...XXXXX.",
            ".X.............X", ".X.XX..XXX.....X", ".X....X..XX....X", ".X...X....XX...X",
            ".X...X.....X...X", ".X...X....XX...X", ".X....X..XX....X", ".X.....XXX.....X",
            ".X.............X", "..XXXXXXXXXXXXX.", "................", "................"};
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, rows[y][x] == 'X' ? 0xFF000000u : 0xFFFFFFFFu);
        return image;
    }();
    return icon;
}

const QImage& CornerIcon() {
    static const QImage icon = [] {
        // A round two-tone emblem, 32 x 32 grey levels: light on its upper left with a dark dot,
        // dark on its lower right with a light dot, on white; then halved by 2 x 2 means.
        int grey[32][32];
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Pixel centres sit at +0.5, so the grid is symmetric about the point (16, 16).
                const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
                const double r = std::sqrt(dx * dx + dy * dy);
                int v = 255;
                if (r <= 14.5) {
                    const bool lowerRight = dx + dy > 0;
                    v = lowerRight ? 40 : 215;
                    const double ldx = dx + 5, ldy = dy + 5, ddx = dx - 5, ddy = dy - 5;
                    if (ldx * ldx + ldy * ldy <= 9)
                        v = 40;
                    if (ddx * ddx + ddy * ddy <= 9)
                        v = 215;
                }
                if (r > 14.5 && r <= 15.5)
                    v = 0;
                grey[y][x] = v;
            }
        }
        // Each output pixel is the integer mean of a 2 x 2 block (215, 215, 40 and 40 give 127),
        // written as opaque grey by repeating the level in all three colour bytes.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int v = (grey[2 * y][2 * x] + grey[2 * y][2 * x + 1] +
                               grey[2 * y + 1][2 * x] + grey[2 * y + 1][2 * x + 1]) /
                              4;
                image.setPixel(x, y, 0xFF000000u + uint32_t(v) * 0x010101u);
            }
        }
        return image;
    }();
    return icon;
}

} // namespace lumora::chart
