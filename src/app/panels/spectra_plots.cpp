/*
 * PlotChecked picks one of four plots from the checked dyes and the side panel's Choice, and
 * PlotUnitedSpectrum draws the library's sums. Each plot runs inside a ChartUpdate, so the chart's
 * BeginUpdate is always matched by EndUpdate, even when a step throws. The spectra plots fix the x
 * axis to the library's wavelength span and add the cursor last; the signature plot scales itself
 * and fills or hides the spillover window. The library is read from the state on every call.
 */
#include "app/panels/spectra_plots.h"

#include "app/panels/instrument_panel.h"
#include "app/panels/signal_choice.h"
#include "app/spillover/spillover_matrix_form.h"
#include "app/state/app_state.h"
#include "chart/chart_bar_series.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_series.h"
#include "chart/kw_chart.h"
#include "common/gui/ui_services.h"
#include "common/rounding.h"
#include "common/signature_similarity.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <exception>

namespace lumora::app {

namespace {

// Ends a chart update however the plot leaves.
class ChartUpdate {
public:
    explicit ChartUpdate(chart::TKwChart& chart) : chart_(chart) { chart_.BeginUpdate(); }
    // Runs on every way out of the scope, including an exception thrown while a series is added.
    ~ChartUpdate() { chart_.EndUpdate(); }
    ChartUpdate(const ChartUpdate&) = delete;
    ChartUpdate& operator=(const ChartUpdate&) = delete;

private:
    chart::TKwChart& chart_;
};

void AddCurve(chart::TKwChart& chart, common::TAlphaColor color, const std::vector<float>& x,
              const std::vector<float>& y, const QString& caption = QString()) {
    auto* series = chart.AddSeries<chart::TKwLineSeries>();
    series->SetColor(color);
    series->ShowPoints = false; // a spectrum is a curve, not a set of measurements
    series->Caption = caption;
    series->AddXY(x, y);
}

} // namespace

SpectraPlots::SpectraPlots(chart::TKwChart& chart, const AppState& state,
                           const InstrumentPanel& instruments, TSpillOverMatrixForm& spillover,
                           QObject* parent)
    : QObject(parent), chart_(chart), state_(state), instruments_(instruments),
      spillover_(spillover) {}

spectra::TLumoraList* SpectraPlots::Library() const {
    return state_.Library();
}

void SpectraPlots::SetUpChart(chart::TKwChart& chart) {
    chart.setObjectName(QStringLiteral("Chart"));
    chart.SetBackColor(0xFF000000u);
    chart.Style.FontColor = 0xFFFFFFFFu;
    chart.SetShowLegend(false);
    chart.SetShowGrid(true);
    chart.Range.SetXSuperMax(false);
    chart.Range.SetYSuperMax(false);
}

void SpectraPlots::BeginPlot(bool legend) {
    chart_.SetShowLegend(legend);
    chart_.SeriesClear();
    // Clearing the tools removes the previous plot's cursor; AddCursor adds a new one.
    chart_.Tools.Clear();
}

void SpectraPlots::SpectraRange(const spectra::TLumoraList& library) {
    // Without autoscale the x range below stays fixed, so every dye is drawn against the library's
    // whole wavelength span.
    chart_.SetXAutoScale(false);
    chart_.Range.MinX = library.MinWL();
    chart_.Range.MaxX = library.MaxWL();
}

void SpectraPlots::AddCursor() {
    // showCursor_ starts false, so no cursor is drawn until ShowCursor(true).
    if (!showCursor_)
        return;
    try {
        auto* cursor = chart_.AddTool<chart::TKwHorCursorTool>();
        cursor->SetColor(kCursorColor);
        cursor->XValue = state_.CursorWL();
        // Dragging only reports the new x; the state's wavelength changes only if a listener of
        // CursorDragged sets it.
        cursor->OnMove = [this](int64_t, int64_t, double x, double) { emit CursorDragged(x); };
    } catch (const std::exception& e) {
        // The plot is complete without the cursor.
        common::Ui().ShowMessage(QString::fromUtf8(e.what()), common::MessageKind::Error);
    }
}

void SpectraPlots::PlotChecked() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    const std::vector<spectra::TQZSpectrum*> checked = library->CheckedToArray();
    // Nothing checked clears the series, the tools and the title, so the chart shows nothing.
    if (checked.empty()) {
        const ChartUpdate update(chart_);
        chart_.SeriesClear();
        chart_.Tools.Clear();
        chart_.Style.Title = QString();
        return;
    }
    // The side panel is read once per refresh; the signals are built once from it.
    const SignalChoice choice = instruments_.Choice();
    // A choice on the side panel takes precedence over the number of dyes: even a single checked
    // dye is drawn as signal bars.
    if (choice.Any()) {
        PlotSignatures(choice);
        return;
    }
    if (checked.size() == 1) {
        PlotDyeSpectra(*checked.front());
        return;
    }
    PlotEmissionSpectra();
}

void SpectraPlots::PlotEmissionSpectra() {
    spectra::TLumoraList* const library = Library();
    const ChartUpdate update(chart_);
    BeginPlot(true);
    SpectraRange(*library);
    chart_.Style.Title = QStringLiteral("Emission Spectra of Selected Dyes");
    // Table row i is library entry i: the curves come in table order.
    for (int i = 0; i < library->Count(); ++i) {
        const spectra::TQZSpectrum& dye = (*library)[i];
        if (dye.Checked)
            AddCurve(chart_, dye.Color(), dye.em.XValues(), dye.em.YValues(),
                     dye.Synonyms().join(u','));
    }
    AddCursor();
}

void SpectraPlots::PlotDyeSpectra(const spectra::TQZSpectrum& dye) {
    const ChartUpdate update(chart_);
    BeginPlot(false);
    SpectraRange(*Library());
    // The two curves are told apart by their fixed colours, so no legend is shown.
    AddCurve(chart_, kExcitationColor, dye.ex.XValues(), dye.ex.YValues());
    AddCurve(chart_, kEmissionColor, dye.em.XValues(), dye.em.YValues());
    chart_.Style.Title = QStringLiteral("Exitation/Emission Spectra of ") + dye.Dye();
    AddCursor();
}

void SpectraPlots::PlotSignatures(const SignalChoice& choice) {
    spectra::TLumoraList* const library = Library();
    const std::vector<spectra::TQZSpectrum*> dyes = library->CheckedToArray();
    const ChartUpdate update(chart_);
    chart_.SeriesClear();
    chart_.Tools.Clear();
    // The bars are placed by channel labels rather than wavelength, so the library's wavelength
    // range does not apply here.
    chart_.SetXAutoScale(true);
    const QString title = choice.Title();
    QStringList labels;
    const common::DoubleMatrix m = choice.Signals(dyes, labels);
    chart_.Style.Title = title;
    // The bound on m.size() gives bars only to dyes that have a matrix row; any further dyes get
    // none.
    for (size_t d = 0; d < dyes.size() && d < m.size(); ++d) {
        auto* bars = chart_.AddSeries<chart::TKwBarSeries>();
        // Half opacity lets the bars of several dyes show through one another where channels
        // coincide.
        bars->SetOpacity(0.5f);
        bars->SetColor(dyes[d]->Color());
        bars->Caption = dyes[d]->Dye();
        bars->AddBars(labels, m[d]);
    }
    // With fewer than two rows there is nothing to compare, so the spillover window is hidden.
    if (m.size() < 2) {
        spillover_.hide();
        return;
    }
    if (spillover_.isHidden())
        spillover_.show();
    // The similarity is computed from the rows of m, one per checked dye, and shown under the same
    // title as the chart.
    spillover_.ShowSimilarity(library->CheckedDyesArray(), library->CheckedColors(),
                              common::CompareSignatures(m), title);
}

void SpectraPlots::PlotUnitedSpectrum() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    const ChartUpdate update(chart_);
    BeginPlot(false);
    chart_.SetXAutoScale(true);
    // For a library of 120 dyes the title reads "Sum of 120 Spectra".
    chart_.Style.Title =
        QStringLiteral("Sum of ") + QString::number(library->Count()) + QStringLiteral(" Spectra");
    auto* ex = chart_.AddSeries<chart::TKwLineSeries>();
    ex->SetColor(kExcitationColor);
    ex->ShowPoints = false;
    const auto totalEx = library->TotalSpectrumEx();
    // The excitation series exists before this check, so with fewer than two rows the chart keeps
    // an empty series and gets no emission curve. Row 0 holds the x values and row 1 the y values.
    if (totalEx.size() < 2)
        return;
    ex->AddXY(totalEx[0], totalEx[1]);
    const auto totalEm = library->TotalSpectrumEm();
    if (totalEm.size() >= 2)
        AddCurve(chart_, kSummedEmissionColor, totalEm[0], totalEm[1]);
}

} // namespace lumora::app
