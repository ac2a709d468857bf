#include "app/panels/spectra_plots.h"

#include "app/dye_table/dye_table_model.h"
#include "app/panels/instrument_panel.h"
#include "app/spillover/spillover_matrix_form.h"
#include "chart/chart_bar_series.h"
#include "chart/chart_cursor_tool.h"
#include "chart/chart_series.h"
#include "chart/kw_chart.h"
#include "common/gui/ui_services.h"
#include "common/math_tools.h"
#include "common/rounding.h"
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

SpectraPlots::SpectraPlots(chart::TKwChart& chart, const DyeTableModel& table,
                           const InstrumentPanel& instruments, TSpillOverMatrixForm& spillover,
                           std::function<spectra::TLumoraList*()> library, QObject* parent)
    : QObject(parent), chart_(chart), table_(table), instruments_(instruments),
      spillover_(spillover), library_(std::move(library)) {}

void SpectraPlots::SetUpChart(chart::TKwChart& chart) {
    chart.setObjectName(QStringLiteral("Chart"));
    chart.SetBackColor(0xFF000000u);
    chart.Style.FontColor = 0xFFFFFFFFu;
    chart.SetShowLegend(false);
    chart.SetShowGrid(true);
    chart.Range.SetXSuperMax(false);
    chart.Range.SetYSuperMax(false);
}

void SpectraPlots::SetCursor(float wavelength, bool show) {
    cursorWL_ = wavelength;
    showCursor_ = show;
}

void SpectraPlots::BeginPlot(bool legend) {
    chart_.SetShowLegend(legend);
    chart_.SeriesClear();
    chart_.Tools.Clear();
}

void SpectraPlots::SpectraRange(const spectra::TLumoraList& library) {
    chart_.SetXAutoScale(false);
    chart_.Range.MinX = library.MinWL();
    chart_.Range.MaxX = library.MaxWL();
}

void SpectraPlots::AddCursor() {
    if (!showCursor_)
        return;
    try {
        auto* cursor = chart_.AddTool<chart::TKwHorCursorTool>();
        cursor->SetColor(kCursorColor);
        cursor->XValue = cursorWL_;
        cursor->OnMove = [this](int64_t, int64_t, double x, double) { emit CursorMoved(x); };
    } catch (const std::exception& e) {
        // The plot is complete without the cursor.
        common::Ui().ShowMessage(QString::fromUtf8(e.what()), common::MessageKind::Error);
    }
}

void SpectraPlots::PlotChecked() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    const int n = table_.CheckedCount();
    if (n == 0) {
        const ChartUpdate update(chart_);
        chart_.SeriesClear();
        chart_.Tools.Clear();
        chart_.Style.Title = QString();
        return;
    }
    if (instruments_.InstrumentChosen() || instruments_.SelectedDeviceFunction()) {
        PlotSignatures();
        return;
    }
    if (n == 1) {
        const int i = table_.SoleCheckedIndex();
        if (i >= 0 && i < library->Count())
            PlotDyeSpectra((*library)[i].Dye());
        return;
    }
    PlotEmissionSpectra();
}

void SpectraPlots::PlotEmissionSpectra() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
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

void SpectraPlots::PlotDyeSpectra(const QString& dye) {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    if (instruments_.InstrumentChosen() || instruments_.SelectedDeviceFunction()) {
        PlotSignatures();
        return;
    }
    const ChartUpdate update(chart_);
    BeginPlot(false);
    SpectraRange(*library);
    const int i = library->IndexOf(dye);
    if (i >= 0) {
        const spectra::TQZSpectrum& d = (*library)[i];
        AddCurve(chart_, kExcitationColor, d.ex.XValues(), d.ex.YValues());
        AddCurve(chart_, kEmissionColor, d.em.XValues(), d.em.YValues());
        chart_.Style.Title = QStringLiteral("Exitation/Emission Spectra of ") + dye;
        AddCursor();
    }
}

void SpectraPlots::PlotSignatures() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    const spectra::TDeviceFunction* f = instruments_.SelectedDeviceFunction();
    const spectra::TDeviceInfo* device = f ? nullptr : instruments_.ChosenInstrument();
    if (!f && !device)
        return;
    const std::vector<spectra::TQZSpectrum*> dyes = library->CheckedToArray();
    if (dyes.empty())
        return;
    const ChartUpdate update(chart_);
    chart_.SeriesClear();
    chart_.Tools.Clear();
    chart_.SetXAutoScale(true);
    QString title;
    QStringList labels;
    common::DoubleMatrix m;
    if (f) {
        title = f->Caption() + QStringLiteral(" (device function)");
        m = f->SpectrumMatrix(std::vector<const spectra::TQZSpectrum*>(dyes.begin(), dyes.end()));
        labels = f->Pars;
    } else {
        title = device->DeviceName;
        for (int i = 0; i < device->Lasers.Count(); ++i)
            if (device->Lasers[i].Checked)
                title +=
                    QStringLiteral(" ") + QString::number(common::Round(device->Lasers[i].LaserWL));
        m = device->SpectrumMatrix(dyes, labels, instruments_.StokesOnlyChecked());
    }
    chart_.Style.Title = title;
    for (size_t d = 0; d < dyes.size() && d < m.size(); ++d) {
        auto* bars = chart_.AddSeries<chart::TKwBarSeries>();
        bars->SetOpacity(0.5f);
        bars->SetColor(dyes[d]->Color());
        bars->Caption = dyes[d]->Dye();
        bars->AddBars(labels, m[d]);
    }
    m = common::NormalizeRows(m);
    if (m.size() < 2) {
        spillover_.hide();
        return;
    }
    if (spillover_.isHidden())
        spillover_.show();
    spillover_.ShowSignatures(library->CheckedDyesArray(), library->CheckedColors(), m, title);
}

void SpectraPlots::PlotUnitedSpectrum() {
    spectra::TLumoraList* const library = Library();
    if (!library)
        return;
    const ChartUpdate update(chart_);
    BeginPlot(false);
    chart_.SetXAutoScale(true);
    chart_.Style.Title =
        QStringLiteral("Sum of ") + QString::number(library->Count()) + QStringLiteral(" Spectra");
    auto* ex = chart_.AddSeries<chart::TKwLineSeries>();
    ex->SetColor(kExcitationColor);
    ex->ShowPoints = false;
    const auto totalEx = library->TotalSpectrumEx();
    if (totalEx.size() < 2)
        return;
    ex->AddXY(totalEx[0], totalEx[1]);
    const auto totalEm = library->TotalSpectrumEm();
    if (totalEm.size() >= 2)
        AddCurve(chart_, kSummedEmissionColor, totalEm[0], totalEm[1]);
}

} // namespace lumora::app
