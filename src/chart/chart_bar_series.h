#pragma once
// The bar series: each point is a category with a text label, its bar filling the right-hand
// Duty share of the cell from X to X + 1. A bar holds a plain value (a bar from zero), a
// histogram (a colour strip, chart_histogram_strip.h) or an array of raw values (the whole
// series is then one line-density picture in which each sample index is a profile across the
// categories, chart_line_density.h). Creating one makes the chart's X range reach one cell past
// the last category (MaxXPlus = 1).
#include "chart/chart_element.h"
#include "common/colour_scale.h"
#include "common/paint/canvas.h"

#include <QRect>
#include <QStringList>
#include <functional>
#include <vector>

namespace lumora::chart {

using TOnBarClickEvent = std::function<void(int n)>;

class TKwBarSeries : public TKwSeries {
public:
    explicit TKwBarSeries(ChartCore* aChart);

    void Paint() override;
    // A click on a histogram bar reports that histogram's Tag.
    void MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x,
                 float y) override;
    // Pixel width of one bar (the whole cell in density mode); 0 when empty or not yet drawn.
    int BarWidth() const override;

    void AddBar(const QString& lab, float y, int32_t aTag);
    // The series takes the histogram; its value range widens the Y range.
    void AddBar(const QString& lab, std::unique_ptr<TSimplehistogram> y, int32_t aTag);
    // Nothing for an empty array; the series turns to density mode.
    void AddBar(const QString& lab, const std::vector<float>& y, int32_t aTag);
    // One bar per label, tag -1 (no outline); y holds at least as many values as labels.
    void AddBars(const QStringList& lab, const std::vector<double>& y);
    // Orders the bars by label and renumbers them 0, 1, 2, ...; everything moves along.
    void SortByLabel(const std::function<int(const QString&, const QString&)>& comparer);

    // Any bar added with raw values: the series draws one density picture.
    bool DensityMode() const;
    void PaintBars(common::Canvas& canvas, const QRect& r);
    void PaintDensityImage(common::Canvas& canvas, const QRect& r);

    float Gamma = 0;
    common::TGammaShapeType GammaShape = common::TGammaShapeType::cstConvex;
    float Duty = 0.9f;
    TOnBarClickEvent OnClick;

private:
    void StoreTag(int32_t aTag);
};

} // namespace lumora::chart
