#pragma once
// Installs the program's chart editor and snapshot window as the openers of every chart widget
// for one test (the start-up sequence does it in the program) and puts the previous openers back
// at its end. A test program that uses it links lumora_chart_gui.
#include "chart/gui/standard_chart_windows.h"

#include <utility>

namespace lumora::support {

class ChartWindowsScope {
public:
    ChartWindowsScope() : previous_(chart::SetChartWindows(chart::StandardChartWindows())) {}
    ~ChartWindowsScope() { chart::SetChartWindows(std::move(previous_)); }
    ChartWindowsScope(const ChartWindowsScope&) = delete;
    ChartWindowsScope& operator=(const ChartWindowsScope&) = delete;

private:
    chart::TKwChartWindows previous_;
};

} // namespace lumora::support
