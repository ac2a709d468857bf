#pragma once
// The program's main window: lays out the components (the command bar on top, the dye table
// panel on the left, the instrument panel, the chart and the dye-information panel on the right)
// and wires them together. It owns the dye library shown and the device functions; the
// components own their own widgets and behaviour.
#include "app/panels/wavelength_box.h"
#include "common/ini_file.h"

#include <QMainWindow>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QSplitter;
class QWidget;

namespace lumora::chart {
class TKwChart;
class TKwChartEdit;
} // namespace lumora::chart

namespace lumora::spectra {
class TLumoraList;
class TDeviceFunctions;
} // namespace lumora::spectra

namespace lumora::app {

class CommandSet;
class DeviceTrainingCommand;
class DyeExportCommand;
class SyntheticDataCommand;
class DyeInfoPanel;
class DyeTableView;
class InstrumentPanel;
class SpectraPlots;
class LibraryCommands;
class TISACProbes;
class TSpillOverMatrixForm;
class TPanelEdit;

// The version the update check compares with the server's.
inline constexpr const char* kProgramVersion = "2.26";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- the components ---
    CommandSet& Commands() const { return *commands_; }
    DyeTableView& DyeTable() const { return *dyeTable_; }
    InstrumentPanel& Instruments() const { return *instruments_; }
    DyeInfoPanel& DyeInfo() const { return *dyeInfo_; }
    WavelengthBox* Wls() const { return wls_; }
    QComboBox* Subsets() const { return subsets_; }
    QLabel* RamanLabel() const { return ramanLbl_; }
    chart::TKwChart* Chart() const { return chart_; }
    SpectraPlots& Plots() const { return *plots_; }
    TSpillOverMatrixForm* SpillOver() const { return spillover_; }
    // The program's chart editor, opened by a double click on the chart.
    chart::TKwChartEdit* ChartEditor() const { return chartEdit_; }

    // --- the library and the cursor ---
    spectra::TLumoraList* Library() const { return qzList_.get(); }
    void SetLibrary(std::unique_ptr<spectra::TLumoraList> list);
    std::unique_ptr<spectra::TLumoraList> LoadDyeDatabase(const QString& fileName);
    spectra::TDeviceFunctions* DevFns() const { return devFns_.get(); }
    float CursorWL() const { return fCursorWL_; }
    void SetCursorWL(float wl);
    // The excitation column of the dye table at the cursor wavelength.
    void RefreshExColumn();
    const QString& OriginalCaption() const { return originalCaption_; }
    void UpdateCaption();

    LibraryCommands& LibraryFiles() const { return *libraryCommands_; }
    void FillSubsets();
    bool LoadLaserList();
    void SaveLaserList();
    double WavelengthFromBox(double defaultValue) const;
    // The one refresh after what is checked or chosen changed: the count, the chart (spectra or
    // signals, with the spillover window) and the dye-information panel. Waits while the message
    // bus is suspended (during start-up); nothing without a library.
    void PlotSelected();
    void DrawStructure();
    void FillMyDevGrid(int select = -1);

private:
    QWidget* BuildTopBar();
    QWidget* BuildPlotArea();
    void Wire();
    // The commands that open windows of their own: training, panel editor, manual, ISAC
    // dictionary, update check.
    void BindWindowCommands();
    // The wavelength box, the cursor, the side panel's choices, Select Colors and the summed
    // spectra.
    void BindPlotCommands();
    void WlsChange();
    void CursorMove(double wavelength);
    void SelectColorsClick();
    // The library files and subsets commands (Open, Save, New, Update, Read SVG, sets, Edit).
    void BindLibraryCommands();
    // The commands that write files from the checked dyes: export and test data.
    void BindDataCommands();
    void FormCreate();
    // The creation steps after the guarded block: instruments, device functions, the cursor.
    void CreateInstrumentsAndCursor();
    void FitTableWidth(int width);

    CommandSet* commands_ = nullptr;
    DyeTableView* dyeTable_ = nullptr;
    InstrumentPanel* instruments_ = nullptr;
    DyeInfoPanel* dyeInfo_ = nullptr;
    QSplitter* splitter_ = nullptr;
    WavelengthBox* wls_ = nullptr;
    QComboBox* subsets_ = nullptr;
    QWidget* topBar_ = nullptr;
    QLabel* currentFile_ = nullptr;
    QLabel* ramanLbl_ = nullptr;
    chart::TKwChart* chart_ = nullptr;
    TSpillOverMatrixForm* spillover_ = nullptr;
    SpectraPlots* plots_ = nullptr;
    chart::TKwChartEdit* chartEdit_ = nullptr;

    QString originalCaption_;
    std::unique_ptr<spectra::TLumoraList> qzList_;
    bool showWL_ = false;
    float fCursorWL_ = 440;
    std::unique_ptr<spectra::TDeviceFunctions> devFns_;
    std::unique_ptr<common::IniFile> windowIni_;
    DeviceTrainingCommand* training_ = nullptr;
    LibraryCommands* libraryCommands_ = nullptr;
    DyeExportCommand* export_ = nullptr;
    SyntheticDataCommand* syntheticData_ = nullptr;
    // Made on first use, children of this window.
    TPanelEdit* panelEdit_ = nullptr;
    TISACProbes* isac_ = nullptr;
};

} // namespace lumora::app
