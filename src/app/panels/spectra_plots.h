#pragma once
// What the main window's chart shows of the checked dyes: nothing, one dye's excitation and
// emission curves, the emission curves of several dyes with a legend, the signal of each dye in
// each detector channel as bars (with the instrument or device function of the side panel, and
// the spillover window filled beside), or the summed spectra of the whole library. The spectra
// plots carry the excitation cursor; dragging it is reported through CursorMoved. Nothing is
// owned: the chart, the table model, the side panel and the spillover window belong to the main
// window, the library to whoever set it. Main thread only.
#include "common/alpha_color.h"

#include <QObject>
#include <QString>
#include <functional>

namespace lumora::chart {
class TKwChart;
} // namespace lumora::chart

namespace lumora::spectra {
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::app {

class DyeTableModel;
class InstrumentPanel;
class TSpillOverMatrixForm;

inline constexpr common::TAlphaColor kExcitationColor = 0xFF00BFFFu;
inline constexpr common::TAlphaColor kEmissionColor = 0xFFFF0000u;
inline constexpr common::TAlphaColor kSummedEmissionColor = 0xFFDC143Cu;
inline constexpr common::TAlphaColor kCursorColor = 0xFFD3D3D3u;

class SpectraPlots : public QObject {
    Q_OBJECT
public:
    // library gives the library plotted at the moment of plotting (nullptr: none; every plot
    // then does nothing).
    SpectraPlots(chart::TKwChart& chart, const DyeTableModel& table,
                 const InstrumentPanel& instruments, TSpillOverMatrixForm& spillover,
                 std::function<spectra::TLumoraList*()> library, QObject* parent = nullptr);

    // Black background, white text, grid, no legend: the look of every plot.
    static void SetUpChart(chart::TKwChart& chart);

    // Where the spectra plots put the cursor, and whether they show it at all.
    void SetCursor(float wavelength, bool show);

    // The plot for what is checked and chosen now: nothing, one dye's spectra, the emission
    // spectra of several dyes, or their signals on the chosen instrument or device function.
    void PlotChecked();
    void PlotDyeSpectra(const QString& dye);
    void PlotEmissionSpectra();
    void PlotSignatures();
    // The summed excitation and emission spectra of every dye of the library.
    void PlotUnitedSpectrum();

signals:
    // The user dragged the cursor to wavelength (nm).
    void CursorMoved(double wavelength);

private:
    spectra::TLumoraList* Library() const { return library_ ? library_() : nullptr; }
    void BeginPlot(bool legend);
    void SpectraRange(const spectra::TLumoraList& library);
    void AddCursor();

    chart::TKwChart& chart_;
    const DyeTableModel& table_;
    const InstrumentPanel& instruments_;
    TSpillOverMatrixForm& spillover_;
    std::function<spectra::TLumoraList*()> library_;
    float cursorWL_ = 440;
    bool showCursor_ = false;
};

} // namespace lumora::app
