#include "chart/chart_windows.h"

#include <utility>

namespace lumora::chart {

namespace {

// Set by the start-up sequence (and by tests through their scope); read by every chart widget.
TKwChartWindows& Installed() {
    static TKwChartWindows windows;
    return windows;
}

} // namespace

const TKwChartWindows& ChartWindows() {
    return Installed();
}

TKwChartWindows SetChartWindows(TKwChartWindows windows) {
    return std::exchange(Installed(), std::move(windows));
}

} // namespace lumora::chart
