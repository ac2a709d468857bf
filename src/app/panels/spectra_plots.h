#pragma once
// What the main window's chart shows of the checked dyes: nothing, one dye's excitation and
// emission curves, the emission curves of several dyes with a legend, the signal of each dye in
// each detector channel as bars (with the instrument or device function of the side panel, and
// the spillover window filled beside), or the summed spectra of the whole library. The library
// and the cursor come from the window's state; the spectra plots carry the excitation cursor, and
// dragging it is reported through CursorDragged. Nothing is owned: the chart, the state, the side
// panel and the spillover window belong to the main window. Main thread only.
#include "common/alpha_color.h"

#include <QObject>
#include <QString>

namespace lumora::chart {
class TKwChart;
} // namespace lumora::chart

namespace lumora::spectra {
class TLumoraList;
class TQZSpectrum;
} // namespace lumora::spectra

namespace lumora::app {

class AppState;
class InstrumentPanel;
struct SignalChoice;
class TSpillOverMatrixForm;

inline constexpr common::TAlphaColor kExcitationColor = 0xFF00BFFFu;
inline constexpr common::TAlphaColor kEmissionColor = 0xFFFF0000u;
inline constexpr common::TAlphaColor kSummedEmissionColor = 0xFFDC143Cu;
inline constexpr common::TAlphaColor kCursorColor = 0xFFD3D3D3u;

class SpectraPlots : public QObject {
    Q_OBJECT
public:
    SpectraPlots(chart::TKwChart& chart, const AppState& state, const InstrumentPanel& instruments,
                 TSpillOverMatrixForm& spillover, QObject* parent = nullptr);

    // Black background, white text, grid, no legend: the look of every plot.
    static void SetUpChart(chart::TKwChart& chart);

    // Whether the spectra plots show the cursor at all (at the state's wavelength).
    void ShowCursor(bool show) { showCursor_ = show; }

    // The plot for what is checked and chosen now: nothing, one dye's spectra, the emission
    // spectra of several dyes, or their signals on the chosen instrument or device function.
    // Nothing without a library.
    void PlotChecked();
    // The summed excitation and emission spectra of every dye of the library.
    void PlotUnitedSpectrum();

signals:
    // The user dragged the cursor to wavelength (nm).
    void CursorDragged(double wavelength);

private:
    spectra::TLumoraList* Library() const;
    void PlotDyeSpectra(const spectra::TQZSpectrum& dye);
    void PlotEmissionSpectra();
    // The signals of the checked dyes through choice, bars per dye, and the spillover window
    // beside for two or more dyes.
    void PlotSignatures(const SignalChoice& choice);
    void BeginPlot(bool legend);
    void SpectraRange(const spectra::TLumoraList& library);
    void AddCursor();

    chart::TKwChart& chart_;
    const AppState& state_;
    const InstrumentPanel& instruments_;
    TSpillOverMatrixForm& spillover_;
    bool showCursor_ = false;
};

} // namespace lumora::app
