// The parts of the chart elements that reach into the chart they belong to: moving between the
// chart's owning lists, the mouse capture, the cursor shape, repaints and the chart's defaults.
// They need the whole chart, so they sit above the chart core; the element types stay below it.
#include "chart/chart_core.h"
#include "chart/chart_element.h"
#include "chart/chart_tool.h"

namespace lumora::chart {

// --- TKwCommon ---

std::unique_ptr<TKwCommon> TKwCommon::SetChart(ChartCore* chart) {
    if (chart == chart_)
        return nullptr;
    std::unique_ptr<TKwCommon> self;
    auto* series = dynamic_cast<TKwSeries*>(this);
    auto* tool = dynamic_cast<TKwTool*>(this);
    if (chart_ != nullptr) {
        if (series)
            self = chart_->Series.Extract(series);
        else if (tool)
            self = chart_->Tools.Extract(tool);
    }
    chart_ = chart;
    if (chart == nullptr || !self)
        return self;
    if (series)
        chart->Series.Add(std::unique_ptr<TKwSeries>(static_cast<TKwSeries*>(self.release())));
    else if (tool && chart->Tools.IndexOf(tool) < 0)
        chart->Tools.Add(std::unique_ptr<TKwTool>(static_cast<TKwTool*>(self.release())));
    return nullptr;
}

void TKwCommon::MouseMove(ChartCore*, Qt::KeyboardModifiers, float x, float y) {
    if (chart_ != nullptr && CursorInd >= 0 && CursorInd < int(Cursors.size()))
        chart_->Host().SetCursorShape(Cursors[size_t(CursorInd)]);
    if (!MouseIsDown)
        return;
    MoveBy(x - LastX, y - LastY);
    LastX = x;
    LastY = y;
}

void TKwCommon::CaptureMouse() {
    if (chart_ != nullptr)
        chart_->Mouse.CaptureControl = this;
}

// --- TKwSeries ---

TKwSeries::TKwSeries(ChartCore* aChart) : TKwCommon(aChart) {
    SetColor(0xFFFF0000u);
    PointSize = aChart != nullptr ? aChart->Style.DotSize : 1;
}

void TKwSeries::Redraw() {
    if (chart_ != nullptr)
        chart_->DoDrawRepaint();
}

// --- TKwLabelList ---

bool TKwLabelList::GetTextLabels(const ChartCore& chart) {
    if (chart.Series.IsEmpty())
        return false;
    const bool categorical = chart.Categorical();
    if (!categorical)
        return false;
    clear();
    const TKwSeries* first = chart.Series.First();
    for (int i = 0; i < first->XLabelCount(); ++i) {
        if (float(i) < chart.Range.MinX || float(i) > chart.Range.MaxX)
            continue;
        TKwLabel label;
        label.value = float(i);
        label.Text = first->GetXLabel(i);
        label.ShowText = true;
        push_back(label);
    }
    return true;
}

} // namespace lumora::chart
