#pragma once
// The windows a chart widget opens on the user's request without owning their code: the chart
// editor (a double click that no handler took) and the snapshot window (the camera icon). They
// live in the chart's window library above the widget (chart/gui), which installs its openers
// once at start-up (chart/gui/standard_chart_windows.h); the widget only calls them. Until they
// are installed a double click opens nothing and the camera only copies the picture to the
// clipboard. Main thread only.
#include <QImage>
#include <QPoint>
#include <functional>

namespace lumora::chart {

class TKwChart;

struct TKwChartWindows {
    // Edits the chart in a modal editor; returns when the editor has closed.
    std::function<void(TKwChart& chart)> Edit;
    // Shows a copy of the picture in a window of its own with its top-left corner at topLeft
    // (screen coordinates); the window frees itself when it is closed.
    std::function<void(const QImage& picture, QPoint topLeft)> ShowSnapshot;
};

// The installed openers (empty ones until the first install).
const TKwChartWindows& ChartWindows();
// Installs the openers and returns the ones they replace.
TKwChartWindows SetChartWindows(TKwChartWindows windows);

} // namespace lumora::chart
