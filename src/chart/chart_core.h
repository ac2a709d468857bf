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
// window's (the host's ControlToAbsolute). Map() gives the mapping (chart_value_mapping.h).
//
// The chart's state is in four plain values: Range (chart_range.h: shown range, manual limits,
// auto-scaling), Style (chart_style.h: colours, titles, sizes), Mouse (chart_mouse_state.h: the
// running gesture) and Events (chart_events.h: the handlers a caller assigns). Setters that
// must redraw at once (SetBackColor, SetShowLegend, SetDotSize, SetXAutoScale, ...) stay here.
//
// Files of the chart: chart_text / chart_drawing / chart_color_ramp (drawing helpers),
// chart_element (element base, series data, labels) with chart_element_links (its code that
// needs the whole core), chart_tool (tool base and list), chart_axes (axis arithmetic) with
// chart_axes_paint (labels, layout and painting against the chart), chart_series +
// chart_raster (point, line and area series), chart_core (this class: properties, scaling,
// drawing, legend), chart_mouse (its mouse handling and tool-list operations),
// chart_cursor_tool (the cursor), chart_band_tool (bands and the band queries),
// chart_cluster_tool and chart_select_tool (polygons), chart_export (pictures, contours) and
// chart_quick_plot (one-call plots), free functions over a chart, chart_bar_series with
// chart_histogram_strip and chart_line_density (bars), chart_csv (the data as CSV), kw_chart
// (the widget) with kw_chart_scales (axis transforms and their scale bars), chart_drag_drop
// (dragging tools out of the widget) and chart_windows (the openers of its windows); gui/
// (its own target, above the widget) holds the editor (chart_editor, chart_data_model,
// color_box) and the snapshot window (snap_form).
//
// Where the later parts of the chart plug in:
// - the window that shows the chart: a TKwChartHost (chart_host.h) given with SetHost, asked
//   for repaints, the cursor shape, scale-bar room and layout with their anchored auto-scaling,
//   the editor, the popup menu, the camera icon's default and tool drags out of the chart;
//   without one the chart runs headless on the host's plain defaults;
// - mouse interaction (virtual): MouseDown / MouseMove / MouseUp / DoubleClick / Wheel (the
//   widget forwards its events to them), ToolsBeforeClear, the Mouse state;
// - export and snapshots: BufferSizeOverride (Buffer keeps a size other than the control's);
// - tools: AddTool<T>() and the Tools list (TKwTool and TKwToolList in chart_tool.h); tools
//   paint on ToolCanvas() in bitmap coordinates and call PaintTools() when they move; the
//   horizontal axis' marker cursors (TKwHorAxes::SetMarkers, GetMarkers) join with the cursor
//   tool;
// - bar series: Range.MaxXPlus, Events.OnBarClick, TKwSeries::BarWidth.
// All text is measured through chart_text's TextMeasurer, so tests can fix text sizes.
#include "chart/chart_axes.h"
#include "chart/chart_color_ramp.h"
#include "chart/chart_drawing.h"
#include "chart/chart_element.h"
#include "chart/chart_events.h"
#include "chart/chart_host.h"
#include "chart/chart_mouse_state.h"
#include "chart/chart_range.h"
#include "chart/chart_style.h"
#include "chart/chart_tool.h"
#include "chart/chart_value_mapping.h"
#include "common/paint/canvas.h"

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
    // Series, then tools, with BlackMarked; no redraw.
    void DeleteBlackMarked();
    // When OnToolDragOut is set: is (x, y) outside the control (the handler may say otherwise).
    bool ToolDraggedOut(TKwTool* tool, float x, float y);

    // --- size of the control ---
    float Width() const { return width_; }
    float Height() const { return height_; }
    // The control's width, then its height (a widget resizes itself).
    virtual void SetSize(int aWidth, int aHeight);

    // --- value <-> pixel ---
    // The mapping at the chart's current range and panel (chart_value_mapping.h).
    TKwValueMapping Map() const;
    // Value rectangles <-> window coordinates (through the host's control <-> window mapping).
    QRectF ValueRectToAbsolute(const QRectF& r) const;
    QRectF AbsoluteToValueRect(const QRectF& r) const;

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

    common::Canvas& BufferCanvas() { return bufferCanvas_; }
    common::Canvas& SerCanvas() { return serCanvas_; }
    common::Canvas& ToolCanvas() { return toolCanvas_; }
    common::Canvas& LegendCanvas() { return legendCanvas_; }
    // How many times the axes were painted (not taken from the cache); for tests and
    // benchmarks.
    int AxesPaintCount() const { return axesPaintCount_; }

    // --- the window that shows the chart (chart_host.h) ---
    // The host's defaults (no window) until a host is set; the host is not owned.
    TKwChartHost& Host() const { return *host_; }
    void SetHost(TKwChartHost* host) { host_ = host != nullptr ? host : &noWindow_; }

    // --- mouse (chart_mouse.cpp) ---
    virtual void ToolsBeforeClear(TKwToolList* list);
    // Press, move, release and double click in control coordinates (chart_mouse.cpp): tools
    // under the pointer take the press and the capture; otherwise a left drag zooms, a right
    // drag pans and a click goes to the icon, axis or corner events or the first series.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, float x, float y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    // Ends any drag; the press that follows is ignored. OnDblClick when set, else the editor.
    virtual void DoubleClick(float x, float y);
    // The pointer left the control.
    virtual void MouseLeave();
    virtual void Wheel(Qt::KeyboardModifiers shift, float x, float y, int delta) {}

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
    TKwColorRamp ColorTable;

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
    TKwChartHost noWindow_;
    TKwChartHost* host_ = &noWindow_;
    int axesPaintCount_ = 0;
    bool updating_ = false;
    int mouseDispatch_ = 0;
    std::vector<std::unique_ptr<TKwTool>> retired_;
};

// The two 16 x 16 icons drawn in the chart's corners, built once on first use.
const QImage& CameraIcon();
const QImage& CornerIcon();

} // namespace lumora::chart
