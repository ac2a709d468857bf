#pragma once
// The two axes of a chart. An axis computes its tick labels from the chart's current range
// (linear numbers, category texts or logarithmic decades), tells the layout how much room it
// needs beside the panel, paints ticks, numbers, its line and title into the chart's Buffer,
// and paints the grid lines across the panel.
//
// Axis units and printed values are linked by two conversions (LabelToValue / ValueToLabel):
// the OnLabelToValue / OnValueToLabel events when set (an axis transform binds them), else
// log10 / 10^v for a logarithmic axis, else the identity.
#include "chart/chart_element.h"

#include <QImage>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

namespace lumora::common {
class Canvas;
}

namespace lumora::chart {

using TOnValueToLabel = std::function<double(double v)>;

// The smallest of 1, 2, 5 and 10 times a power of ten that is not below x; +inf for NaN or an
// infinity, 0 for x <= 0.
float NiceStep(float x);

class TKwAxes : public TKwCommon {
public:
    explicit TKwAxes(ChartCore* aChart);

    // Inside ClientRect: left and top edges inclusive, right and bottom exclusive.
    bool MouseIn(float x, float y) override;
    void Paint() override {}
    virtual QRectF GetClientRect() const = 0;
    QRectF ClientRect() const { return GetClientRect(); }
    bool Log() const { return log_; }
    virtual void SetLog(bool value) { log_ = value; }
    // A copy of the values; null removes the markers.
    virtual void SetMarkers(const std::vector<double>* list);
    const std::vector<double>* MarkerValues() const { return Markers.get(); }

    double LabelToValue(double x) const;
    double ValueToLabel(double v) const;
    // Logarithmic labels; False (and nothing done) unless Log and Visible. Raises lumora::Error
    // "Outrageous Log Scale" when the range converts to an infinite or undefined value.
    bool CreateLogLabels(common::Canvas& canvas);

    bool VertAxes = false;
    TKwLabelList labels;
    std::unique_ptr<std::vector<double>> Markers;
    TOnValueToLabel OnValueToLabel;
    TOnValueToLabel OnLabelToValue;

protected:
    bool log_ = false;
};

class TKwVertAxes : public TKwAxes {
public:
    explicit TKwVertAxes(ChartCore* aChart);
    void Paint() override;
    QRectF GetClientRect() const override;
    void CreateLabels();
    void PaintGrid();
    // Room left of the panel, at least what turned category texts reach past the left edge.
    // The numbers stay clear of the camera icon in the chart's top-left corner.
    float GetWidth();
};

class TKwHorAxes : public TKwAxes {
public:
    explicit TKwHorAxes(ChartCore* aChart);
    void Paint() override;
    QRectF GetClientRect() const override;
    // Marker cursors: flagless green cursor tools at the values (in printed units). As many
    // values as marker tools move them; another count replaces them.
    void SetMarkers(const std::vector<double>* list) override;
    // The marker tools' positions in printed units, refilled on every call; the axis owns it.
    std::vector<double>* GetMarkers();
    void CreateLabels();
    void PaintGrid();
    // Room below the panel.
    float GetHeight();
    // Room right of the panel: half the widest number, which stands centred on its tick, so the
    // one at the right end is drawn whole; at least 5 px.
    float GetRightRoom();
    // The label array of the chart's first series, empty without series.
    std::vector<QString> XLabels() const;
};

} // namespace lumora::chart
