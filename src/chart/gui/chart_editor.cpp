/*
 * Builds the chart editor's two tabs with controls at fixed positions and links each control to a
 * handler that writes straight into the chart held in chart_. Execute fills the controls from the
 * chart, blocking signals where loading a value would otherwise rewrite or redraw the chart, runs
 * the dialog modally, then lets go of the chart and detaches the data table. Handlers that touch
 * the chart do so only while one is held, so controls moved outside Execute change no chart.
 * Colour-ramp changes reach the ramp preview at once and the chart's picture at its next redraw,
 * such as Preview.
 */
#include "chart/gui/chart_editor.h"

#include "chart/chart_csv.h"
#include "chart/gui/chart_data_model.h"
#include "chart/gui/color_box.h"
#include "chart/kw_chart.h"
#include "common/error.h"
#include "common/gui/control_helpers.h"
#include "common/gui/dialog_start.h"
#include "common/gui/error_report.h"
#include "common/gui/ui_services.h"
#include "common/gui/window_placement.h"
#include "common/paint/canvas.h"
#include "common/rounding.h"
#include "common/scales.h"
#include "common/text_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace lumora::chart {

namespace {

// The colour the Default button gives the selected series.
constexpr TAlphaColor kDefaultSeriesColor = 0xFFC0C0C0u;

// The colour-ramp preview: paints through the editor's handler.
class PaintBox : public QWidget {
public:
    // Hands each paint event to the function given at construction, with a painter on this widget
    // and its whole rectangle.
    PaintBox(QWidget* parent, std::function<void(QPainter&, const QRect&)> onPaint)
        : QWidget(parent), onPaint_(std::move(onPaint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        onPaint_(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> onPaint_;
};

// Sizes the label to its text, so callers give only its position.
QLabel* LabelAt(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A negative width or height takes the widget's own size after adjustSize; giving both sets the
// geometry without asking the widget.
template <class W> W* At(W* widget, int x, int y, int w = -1, int h = -1) {
    if (w < 0 || h < 0) {
        widget->adjustSize();
        w = w < 0 ? widget->width() : w;
        h = h < 0 ? widget->height() : h;
    }
    widget->setGeometry(x, y, w, h);
    return widget;
}

// nearbyint rounds in the current floating-point mode; in the default one halves go to even, so
// 30.5 becomes 30.
int Nearest(double v) {
    return int(std::nearbyint(v));
}

} // namespace

TKwChartEdit::TKwChartEdit(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Chart Editor"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(551, 348);
    // Its first placing can only guess the frame the window manager adds.
    common::MoveOnScreenOnceFramed(this);
    // The tabs fill the whole window through a margin-less layout; each tab places its controls by
    // hand.
    Tabs = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tabs);
    auto* options = new QWidget;
    auto* dataTab = new QWidget;
    Tabs->addTab(options, QStringLiteral("Options"));
    Tabs->addTab(dataTab, QStringLiteral("Data"));
    BuildOptionsTab(options);
    BuildDataTab(dataTab);
}

TKwChartEdit::~TKwChartEdit() = default;

void TKwChartEdit::BuildOptionsTab(QWidget* tab) {
    LabelAt(tab, QStringLiteral("Dot Size"), 16, 4);
    // Steps of two from 1 keep the size odd: 1, 3, 5 and so on.
    DotSize = At(new QSpinBox(tab), 16, 24, 70, 24);
    DotSize->setRange(1, 99);
    DotSize->setSingleStep(2);
    DotSize->setValue(1);

    LabelAt(tab, QStringLiteral("Background Color"), 224, 8);
    BackgroundColorBox = At(new TColorBox(tab, 0xFFFFFFFFu), 224, 26, 120, 24);

    auto* seriesColorPanel = new QWidget(tab);
    seriesColorPanel->setGeometry(8, 64, 290, 40);
    LabelAt(seriesColorPanel, QStringLiteral("Series Color"), 0, 0);
    SeriesBox = At(new QComboBox(seriesColorPanel), 0, 16, 100, 24);
    SeriesColorBox = At(new TColorBox(seriesColorPanel, 0xFFFFFFFFu), 108, 16, 100, 24);
    DefaultColorButton =
        At(new QPushButton(QStringLiteral("Defaut"), seriesColorPanel), 216, 16, 70, 24);

    XScaleLabel = LabelAt(tab, QStringLiteral("X Scale"), 8, 112);
    XScaleCombo = At(new QComboBox(tab), 8, 128, 150, 24);
    XScaleCombo->setToolTip(
        QStringLiteral("Rebuilds the X scale for another type over the same data range."));
    YScaleLabel = LabelAt(tab, QStringLiteral("Y Scale"), 170, 112);
    YScaleCombo = At(new QComboBox(tab), 170, 128, 124, 24);
    YScaleCombo->setToolTip(
        QStringLiteral("Rebuilds the Y scale for another type over the same data range."));

    DensityPlotLabel = LabelAt(tab, QStringLiteral("Density Plot Style"), 304, 84);
    DensityPlotCombo = At(new QComboBox(tab), 304, 102, 120, 24);
    // Index 0 and 1 match the test in DensityPlotComboChange.
    DensityPlotCombo->addItems({QStringLiteral("Color Map"), QStringLiteral("Contour")});
    DensityPlotCombo->setCurrentIndex(0);

    // Paints nothing while no chart is being edited; otherwise the chart's colour table is drawn
    // across the whole box.
    RampPreview = new PaintBox(tab, [this](QPainter& painter, const QRect& r) {
        if (chart_ == nullptr)
            return;
        common::Canvas canvas(painter);
        chart_->ColorTable.Draw(QRectF(r), canvas);
    });
    RampPreview->setGeometry(8, 160, 473, 42);

    MinColor = At(new TColorBox(tab, 0xFF0000FFu), 8, 206, 80, 24);
    // Positions stand for a hundred times log10 of gamma: 0 is gamma 1, 90 is 10^0.9 (about 7.94)
    // and -90 about 0.126.
    GammaSlider = At(new QSlider(Qt::Horizontal, tab), 96, 208, 305, 20);
    GammaSlider->setRange(-90, 90);
    GammaSlider->setValue(0);
    MaxColor = At(new TColorBox(tab, 0xFFFF0000u), 416, 206, 80, 24);
    PreviewButton = At(new QPushButton(QStringLiteral("Preview"), tab), 128, 232, 80, 24);
    ResetBtn = At(new QPushButton(QStringLiteral("Reset"), tab), 272, 232, 80, 24);

    ShowGrid = At(new QCheckBox(QStringLiteral("Show Grid"), tab), 8, 238);
    ShowLegend = At(new QCheckBox(QStringLiteral("Show Legend"), tab), 8, 260);

    AutoscaleBtn = At(new QPushButton(QStringLiteral("Autoscale"), tab), 440, 16, 96, 24);
    XSuperMaxBox = At(new QCheckBox(QStringLiteral("X SuperMax"), tab), 440, 46);
    XSuperMaxBox->setToolTip(QStringLiteral(
        "Autoscale only widens the X scale to cover new data, never shrinks it. Untick and tick "
        "again to start over."));
    YSuperMaxBox = At(new QCheckBox(QStringLiteral("Y SuperMax"), tab), 440, 68);
    YSuperMaxBox->setToolTip(QStringLiteral(
        "Autoscale only widens the Y scale to cover new data, never shrinks it. Untick and tick "
        "again to start over."));

    // Ok and Cancel only close the dialog; Execute acts on the result.
    OkBtn = At(new QPushButton(QStringLiteral("Ok"), tab), 117, 281, 55, 24);
    CancelBtn = At(new QPushButton(QStringLiteral("Cancel"), tab), 176, 281, 64, 24);
    ExportCsvButton = At(new QPushButton(QStringLiteral("Export as CSV"), tab), 297, 281, 104, 24);
    CopyToClipboardBtn =
        At(new QPushButton(QStringLiteral("Copy To Clipboard"), tab), 409, 281, 130, 24);
    OkBtn->setDefault(true);

    // Kept for the stored layout; they change nothing.
    Stretch = new QCheckBox(QStringLiteral("Stretch"), tab);
    Stretch->hide();
    auto* resolutionLabel = new QLabel(QStringLiteral("Resolution"), tab);
    resolutionLabel->hide();
    Resolution = new QLineEdit(tab);
    Resolution->hide();

    using common::Guarded;
    // Every change redraws the chart, which can fail on a scale it cannot label.
    connect(DotSize, &QSpinBox::valueChanged, this, Guarded(this, &TKwChartEdit::DotSizeChange));
    connect(BackgroundColorBox, &TColorBox::Changed, this,
            Guarded(this, &TKwChartEdit::BackgroundColorBoxChange));
    connect(SeriesBox, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TKwChartEdit::SeriesBoxChange));
    connect(SeriesColorBox, &TColorBox::Changed, this,
            Guarded(this, &TKwChartEdit::SeriesColorBoxChange));
    connect(DefaultColorButton, &QPushButton::clicked, this,
            Guarded(this, &TKwChartEdit::DefaultColorButtonClick));
    connect(XScaleCombo, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TKwChartEdit::XScaleComboChange));
    connect(YScaleCombo, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TKwChartEdit::YScaleComboChange));
    connect(DensityPlotCombo, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TKwChartEdit::DensityPlotComboChange));
    connect(MinColor, &TColorBox::Changed, this, Guarded(this, &TKwChartEdit::MinColorChange));
    connect(MaxColor, &TColorBox::Changed, this, Guarded(this, &TKwChartEdit::MaxColorChange));
    connect(GammaSlider, &QSlider::valueChanged, this,
            Guarded(this, &TKwChartEdit::GammaSliderChange));
    connect(PreviewButton, &QPushButton::clicked, this,
            Guarded(this, &TKwChartEdit::PreviewButtonClick));
    connect(ResetBtn, &QPushButton::clicked, this, Guarded(this, &TKwChartEdit::ResetBtnClick));
    connect(ShowGrid, &QCheckBox::toggled, this, Guarded(this, &TKwChartEdit::ShowGridChange));
    connect(AutoscaleBtn, &QPushButton::clicked, this,
            Guarded(this, &TKwChartEdit::AutoscaleBtnClick));
    connect(XSuperMaxBox, &QCheckBox::toggled, this,
            Guarded(this, &TKwChartEdit::XSuperMaxBoxChange));
    connect(YSuperMaxBox, &QCheckBox::toggled, this,
            Guarded(this, &TKwChartEdit::YSuperMaxBoxChange));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ExportCsvButton, &QPushButton::clicked, this,
            Guarded(this, &TKwChartEdit::ExportCsvClick));
    connect(CopyToClipboardBtn, &QPushButton::clicked, this,
            Guarded(this, &TKwChartEdit::CopyToClipboardBtnClick));
}

// A fixed-height strip holds Round To above a read-only table that fills the rest of the tab.
void TKwChartEdit::BuildDataTab(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    auto* top = new QWidget(tab);
    top->setFixedHeight(30);
    LabelAt(top, QStringLiteral("Round To"), 8, 6);
    Digits = At(new QSpinBox(top), 80, 2, 70, 24);
    Digits->setRange(-20, 20);
    // Starts at the table model's own default of -3.
    Digits->setValue(-3);
    GridModel = new TKwChartDataModel(this);
    Grid = new QTableView(tab);
    Grid->setModel(GridModel);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(top);
    layout->addWidget(Grid);
    connect(Digits, &QSpinBox::valueChanged, this,
            common::Guarded(this, &TKwChartEdit::DigitsChange));
}

TAlphaColor TKwChartEdit::BackgroundColor() const {
    return BackgroundColorBox->Color();
}

void TKwChartEdit::SetBackgroundColor(TAlphaColor value) {
    BackgroundColorBox->SetColor(value);
}

void TKwChartEdit::Execute(TKwChart& chart) {
    // chart_ is set first because the unblocked setters below fire handlers that act on it; they
    // write the chart's own values back, and a changed dot size also redraws it.
    chart_ = &chart;
    PlaceNearChart(chart);
    {
        // Filling an empty box chooses its first item; the series colour must not follow that.
        const QSignalBlocker blocker(SeriesBox);
        SeriesBox->clear();
        // One item per series, in order, so the box position is the series index the colour
        // handlers use.
        for (int i = 0; i < chart.Series.Count(); ++i)
            SeriesBox->addItem(QStringLiteral("Series %1").arg(i));
        SeriesBox->setCurrentIndex(-1);
    }
    if (PPI == 0)
        Resolution->setText(QStringLiteral("0"));
    DotSize->setValue(chart.Style.DotSize);
    SetBackgroundColor(chart.Style.BackColor);
    MinColor->SetColor(chart.ColorTable.MinColor());
    MaxColor->SetColor(chart.ColorTable.MaxColor());
    const float gamma = chart.ColorTable.Gamma();
    // Gamma 2 gives position 30.1 and the slider 30; gamma 10 gives 100, clamped to 90; a gamma of
    // zero or less takes position 0.
    const double position = gamma > 0 ? 100 * std::log10(double(gamma)) : 0;
    const int clamped = std::clamp(Nearest(position), -90, 90);
    // Beyond the ends setValue emits nothing when the slider already holds the clamped position,
    // so the handler is then run directly to set the gamma to 10^0.9 or 10^-0.9.
    if (position < -90 || position > 90) {
        // A gamma beyond the track bar's reach is clamped to its end.
        if (GammaSlider->value() == clamped)
            GammaSliderChange();
        else
            GammaSlider->setValue(clamped);
    } else {
        // The slider holds whole positions: it shows the nearest one, and the gamma it cannot
        // show exactly stays as it is until the user moves the slider.
        const QSignalBlocker blocker(GammaSlider);
        GammaSlider->setValue(clamped);
    }
    // Gives the table model the current Round To digits and this chart.
    FillDataGrid();
    ShowLegend->setChecked(chart.Style.ShowLegend);
    {
        // Blocked so that loading them neither rewrites the chart's grid and SuperMax settings nor
        // redraws it.
        const QSignalBlocker b1(ShowGrid), b2(XSuperMaxBox), b3(YSuperMaxBox);
        ShowGrid->setChecked(chart.Style.ShowGrid);
        XSuperMaxBox->setChecked(chart.Range.XSuperMax);
        YSuperMaxBox->setChecked(chart.Range.YSuperMax);
    }
    {
        const QSignalBlocker blocker(DensityPlotCombo);
        DensityPlotCombo->setCurrentIndex(
            chart.Style.DensityPlotStyle == TKwDensityPlotStyle::dpsContour ? 1 : 0);
        bool density = false;
        // The style box is enabled only when at least one series is a density plot.
        for (const auto& s : chart.Series)
            density = density || s->IsDensityPlot();
        DensityPlotCombo->setEnabled(density);
        DensityPlotLabel->setEnabled(density);
    }
    FillScaleCombos();
    // Modal: the handlers run during exec while chart_ points at this chart.
    const int result = exec();
    if (result == QDialog::Accepted)
        chart.SetShowLegend(ShowLegend->isChecked());
    // From here the handlers act on no chart.
    chart_ = nullptr;
    // The grid keeps showing the points after the window closed, from a copy of its own.
    GridModel->Detach();
}

void TKwChartEdit::PlaceNearChart(const TKwChart& chart) {
    if (chart.window() == &chart)
        return; // not on a form
    const QPointF tl = chart.mapToGlobal(QPointF(0, 0));
    const QPointF tr = chart.mapToGlobal(QPointF(chart.width(), 0));
    // The screen under the chart's top-left corner, else the chart's own; with neither the window
    // stays where it is.
    QScreen* screen = QGuiApplication::screenAt(tl.toPoint());
    if (screen == nullptr)
        screen = chart.screen();
    if (screen == nullptr)
        return;
    const QRect wa = screen->availableGeometry();
    // The size the window will have with its frame, used for the work-area checks below.
    const QRect frame = common::ExpectedFrame(this, chart.window());
    const int w = frame.width(), h = frame.height();
    int top = Nearest(tl.y());
    int left = Nearest(tr.x());
    // Example: work area up to 1920, chart from x 1000 to 1800, window 560 wide: 1800 + 560 passes
    // the edge, so the window goes to 1000 - 560 = 440, left of the chart.
    if (left + w > wa.x() + wa.width()) {
        left = Nearest(tl.x()) - w;
        // No room left of the chart either: the window is pushed against the work area's right
        // edge, over the chart.
        if (left < wa.left())
            left = wa.x() + wa.width() - w;
    }
    // These clamps keep the top-left corner inside the work area, even for a window larger than
    // it.
    if (left < wa.left())
        left = wa.left();
    if (top + h > wa.y() + wa.height())
        top = wa.y() + wa.height() - h;
    if (top < wa.top())
        top = wa.top();
    move(left, top);
}

void TKwChartEdit::RedrawChart() {
    chart_->Draw();
    chart_->DoRepaint();
}

void TKwChartEdit::DotSizeChange() {
    if (chart_ == nullptr)
        return;
    chart_->SetDotSize(DotSize->value());
    RedrawChart();
}

void TKwChartEdit::BackgroundColorBoxChange() {
    if (chart_ != nullptr)
        chart_->SetBackColor(BackgroundColorBox->Color());
}

void TKwChartEdit::SeriesBoxChange() {
    if (chart_ == nullptr)
        return;
    // Shows the selected series' colour; when it differs, the colour box's Changed runs
    // SeriesColorBoxChange, which writes that same colour back and redraws.
    const int i = SeriesBox->currentIndex();
    if (i >= 0 && i < chart_->Series.Count())
        SeriesColorBox->SetColor(chart_->Series[i]->Color());
}

void TKwChartEdit::SeriesColorBoxChange() {
    if (chart_ == nullptr)
        return;
    const int i = SeriesBox->currentIndex();
    // Nothing is selected until the user picks a series, since Execute leaves the index at -1.
    if (i < 0 || i >= chart_->Series.Count())
        return;
    chart_->Series[i]->SetColor(SeriesColorBox->Color());
    RedrawChart();
}

void TKwChartEdit::DefaultColorButtonClick() {
    // Through the colour box's Changed signal this recolours the selected series when the colour
    // differs; with none selected only the redraw below happens.
    SeriesColorBox->SetColor(kDefaultSeriesColor);
    if (chart_ != nullptr)
        RedrawChart();
}

void TKwChartEdit::ApplyScaleType(TKwScaleAxis axis, QComboBox* box) {
    const int i = box->currentIndex();
    // Positions 0 to 7 are the scale types in order, as FillScaleCombos fills them; an axis
    // without a scale is left alone.
    if (chart_ != nullptr && chart_->HasScale(axis) && i >= 0 && i <= 7)
        chart_->ChangeScaleType(axis, common::TScaleType(i));
}

void TKwChartEdit::XScaleComboChange() {
    ApplyScaleType(TKwScaleAxis::saX, XScaleCombo);
}

void TKwChartEdit::YScaleComboChange() {
    ApplyScaleType(TKwScaleAxis::saY, YScaleCombo);
}

void TKwChartEdit::DensityPlotComboChange() {
    if (chart_ == nullptr)
        return;
    // Position 1 is Contour; anything else, -1 included, is the colour map.
    chart_->Style.DensityPlotStyle = DensityPlotCombo->currentIndex() == 1
                                         ? TKwDensityPlotStyle::dpsContour
                                         : TKwDensityPlotStyle::dpsColorMap;
    RedrawChart();
}

// The ramp preview follows at once; the chart shows the new colour at its next redraw.
void TKwChartEdit::MinColorChange() {
    if (chart_ != nullptr)
        chart_->ColorTable.SetMinColor(MinColor->Color());
    RampPreview->update();
}

void TKwChartEdit::MaxColorChange() {
    if (chart_ != nullptr)
        chart_->ColorTable.SetMaxColor(MaxColor->Color());
    RampPreview->update();
}

void TKwChartEdit::GammaSliderChange() {
    if (chart_ != nullptr)
        chart_->ColorTable.SetGamma(float(std::pow(10.0, GammaSlider->value() / 100.0)));
    RampPreview->update();
}

void TKwChartEdit::PreviewButtonClick() {
    if (chart_ != nullptr)
        RedrawChart();
}

void TKwChartEdit::ResetBtnClick() {
    // Each setter fires its handler only when the value differs, so the colour table changes only
    // where it held other values.
    MinColor->SetColor(0xFF0000FFu);
    MaxColor->SetColor(0xFFFF0000u);
    GammaSlider->setValue(0);
}

void TKwChartEdit::ShowGridChange() {
    if (chart_ != nullptr)
        chart_->SetShowGrid(ShowGrid->isChecked());
}

void TKwChartEdit::AutoscaleBtnClick() {
    if (chart_ == nullptr)
        return;
    // Both axes switch to auto scale before a single draw and repaint.
    chart_->SetXAutoScale(true);
    chart_->SetYAutoScale(true);
    chart_->DoDrawRepaint();
}

void TKwChartEdit::XSuperMaxBoxChange() {
    if (chart_ == nullptr)
        return;
    // The chart is drawn and repainted at once so the new SuperMax rule shows.
    chart_->Range.SetXSuperMax(XSuperMaxBox->isChecked());
    chart_->DoDrawRepaint();
}

void TKwChartEdit::YSuperMaxBoxChange() {
    if (chart_ == nullptr)
        return;
    chart_->Range.SetYSuperMax(YSuperMaxBox->isChecked());
    chart_->DoDrawRepaint();
}

void TKwChartEdit::CopyToClipboardBtnClick() {
    if (chart_ != nullptr)
        common::CopyBitmapToClipboard(chart_->grab().toImage());
}

void TKwChartEdit::ExportCsvClick() {
    if (chart_ == nullptr)
        return;
    const std::optional<QString> chosen = common::Ui().SaveFileName(
        QStringLiteral("Export as CSV"),
        common::DialogStartPath(common::ValidFileName(chart_->Style.Caption, u"#") +
                                QStringLiteral(".csv")),
        QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (!chosen)
        return;
    const QString fileName = *chosen;
    common::ReportErrors([&] { WriteChartCsv(*chart_, fileName); });
}

void TKwChartEdit::DigitsChange() {
    FillDataGrid();
}

void TKwChartEdit::FillDataGrid() {
    if (chart_ == nullptr)
        return;
    // Digits go first so the reset that SetChart makes already shows them.
    GridModel->SetDigits(Digits->value());
    GridModel->SetChart(chart_);
}

void TKwChartEdit::FillScaleCombos() {
    // Both axes are filled the same way; signals are blocked so clearing and filling a box never
    // changes the chart's scale.
    const std::pair<TKwScaleAxis, std::pair<QComboBox*, QLabel*>> boxes[] = {
        {TKwScaleAxis::saX, {XScaleCombo, XScaleLabel}},
        {TKwScaleAxis::saY, {YScaleCombo, YScaleLabel}}};
    for (const auto& [axis, controls] : boxes) {
        auto [box, label] = controls;
        const QSignalBlocker blocker(box);
        box->clear();
        for (uint8_t t = 0; t <= 7; ++t)
            box->addItem(common::ScaleTypeName(t));
        const bool has = chart_ != nullptr && chart_->HasScale(axis);
        box->setEnabled(has);
        label->setEnabled(has);
        // An axis without a scale shows no type at all.
        box->setCurrentIndex(has ? int(chart_->ScaleOf(axis).scaletype) : -1);
    }
}

} // namespace lumora::chart
