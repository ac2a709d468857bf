#pragma once
// The ratio window: area against photon count per channel, one line per channel and a black
// "Total" over all channels, with the Total's ratio at areas 10^5 and 10^6 in the title. It is
// modeless: Show draws and shows it, and it stays open beside the other windows.
#include "fcs/ratio_binning.h"

#include <QWidget>

namespace lumora::chart {
class TKwChart;
class TKwChartEdit;
} // namespace lumora::chart

namespace lumora::fcs {

class TRatioForm : public QWidget {
public:
    explicit TRatioForm(QWidget* parent = nullptr);
    ~TRatioForm() override;

    // Raises lumora::Error "Duplicate channel names are not allowed." for a name given twice.
    int AddChannel(const QString& Key) { return binning_.AddChannel(Key); }
    void AddPoint(int index, float a, float b) { binning_.AddPoint(index, a, b); }
    void Reset(int a) { binning_.Reset(a); }
    // Draws the curves of the channels added so far and shows the window.
    void Show();
    // Takes a finished binning (AreaPhotonBlender's) and shows it.
    void Show(TRatioBinning binning);

    const TRatioBinning& Binning() const { return binning_; }
    chart::TKwChart& Chart() const { return *Chart_; }

private:
    // The chart editor on the ratio chart (modal).
    void ChartDblClick();

    chart::TKwChart* Chart_ = nullptr;
    chart::TKwChartEdit* editor_ = nullptr;
    TRatioBinning binning_;
};

} // namespace lumora::fcs
