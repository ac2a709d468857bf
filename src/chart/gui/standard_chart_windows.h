#pragma once
// The program's chart editor and snapshot window as the openers every chart widget calls
// (chart/chart_windows.h). The start-up sequence installs them once before any window exists
// and removes them after the windows are gone; a test that double-clicks a chart or clicks its
// camera installs them for its own duration (tests/support/chart_windows_scope.h). Main thread
// only.
#include "chart/chart_windows.h"

namespace lumora::chart {

// A temporary "Chart Editor" on the chart, freed when it closes; a new "Snap" window with no
// owner, freed when the user closes it.
TKwChartWindows StandardChartWindows();

// Start-up and shutdown steps: install the standard openers, and put empty ones back.
void InstallChartWindows();
void RemoveChartWindows();

} // namespace lumora::chart
