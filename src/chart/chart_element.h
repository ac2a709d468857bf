#pragma once
// Chart elements: everything a chart draws or lets the user grab (series, tools, axes) derives
// from TKwCommon. TKwSeries adds parallel per-point arrays (X, Y, colour, label, object, tag,
// histogram, raw values) and every way of filling them; TKwDataPoint takes a series apart point
// by point and puts it back; TKwLabel / TKwLabelList are the tick labels of an axis.
//
// Ownership: a series or tool belongs to its chart's owning list (ChartCore::Series,
// ChartCore::Tools) from the moment it is created through the chart's factory
// (ChartCore::AddSeries<T>(), AddTool<T>()), so no half-built element ever sits in a list.
// Constructors take the chart only to read its settings; joining is done by the factory.
// A derived class whose constructor must see its own override of a virtual setter (SetColor)
// calls the setter again in its own constructor: C++ does not dispatch to it from the base.
//
// Extension points for the later element kinds: MouseIn / Paint / MouseDown / MouseMove /
// MouseUp / MoveBy of TKwCommon; IsDensityPlot / BarWidth of TKwSeries.
#include "chart/chart_host.h"
#include "common/alpha_color.h"
#include "common/simple_histo.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <vector>

class QMimeData;

namespace lumora::chart {

using common::TAlphaColor;
using common::TSimplehistogram;
class ChartCore;

class TKwCommon {
public:
    explicit TKwCommon(ChartCore* aChart);
    virtual ~TKwCommon() = default;
    TKwCommon(const TKwCommon&) = delete;
    TKwCommon& operator=(const TKwCommon&) = delete;

    TAlphaColor Color() const { return FColor; }
    virtual void SetColor(TAlphaColor value);
    bool Active() const { return active_; }
    virtual void SetActive(bool value);
    ChartCore* Chart() const { return chart_; }
    // Moves the element to another chart's list (series list or tool list). When the element
    // leaves its chart without joining another one, its owner is handed back to the caller.
    std::unique_ptr<TKwCommon> SetChart(ChartCore* chart);
    const QString& Title() const { return Caption; }
    void SetTitle(const QString& value) { Caption = value; }

    virtual bool MouseIn(float x, float y);
    virtual void Paint() = 0;
    virtual void MouseDown(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           float x, float y);
    virtual void MouseMove(ChartCore* sender, Qt::KeyboardModifiers shift, float x, float y);
    virtual void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                         float x, float y);
    virtual void DragOver(const QMimeData* data, QPointF point, Qt::DropAction& operation);
    virtual void DragDrop(const QMimeData* data, QPointF point);
    virtual void MoveBy(float dx, float dy);
    virtual void MoveTo(QPointF point);

    // The chart hands every mouse event to this element until the capture is released.
    void CaptureMouse();

    // Called by the chart's list when the element joins or leaves it.
    void AttachTo(ChartCore* chart) { chart_ = chart; }

    float LastX = 0, LastY = 0;
    float DownX = 0, DownY = 0;
    bool MouseIsDown = false;
    TAlphaColor ShadowColor = 0;
    QPointF Pickup;
    bool UnderConstruction = false;
    QString Caption;
    QString Stat;
    bool ShowStat = false;
    bool BlackMarked = false;
    void* Owner = nullptr;
    int64_t Tag = 0;
    void* anObject = nullptr;
    std::vector<TCursorKind> Cursors{TCursorKind(Qt::ArrowCursor)};
    int CursorInd = 0;
    bool Visible = true;
    bool Sticky = false;
    bool AutoScale = true;

protected:
    TAlphaColor FColor = 0;
    bool active_ = false;
    ChartCore* chart_ = nullptr;
};

class TKwSeries;

// One point of a series: every field of the series at one index. ZValue and anObject are not
// owned by the record.
struct TKwDataPoint {
    float XValue = 0;
    QString XLabel;
    float YValue = 0;
    TAlphaColor Color = 0;
    TAlphaColor ShadowColor = 0;
    void* anObject = nullptr;
    TSimplehistogram* ZValue = nullptr;
    std::vector<float> Data;
    int32_t Tag = 0;
};

using THistogramList = std::vector<std::unique_ptr<TSimplehistogram>>;

class TKwSeries : public TKwCommon {
public:
    // Red, 1 pixel lines, the chart's dot size for marks.
    explicit TKwSeries(ChartCore* aChart);

    void SetColor(TAlphaColor value) override;
    bool MouseIn(float x, float y) override;
    virtual bool IsDensityPlot() const { return false; }
    // The series is filled down to zero, so an auto-scaled Y range includes 0.
    virtual bool FillsToZero() const { return false; }
    // The width of one bar in pixels (bar series); 0 for the others.
    virtual int BarWidth() const { return 0; }

    int Count() const { return FCount; }
    // The X, Y, colour and object arrays become exactly n long.
    void SetCount(int n);
    void Clear() { SetCount(0); }
    int Highlighted() const { return highlighted_; }
    void SetHighlighted(int i) { highlighted_ = i; }
    float Opacity() const { return opacity_; }
    void SetOpacity(float value) { opacity_ = value; }
    int XLabelCount() const { return xLabelCount_; }
    // The arrays themselves; they may be longer than Count.
    const std::vector<float>& XValues() const { return xValues_; }
    std::vector<float>& YValues() { return yValues_; }
    const std::vector<float>& YValues() const { return yValues_; }
    const std::vector<QString>& XLabels() const { return xLabels_; }

    // --- appending adders ---
    void AddXY(float x, float y, TAlphaColor aColor);
    void AddXY(float x, float y);
    void AddXY(float x, float y, void* anobject);
    void AddY(float y);
    void AddXY(const QString& lab, float y);
    void AddY(const std::vector<double>& y);
    void AddY(const QList<double>& y);
    void AddY(const std::vector<float>& y);
    // --- replacing adders: the series becomes exactly the given points ---
    void AddXY(const std::vector<float>& x, const std::vector<float>& y, int size);
    void AddXY(const std::vector<float>& x, const std::vector<float>& y);
    void AddXYarray(const std::vector<double>& x, const std::vector<double>& y);
    // X = 0, 1, ...; the chart redraws afterwards.
    void AddXY(const std::vector<int32_t>& y);
    void AddXY(const std::vector<int32_t>& x, const std::vector<int32_t>& y);

    // --- colours ---
    void AddColors(const std::vector<TAlphaColor>& aColors);
    void AddColors(const TAlphaColor* aColors, int size);
    void PushColors();
    void PopColors();
    TAlphaColor GetColors(int i) const;
    void SetColors(int i, TAlphaColor value);

    // --- per point ---
    float GetXValue(int i) const;
    void SetXValue(int i, float value);
    float GetYValue(int i) const;
    void SetYValue(int i, float value);
    void* GetObjects(int i) const;
    void SetObjects(int i, void* value);
    QString GetXLabel(int i) const;
    void SetXLabel(int i, const QString& value);
    int32_t GetTag(int i) const;
    void SetTag(int i, int32_t value);
    TSimplehistogram* ZValue(int n) const;

    std::vector<TKwDataPoint> AsDataPointArray();
    void FromDataPointArray(const std::vector<TKwDataPoint>& dataPoints);

    // Raw data per point and the histogram list of the bar series.
    std::vector<std::vector<float>>& Datas() { return datas_; }
    std::unique_ptr<THistogramList>& ZValues() { return zValues_; }

    std::vector<TAlphaColor> ShadowColors;
    int PointSize = 1;
    bool IncludeYZero = false;
    bool IncludeXZero = false;
    bool Equalized = false;
    float Thickness = 1.0f;
    float MinXVal = 0, MaxXVal = 0, MinYVal = 0, MaxYVal = 0;

protected:
    void Redraw();

    int FCount = 0;
    int highlighted_ = -1;
    std::vector<float> xValues_;
    std::vector<QString> xLabels_;
    int xLabelCount_ = 0;
    std::vector<float> yValues_;
    std::vector<TAlphaColor> colors_;
    float opacity_ = 1.0f;
    std::vector<void*> objects_;
    std::unique_ptr<THistogramList> zValues_;
    std::vector<std::vector<float>> datas_;
    std::vector<int32_t> tags_;
};

// The chart's owning list of series; removing a series frees it.
class TKwSeriesList {
public:
    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    TKwSeries* operator[](int i) const { return items_[size_t(i)].get(); }
    TKwSeries* First() const { return items_.empty() ? nullptr : items_.front().get(); }
    void Add(std::unique_ptr<TKwSeries> series) { items_.push_back(std::move(series)); }
    int IndexOf(const TKwSeries* series) const;
    // Frees the series.
    void Delete(int i);
    void Clear() { items_.clear(); }
    // Gives up the series without freeing it; null when it is not in the list.
    std::unique_ptr<TKwSeries> Extract(const TKwSeries* series);
    // The largest Count of the series, 0 for an empty list.
    int MaxCount() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TKwSeries>> items_;
};

// One tick of an axis. `value` is the position in axis units, `linvalue` the printed value of
// a logarithmic axis.
struct TKwLabel {
    float value = 0;
    float linvalue = 0;
    bool ShowText = false;
    bool Zero = false;
    QString Text;
    QSizeF ts;
    int Orientation = 0; // tenths of a degree
    // Equal within max(1e-4 * min(|a|, |b|), 1e-4).
    bool operator==(const TKwLabel& other) const;
};

class TKwLabelList : public std::vector<TKwLabel> {
public:
    // The category labels of the chart's first series that lie within the chart's X range;
    // True when the chart is categorical. False without series.
    bool GetTextLabels(const ChartCore& chart);

    bool Log = false;
    float Height = 0; // room the horizontal axis needs below the panel
    float Left = 0;   // how far turned category texts reach left of their tick (<= 0)
    int Precision = 0;
};

} // namespace lumora::chart
