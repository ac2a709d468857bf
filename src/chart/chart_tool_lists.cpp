// The chart's queries over its bands and select tools.
#include "chart/chart_band_tool.h"
#include "chart/chart_core.h"
#include "chart/chart_select_tool.h"
#include "common/stable_sort.h"

#include <algorithm>
#include <cmath>

namespace lumora::chart {

TKwSelectTool* ChartCore::ActiveSelectTool() const {
    // Only the first tool under the mouse counts. The result is null when there is no such tool or
    // it is not a select tool.
    return MouseControls.IsEmpty() ? nullptr : dynamic_cast<TKwSelectTool*>(MouseControls[0]);
}

QStringList ChartCore::GetBandNames() const {
    QStringList names;
    for (TKwTool* t : Tools)
        if (dynamic_cast<TKwBandTool*>(t) != nullptr)
            names.append(t->Title());
    return names;
}

std::vector<float> ChartCore::GetBandPositions() const {
    std::vector<float> positions;
    for (TKwTool* t : Tools)
        if (dynamic_cast<TKwBandTool*>(t) != nullptr) {
            // Two entries per band, left edge then right, in Tools order, so band k sits at
            // indices 2k and 2k+1.
            positions.push_back(t->XLeft);
            positions.push_back(t->XRight);
        }
    return positions;
}

void ChartCore::NormalizeBandTools() {
    std::vector<TKwBandTool*> bands;
    for (TKwTool* t : Tools)
        if (auto* b = dynamic_cast<TKwBandTool*>(t))
            bands.push_back(b);
    common::StableMergeSort(bands, [](const TKwBandTool* a, const TKwBandTool* b) {
        // Left edges within a relative 1e-4 (at least 1e-4 absolute) compare equal and keep their
        // Tools order: 1000 and 1000.05 give eps = 0.1, so they tie.
        const float eps = std::max(std::min(std::abs(a->XLeft), std::abs(b->XLeft)) * 1e-4f, 1e-4f);
        if (std::abs(a->XLeft - b->XLeft) <= eps)
            return 0;
        return a->XLeft < b->XLeft ? -1 : 1;
    });
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        TKwBandTool* left = bands[i];
        TKwBandTool* right = bands[i + 1];
        // Bands that touch or are apart stay as they are.
        if (left->XRight <= right->XLeft)
            continue;
        // Overlapping neighbours share their joint span in proportion to their widths: [0,4] and
        // [2,6] give w = 8 and span = 6, so the left band ends at 0 + 6*4/8 = 3 and the right band
        // begins there. Pairs go left to right, each using the edges the previous pair left
        // behind.
        const float w = (left->XRight - left->XLeft) + (right->XRight - right->XLeft);
        // Two zero-width bands would divide by zero, so they are skipped.
        if (w == 0)
            continue;
        const float span = right->XRight - left->XLeft;
        left->XRight = left->XLeft + span * (left->XRight - left->XLeft) / w;
        right->XLeft = left->XRight;
    }
}

} // namespace lumora::chart
