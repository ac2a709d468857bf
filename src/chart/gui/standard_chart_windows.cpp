/*
 * Builds the two chart openers as lambdas and installs or clears them through SetChartWindows. The
 * editor is a local object that lives only for its Execute call. Each snapshot form lives on the
 * heap until WA_DeleteOnClose frees it.
 */
#include "chart/gui/standard_chart_windows.h"

#include "chart/gui/chart_editor.h"
#include "chart/gui/snap_form.h"
#include "chart/kw_chart.h"

namespace lumora::chart {

TKwChartWindows StandardChartWindows() {
    TKwChartWindows windows;
    windows.Edit = [](TKwChart& chart) {
        TKwChartEdit editor(&chart);
        editor.Execute(chart);
    };
    windows.ShowSnapshot = [](const QImage& picture, QPoint topLeft) {
        auto* form = new TSnapForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->ShowPicture(picture, topLeft);
    };
    return windows;
}

void InstallChartWindows() {
    SetChartWindows(StandardChartWindows());
}

void RemoveChartWindows() {
    SetChartWindows({});
}

} // namespace lumora::chart
