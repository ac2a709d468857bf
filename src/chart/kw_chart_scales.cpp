// The chart's axis transforms.
#include "chart/kw_chart.h"

namespace lumora::chart {

void TKwChart::ChangeScaleType(TKwScaleAxis axis, common::TScaleType newType) {
    if (!HasScale(axis) || fScale[size_t(axis)].scaletype == newType)
        return;
}

} // namespace lumora::chart
