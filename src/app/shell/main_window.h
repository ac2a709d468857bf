#pragma once
// The program's main window: lays out the components (the command bar on top, the dye table
// panel on the left, the instrument panel, the chart and the dye-information panel on the right)
// and wires them together. What the window shows (the library, the cursor, the device functions)
// is held by its AppState, which the components read and follow; the components own their own
// widgets and behaviour.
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

namespace lumora::app {

class AppState;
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
class WavelengthBox;

// The version the update check compares with the server's.
inline constexpr const char* kProgramVersion = "2.26";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the window shows; the components follow it.
    AppState& State() const { return *state_; }
    // The caption without the library's name and count.
    const QString& OriginalCaption() const { return originalCaption_; }

private:
    // The one refresh after what is checked or chosen changed: the count and the chart (spectra
    // or signals, with the spillover window); the dye-information panel follows the state itself.
    // Waits while the message bus is suspended (during start-up); nothing without a library.
    void PlotSelected();
    void UpdateCaption();
    // The water Raman line excited at the cursor's wavelength.
    void ShowRaman(float wl);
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

    AppState* state_ = nullptr;
    CommandSet* commands_ = nullptr;
    DyeTableView* dyeTable_ = nullptr;
    InstrumentPanel* instruments_ = nullptr;
    DyeInfoPanel* dyeInfo_ = nullptr;
    QSplitter* splitter_ = nullptr;
    WavelengthBox* wls_ = nullptr;
    QComboBox* subsets_ = nullptr;
    QWidget* topBar_ = nullptr;
    QLabel* currentFile_ = nullptr;
    QLabel* ramanLabel_ = nullptr;
    chart::TKwChart* chart_ = nullptr;
    TSpillOverMatrixForm* spillover_ = nullptr;
    SpectraPlots* plots_ = nullptr;
    chart::TKwChartEdit* chartEdit_ = nullptr;

    QString originalCaption_;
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
