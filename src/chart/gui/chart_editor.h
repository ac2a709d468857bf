#pragma once
// The "Chart Editor" window: edits one chart while it is shown. Every control acts on the chart
// at once; "Ok" also applies "Show Legend", "Cancel" undoes nothing. The "Data" tab shows the
// chart's points through a lazy table model; "Export as CSV" writes them (chart_csv.h) and "Copy
// To Clipboard" copies the chart's picture. File dialogs and messages go through the UI
// services. One editor may be reused for any number of charts; between runs it holds no chart.
#include "chart/chart_core.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace lumora::chart {

class TKwChart;
class TColorBox;
class TKwChartDataModel;

class TKwChartEdit : public QDialog {
    Q_OBJECT
public:
    explicit TKwChartEdit(QWidget* parent = nullptr);
    ~TKwChartEdit() override;

    // Edits the chart modally; returns when the window closes.
    void Execute(TKwChart& chart);

    TAlphaColor BackgroundColor() const;
    void SetBackgroundColor(TAlphaColor value);
    // The chart being edited; nullptr outside Execute.
    TKwChart* Chart() const { return chart_; }

    double Scale = 0;
    int PPI = 0;

    // Controls, named as the handlers refer to them.
    QTabWidget* Tabs = nullptr;
    QSpinBox* DotSize = nullptr;
    TColorBox* BackgroundColorBox = nullptr;
    QComboBox* SeriesBox = nullptr;
    TColorBox* SeriesColorBox = nullptr;
    QPushButton* DefaultColorButton = nullptr;
    QLabel* XScaleLabel = nullptr;
    QComboBox* XScaleCombo = nullptr;
    QLabel* YScaleLabel = nullptr;
    QComboBox* YScaleCombo = nullptr;
    QLabel* DensityPlotLabel = nullptr;
    QComboBox* DensityPlotCombo = nullptr;
    QWidget* RampPreview = nullptr;
    TColorBox* MinColor = nullptr;
    QSlider* GammaSlider = nullptr;
    TColorBox* MaxColor = nullptr;
    QPushButton* PreviewButton = nullptr;
    QPushButton* ResetBtn = nullptr;
    QCheckBox* ShowGrid = nullptr;
    QCheckBox* ShowLegend = nullptr;
    QPushButton* AutoscaleBtn = nullptr;
    QCheckBox* XSuperMaxBox = nullptr;
    QCheckBox* YSuperMaxBox = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ExportCsvButton = nullptr;
    QPushButton* CopyToClipboardBtn = nullptr;
    QCheckBox* Stretch = nullptr;
    QLineEdit* Resolution = nullptr;
    QSpinBox* Digits = nullptr;
    QTableView* Grid = nullptr;
    TKwChartDataModel* GridModel = nullptr;

    // Handlers (also run by their controls).
    void DotSizeChange();
    void BackgroundColorBoxChange();
    void SeriesBoxChange();
    void SeriesColorBoxChange();
    void DefaultColorButtonClick();
    void XScaleComboChange();
    void YScaleComboChange();
    void DensityPlotComboChange();
    void MinColorChange();
    void MaxColorChange();
    void GammaSliderChange();
    void PreviewButtonClick();
    void ResetBtnClick();
    void ShowGridChange();
    void AutoscaleBtnClick();
    void XSuperMaxBoxChange();
    void YSuperMaxBoxChange();
    void CopyToClipboardBtnClick();
    void ExportCsvClick();
    void DigitsChange();
    void FillDataGrid();
    void FillScaleCombos();
    // Beside the chart's right edge, else its left edge, kept on the chart's screen.
    void PlaceNearChart(const TKwChart& chart);

private:
    void BuildOptionsTab(QWidget* tab);
    void BuildDataTab(QWidget* tab);
    void ApplyScaleType(TKwScaleAxis axis, QComboBox* box);
    void RedrawChart();

    TKwChart* chart_ = nullptr;
};

} // namespace lumora::chart
