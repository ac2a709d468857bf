#pragma once
// The chart's look: colours, titles, legend and grid switches, point and mark sizes, how
// density series draw, and whether the corner icons are left out (pictures for a camera). A
// plain value; the chart (ChartCore) owns one and draws by it. Writing a field does not redraw;
// ChartCore's setters of the same names do where a change must show at once.
#include "common/alpha_color.h"

#include <QString>

namespace lumora::chart {

using common::TAlphaColor;

// How density series draw.
enum class TKwDensityPlotStyle { dpsColorMap, dpsContour };

struct TKwChartStyle {
    TAlphaColor BackColor = 0, TitleColor = 0, FontColor = 0;
    // The title drawn above the panel.
    QString Title;
    // The chart's caption for windows that show it (snapshots, the editor).
    QString Caption;
    bool ShowLegend = false, ShowGrid = true, ShowScaleBars = true;
    // Point size handed to every series: always odd (ChartCore::SetDotSize).
    int DotSize = 1;
    // Size of the axes' tick marks and of markers.
    int MarkSize = 6;
    // Drawing for a picture: the corner icons are left out.
    bool ForCamera = false;
    TKwDensityPlotStyle DensityPlotStyle = TKwDensityPlotStyle::dpsColorMap;
    int ContourLevels = 10;
    int ContourSmoothing = 3;
    float ContourThickness = 1.0f;
};

} // namespace lumora::chart
