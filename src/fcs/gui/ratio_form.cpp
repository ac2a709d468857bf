/*
 * Shows a ratio binning as line curves in a chart that belongs to the window. Show(binning) stores
 * a finished binning, and Show() rebuilds every series from its curves and writes the reference
 * areas and ratios into the title. The chart editor is made on the first double-click and reused
 * after that.
 */
#include "fcs/gui/ratio_form.h"

#include "chart/chart_series.h"
#include "chart/gui/chart_editor.h"
#include "chart/kw_chart.h"
#include "common/gui/error_report.h"

#include <QLocale>
#include <QVBoxLayout>

namespace lumora::fcs {

namespace {

constexpr common::TAlphaColor kSilver = 0xFFC0C0C0u;
constexpr common::TAlphaColor kWhite = 0xFFFFFFFFu;
constexpr common::TAlphaColor kBlack = 0xFF000000u;

} // namespace

TRatioForm::TRatioForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("RatioForm"));
    setWindowTitle(QStringLiteral("Form3"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart_ = new chart::TKwChart(this);
    Chart_->setObjectName(QStringLiteral("Chart"));
    Chart_->SetBackColor(kSilver);
    Chart_->SetTitleColor(kWhite);
    Chart_->Style.FontColor = 0; // none: the chart's own text colour
    Chart_->SetShowLegend(false);
    Chart_->SetShowGrid(true);
    layout->addWidget(Chart_);
    Chart_->Events.OnDblClick = [this](chart::ChartCore*) {
        // ReportErrors keeps an error from the editor from leaving the chart's event handler.
        common::ReportErrors([this] { ChartDblClick(); });
    };
}

TRatioForm::~TRatioForm() = default;

void TRatioForm::ChartDblClick() {
    // The editor is a child of the form, so it is freed together with the form.
    if (!editor_)
        editor_ = new chart::TKwChartEdit(this);
    editor_->Execute(*Chart_);
}

void TRatioForm::Show(TRatioBinning binning) {
    binning_ = std::move(binning);
    Show();
}

void TRatioForm::Show() {
    Chart_->BeginUpdate();
    // Clearing first keeps a repeated Show from stacking new curves on the old ones.
    Chart_->SeriesClear();
    const std::vector<TRatioCurve> curves = binning_.Curves();
    for (const TRatioCurve& c : curves) {
        auto* series = Chart_->AddSeries<chart::TKwLineSeries>();
        // Only captioned curves are drawn in black; the others keep the chart's own series
        // colours.
        if (!c.Caption.isEmpty()) {
            series->SetColor(kBlack);
            series->Caption = c.Caption;
        }
        series->AddXYarray(c.X, c.Y);
    }
    // The reference values: how area relates to photons at two areas of the Total curve.
    const QLocale locale;
    // Areas are shown without decimals and ratios with 4 significant digits, so 0.0123456 shows as
    // 0.01235.
    const auto area = [&locale](double v) { return locale.toString(v, 'f', 0); };
    const auto ratio = [&locale](double v) { return locale.toString(v, 'g', 4); };
    Chart_->Style.Title = QStringLiteral("Area %1: ratio %2    Area %3: ratio %4")
                              .arg(area(binning_.Area1), ratio(binning_.Ratio1),
                                   area(binning_.Area2), ratio(binning_.Ratio2));
    Chart_->EndUpdate();
    // raise brings a window that is already open to the front.
    show();
    raise();
}

} // namespace lumora::fcs
