#pragma once
// The chart itself, without a window: it owns the series, the tools, the two axes and the
// off-screen pictures they are drawn into, maps data values to pixels and back, scales itself
// to its data and draws everything into `Buffer` (a QImage). TKwChart (kw_chart.h) is the
// widget that shows `Buffer` on screen and forwards mouse events; tests, snapshots and exports
// drive a ChartCore directly.
//
// Layers (one redraw, `Draw`): Buffer <- background, title and axes (cached in AxesBitmap while
// nothing they depend on changes) <- ToolBitmap (= SerBitmap with the tools over it) at the
// panel's corner <- grid lines <- icons <- legend.
//
// Coordinates: "bitmap" = pixels of the panel pictures (origin at the panel's top-left),
// "screen" = the control's own coordinates (bitmap + panel top-left), "absolute" = the
// window's (see ControlToAbsolute).
//
// Files of the chart: chart_text / chart_tools / chart_gamma_scale (drawing helpers),
// chart_element (element base, series data, labels), chart_tool (tool base and list),
// chart_axes (axes), chart_series + chart_raster (point, line and area series), chart_core
// (this class: properties, mapping, scaling, drawing, legend), chart_mouse (its mouse handling
// and tool-list operations), chart_cursor_tool (the cursor), chart_band_tool (bands),
// chart_cluster_tool and chart_select_tool (polygons), chart_tool_lists (band and select-tool
// queries), chart_export and chart_quick_plot (pictures, one-call plots, contours),
// chart_bar_series with chart_histogram_strip and chart_line_density (bars), chart_csv (the data
// as CSV), kw_chart (the widget) with kw_chart_scales (axis transforms and their scale bars);
// gui/ holds the chart's windows and widget helpers: the editor (chart_editor, chart_data_model,
// color_box), the snapshot window (snap_form) and drag and drop (drag_drop).
//
// Where the later parts of the chart plug in (all virtual, with plain defaults here):
// - mouse interaction: MouseDown / MouseMove / MouseUp / DoubleClick / Wheel (the widget
//   forwards its events to them), ToolsBeforeClear, the mouse-state fields below;
// - scale bars and axis transforms: XScaleBarStrip / YScaleBarStrip (room reserved by the
//   layout), LayoutScaleBars, ScaleDragActive with AnchorExtent / AnchoredSuperRange /
//   StoreAnchoredSuperRange (auto-scaling while a scale bar is dragged);
// - export and snapshots: BufferSizeOverride (Buffer keeps a size other than the control's),
//   DefaultTopLeftClick (OnTopLeftClick calls it until someone assigns another handler);
// - tools: AddTool<T>() and the Tools list (TKwTool and TKwToolList in chart_tool.h); tools
//   paint on ToolCanvas() in bitmap coordinates and call PaintTools() when they move; the
//   horizontal axis' marker cursors (TKwHorAxes::SetMarkers, GetMarkers) join with the cursor
//   tool;
// - bar series: MaxXPlus, OnBarClick, TKwSeries::BarWidth.
// All text is measured through chart_text's TextMeasurer, so tests can fix text sizes.
#include "chart/chart_axes.h"
#include "chart/chart_element.h"
#include "chart/chart_events.h"
#include "chart/chart_gamma_scale.h"
#include "chart/chart_mouse_state.h"
#include "chart/chart_range.h"
#include "chart/chart_style.h"
#include "chart/chart_tool.h"
#include "chart/chart_tools.h"
#include "common/gui/canvas.h"

#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace lumora::chart {

class TKwSelectTool;

enum class TKwScaleAxis { saX, saY };

// Everything the painted axes depend on; two equal valid states let a redraw reuse them.
struct TKwAxesState {
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MaxXPlus = 0;
    double XProbe0 = 0, XProbe1 = 0, XProbe2 = 0;
    double YProbe0 = 0, YProbe1 = 0, YProbe2 = 0;
    int BufWidth = 0, BufHeight = 0;
    int CtrlWidth = 0, CtrlHeight = 0;
    QString ChartTitle, XTitle, YTitle;
    QString FontName;
    QString Categories;
    float FontSize = 0;
    TAlphaColor BackColor = 0, TitleColor = 0;
    int MarkSize = 0;
    int SeriesCount = 0;
    int BarWidth = 0;
    bool XLog = false, YLog = false;
    bool XVisible = false, YVisible = false;
    bool Grid = false;
    bool Camera = false;
    bool Valid = false;

    // Both valid and every field equal (numbers exactly; a NaN never equals).
    bool operator==(const TKwAxesState& other) const;
    bool operator!=(const TKwAxesState& other) const { return !(*this == other); }
};

// The chart's value-to-bitmap mapping with its terms taken once (a series maps all its points
// with one). The chart's own XValueToBitmap and YValueToBitmap map through it too: one function
// and one rounding for every position, so all paths give the same pixels at any optimisation
// level.
class TKwValueMapping {
public:
    explicit TKwValueMapping(const ChartCore& chart);
    // Whole pixels (halves to even); half the width for an empty range.
    float X(double x) const;
    double XF(double x) const;
    // Not rounded; half the height for an empty range.
    float Y(double y) const;
    double YF(double y) const;

private:
    double minX_, minY_;
    int w_, h_;
    bool flatX_, flatY_;
    double rangeX_, rangeY_;
};

class ChartCore {
public:
    ChartCore();
    virtual ~ChartCore();
    ChartCore(const ChartCore&) = delete;
    ChartCore& operator=(const ChartCore&) = delete;

    // --- elements ---
    // Creates an element of class T (constructor T(ChartCore*), for tools T(ChartCore*, args...))
    // and appends it to the series or tool list, which owns it from then on.
    template <class T> T* AddSeries() {
        auto series = std::make_unique<T>(this);
        T* raw = series.get();
        Series.Add(std::move(series));
        return raw;
    }
    template <class T, class... Args> T* AddTool(Args&&... args) {
        auto tool = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = tool.get();
        Tools.Add(std::move(tool));
        return raw;
    }
    // Frees every series.
    void SeriesClear();

    // --- tool list (chart_mouse.cpp) ---
    // Every way a tool leaves the chart's Tools list runs this first (the list's OnRemove), so
    // no hover entry or mouse capture outlives the tool.
    void ForgetTool(const TKwTool* tool);
    // Removed and freed, then a redraw; nothing when the tool is not the chart's.
    void DeleteTool(TKwTool* tool);
    void DeleteToolNoRedraw(TKwTool* tool);
    // Every tool of class T or derived from it, last to first; no redraw.
    template <class T> void DeleteTools() {
        for (int i = Tools.Count() - 1; i >= 0; --i)
            if (dynamic_cast<T*>(Tools[i]) != nullptr)
                Tools.Delete(i);
    }
    // Every tool whose anObject is obj, last to first; no redraw.
    void DeleteToolByObject(const void* obj);
    // Series, then tools, with BlackMarked; no redraw.
    void DeleteBlackMarked();
    // XValue of every horizontal cursor tool, in list order.
    std::vector<float> GetHorCursorPositions() const;
    // When OnToolDragOut is set: is (x, y) outside the control (the handler may say otherwise).
    bool ToolDraggedOut(TKwTool* tool, float x, float y);
    // The first tool under the mouse when it is a select tool, else null (chart_tool_lists.cpp).
    TKwSelectTool* ActiveSelectTool() const;
    // Title of every band, in list order.
    QStringList GetBandNames() const;
    // XLeft and XRight of every band, in list order.
    std::vector<float> GetBandPositions() const;
    // Overlapping neighbours (by XLeft) share their joint span in proportion to their widths,
    // so they touch instead; no redraw.
    void NormalizeBandTools();

    // --- size of the control ---
    float Width() const { return width_; }
    float Height() const { return height_; }
    // The control's width, then its height (a widget resizes itself).
    virtual void SetSize(int aWidth, int aHeight);

    // --- value <-> pixel ---
    float XValueToBitmap(double x) const;
    double XValueToBitmapF(double x) const;
    float XValueToScreen(double x) const;
    double XValueToScreenF(double x) const;
    double XScreenToValue(float x) const;
    double XScreenToValueF(double x) const;
    double XAddPointSize(double x, float size) const;
    float YValueToBitmap(double y) const;
    double YValueToBitmapF(double y) const;
    float YValueToScreen(double y) const;
    double YValueToScreenF(double y) const;
    double YScreenToValue(float y) const;
    double YScreenToValueF(double y) const;
    double YAddPointSize(double y, float size) const;
    QPointF ValueToScreen(QPointF p) const;
    QRectF ValueRectToAbsolute(const QRectF& r) const;
    QRectF AbsoluteToValueRect(const QRectF& r) const;
    // Control <-> window coordinates; the same without a window.
    virtual QPointF ControlToAbsolute(QPointF p) const { return p; }
    virtual QPointF AbsoluteToControl(QPointF p) const { return p; }

    QRectF TopLeftRect() const { return QRectF(0, 16, 16, 16); }
    QRectF CornerRect() const;

    // --- data extent and scaling ---
    float MinXVal() const;
    float MaxXVal() const;
    float MinYVal() const;
    float MaxYVal() const;
    void SetXAutoScale(bool value);
    void SetYAutoScale(bool value);
    void Reset();

    // --- properties (the rest of the look is Style's fields) ---
    // The setters redraw where the change must show at once.
    void SetBackColor(TAlphaColor value);
    void SetTitleColor(TAlphaColor value);
    void SetShowLegend(bool value);
    void SetShowGrid(bool value);
    virtual void SetShowScaleBars(bool value) { Style.ShowScaleBars = value; }
    // Always odd: the absolute value with its lowest bit set; handed to every series.
    void SetDotSize(int value);
    bool Categorical() const;
    // The chart's font (axes, title).
    const QFont& Font() const { return bufferCanvas_.Font(); }
    void SetFont(const QFont& font);

    // --- update bracket ---
    virtual void BeginUpdate() { updating_ = true; }
    bool Updating() const { return updating_; }
    virtual void EndUpdate();

    // --- drawing ---
    void Draw();
    // Draw, then a repaint of the screen.
    void DoDrawRepaint();
    // Only the repaint of the screen (nothing without a window).
    virtual void DoRepaint() {}
    void InvalidateAxes() { axesPainted_ = false; }
    bool AxesUpToDate() const;
    void PaintTools();
    void DrawLegendBitmap();
    const QRectF& PanelRect() const { return panelRect_; }
    // Where the panel pictures (series, tools, legend) land in Buffer: the panel's top-left
    // corner in whole pixels.
    QPoint PanelCorner() const;
    void SetPanelRect(const QRectF& r);
    // The paint handler: Buffer onto the device (redrawn first when the control's size
    // changed), the zoom rectangle over it while zooming.
    void ChartPaint(common::Canvas& canvas);
    TKwAxesState CaptureAxesState() const;
    // A copy of the chart drawn at its size without the corner icons (Buffer keeps that picture
    // until the next draw).
    QImage AsBitmap();

    common::Canvas& BufferCanvas() { return bufferCanvas_; }
    common::Canvas& SerCanvas() { return serCanvas_; }
    common::Canvas& ToolCanvas() { return toolCanvas_; }
    common::Canvas& LegendCanvas() { return legendCanvas_; }
    // How many times the axes were painted (not taken from the cache); for tests and
    // benchmarks.
    int AxesPaintCount() const { return axesPaintCount_; }

    // --- extension points (see the file comment) ---
    virtual void SetCursorShape(TCursorKind shape) {}
    virtual float XScaleBarStrip() const { return 0; }
    virtual float YScaleBarStrip() const { return 0; }
    virtual void LayoutScaleBars() {}
    virtual bool ScaleDragActive(TKwScaleAxis axis) const { return false; }
    virtual void AnchorExtent(TKwScaleAxis axis, float& lo, float& hi) {}
    virtual bool AnchoredSuperRange(TKwScaleAxis axis, float& lo, float& hi) { return false; }
    virtual void StoreAnchoredSuperRange(TKwScaleAxis axis, float lo, float hi) {}
    virtual void ToolsBeforeClear(TKwToolList* list);
    // Press, move, release and double click in control coordinates (chart_mouse.cpp): tools
    // under the pointer take the press and the capture; otherwise a left drag zooms, a right
    // drag pans and a click goes to the icon, axis or corner events or the first series.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, float x, float y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    // Ends any drag; the press that follows is ignored. OnDblClick when set, else the editor.
    virtual void DoubleClick(float x, float y);
    // The chart's own editor on a double click without OnDblClick; nothing here.
    virtual void ExecuteEditor() {}
    // The pointer left the control.
    virtual void MouseLeave();
    virtual void Wheel(Qt::KeyboardModifiers shift, float x, float y, int delta) {}
    virtual void DefaultTopLeftClick(ChartCore* sender, Qt::MouseButton button,
                                     Qt::KeyboardModifiers shift, float x, float y) {}
    // A tool's body dragged out of the chart: the platform drag-and-drop of the tool starts,
    // its feedback the outline (in the coordinates of rect, which is in control coordinates)
    // grabbed at the press point. Nothing without a window.
    virtual void StartToolDrag(TKwTool* tool, const QPolygonF& outline, const QRectF& rect,
                               QPointF grab) {}
    // The outline of the running drag, when there is one: moved so that its grab point lies on
    // point (control coordinates), or freed. Nothing without a window.
    virtual void MoveDragOutline(QPointF point) {}
    virtual void FreeDragOutline() {}

    // --- export, quick plots and contours (chart_export.cpp, chart_quick_plot.cpp) ---
    // The chart drawn scale times larger (mark size, font and strokes too) onto the clipboard;
    // with stretch the on-screen plot area is stretched into the enlarged panel instead of
    // being drawn afresh. The chart is as before afterwards. No clipboard: nothing is copied.
    void CopyToClipboard(float scale, bool stretch);
    // The picture at the bitmap's own size (a null bitmap is left alone).
    void CopyToBitmap(QImage& bmap);
    // Draws and saves Buffer as the screen shows it (icons included), whole; the format
    // follows the extension. Raises
    // lumora::Error when the format is unknown or the file cannot be written.
    void SaveToFile(const QString& fileName);
    // One new series from plain arrays (the ones that replace the series say so), then
    // auto-scaling on both axes, new labels and a redraw. Arrays of two lengths are read up to
    // the shorter one.
    void QuickPlot(const std::vector<int32_t>& vector);       // replaces; area series
    void QuickPlot(const std::vector<double>& vector);        // replaces; area series
    void QuickPlot(const std::vector<std::vector<float>>& m); // replaces; a line per row
    void QuickPlot(const std::vector<double>& Xv, const std::vector<double>& Yv, int Psize,
                   TAlphaColor aColor); // replaces; point series
    void QuickPlot(const std::vector<QPointF>& p, int Psize, TAlphaColor aColor); // adds points
    // Adds a line series at X = 0, 1, ... with the Y range fixed to miny .. maxy.
    void QuickPlot(const std::vector<double>& vector, double miny, double maxy);
    void Plot(const std::vector<double>& Yv, TAlphaColor aColor); // adds a line series
    void Plot(const std::vector<double>& Xv, const std::vector<double>& Yv, TAlphaColor aColor);
    // A select tool with the value polygon (xv, yv) bound to anObject; nothing when a tool is
    // already bound to it. No redraw.
    void AddContour(const std::vector<float>& xv, const std::vector<float>& yv, void* anObject,
                    TAlphaColor color);
    // The value polygon in control coordinates; maxr becomes their bounding box (unchanged
    // for an empty polygon).
    QPolygonF ContourToScreen(const QPolygonF& p, QRectF& maxr) const;
    // The polygon in control coordinates shrunk to fit maxr's size (never enlarged) and moved
    // to start at (0, 0); maxr becomes its (shrunk) bounding box.
    QPolygonF ContourToCircumscribedRectangle(const QPolygonF& p, QRectF& maxr) const;

    // A right click's popup menu at the press point; false when the control has none.
    virtual bool PopupMenuAtPress() { return false; }

    // --- pictures ---
    QImage Buffer;
    QImage SerBitmap;
    QImage ToolBitmap;
    QImage Legend;
    QImage AxesBitmap; // null until the axes were first painted
    // When valid, Buffer keeps this size instead of the control's (pictures of another size).
    QSize BufferSizeOverride;

    // --- elements ---
    TKwSeriesList Series;
    TKwToolList Tools{true};
    TKwToolList MouseControls{false};
    std::unique_ptr<TKwHorAxes> XAxes;
    std::unique_ptr<TKwVertAxes> YAxes;
    TGammaScale ColorTable;

    // --- state ---
    TKwChartRange Range;
    TKwChartStyle Style;
    TKwMouseState Mouse;
    TKwChartEvents Events;

protected:
    void LayoutPanel();
    void SetBufferSize(float w, float h);
    void ClearBitmaps();
    void DrawTitle();
    // Auto-scaling on both axes, new labels and a redraw after a quick plot.
    void FinishQuickPlot();

    float width_ = 0, height_ = 0;
    QRectF panelRect_;
    TKwAxesState axesState_;
    bool axesPainted_ = false;
    bool keepAxes_ = false;

private:
    void AutoScaleAxis(TKwScaleAxis axis);
    void PanPicture();
    void ZoomRelease(float x, float y);
    void ClickRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    void HoverTools(Qt::KeyboardModifiers shift, float x, float y);
    void CopyIntoBuffer(const QImage& picture, QPoint at);
    // While a mouse event is being handled, tools removed from the chart are kept alive until it
    // ends: a handler (a tool's own move or release event) may delete the tool whose code is
    // still running further up the stack.
    class MouseDispatch;
    void RetireTool(std::unique_ptr<TKwTool> tool);
    static void CopyPixels(const QImage& from, QImage& to);

    common::Canvas bufferCanvas_{&Buffer};
    common::Canvas serCanvas_{&SerBitmap};
    common::Canvas toolCanvas_{&ToolBitmap};
    common::Canvas legendCanvas_{&Legend};
    int axesPaintCount_ = 0;
    bool updating_ = false;
    int mouseDispatch_ = 0;
    std::vector<std::unique_ptr<TKwTool>> retired_;
};

// The two 16 x 16 icons drawn in the chart's corners, built once on first use.
const QImage& CameraIcon();
const QImage& CornerIcon();

} // namespace lumora::chart
