/*
 * Builds the main window's layout in the constructor, then connects the pieces: Wire routes
 * changes of checks and choices through AppState's CheckedChanged to PlotSelected, and the Bind
 * steps attach commands of the CommandSet to their handlers. FormCreate runs last, under a
 * message-bus suspension, to read settings, the default library, subsets and the laser list, start
 * a quiet update check and create the instruments, device functions and cursor. The layout must
 * exist before wiring and binding, and plots_ and libraryCommands_ before FormCreate. The
 * destructor frees the child widgets itself while the state they read still exists.
 */
#include "app/shell/main_window.h"

#include "app/shell/lumora_application.h"
#include "app/state/app_state.h"

#include "app/commands/commands.h"
#include "app/dye_table/dye_table_view.h"
#include "app/export/export_commands.h"
#include "app/export/synthetic_data_command.h"
#include "app/help/manual_lookup.h"
#include "app/isac/isac_probes_window.h"
#include "app/library/library_commands.h"
#include "app/panels/dye_info_panel.h"
#include "app/panels/instrument_panel.h"
#include "app/panels/spectra_plots.h"
#include "app/panels/wavelength_box.h"
#include "app/spillover/spillover_matrix_form.h"
#include "app/staining_panel/panel_editor.h"
#include "app/training/device_training_command.h"
#include "app/update/update_command.h"
#include "chart/gui/chart_editor.h"
#include "chart/kw_chart.h"
#include "common/common_helpers.h"
#include "common/gui/error_report.h"
#include "common/gui/flow_layout.h"
#include "common/gui/window_placement.h"
#include "common/message_bus.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumora::app {

namespace {

// Smallest width and height of each splitter pane, in pixels; with collapsing turned off, dragging
// a handle cannot shrink a pane below it.
constexpr int kSplitterMinimum = 20;

// A splitter whose panes cannot be collapsed to nothing by dragging; handle is the handle's
// thickness in pixels.
QSplitter* Splitter(Qt::Orientation orientation, int handle, QWidget* parent) {
    auto* s = new QSplitter(orientation, parent);
    s->setHandleWidth(handle);
    s->setChildrenCollapsible(false);
    return s;
}

void KeepMinimum(QWidget* w) {
    w->setMinimumSize(kSplitterMinimum, kSplitterMinimum);
}

} // namespace

// The layout comes before Wire and the Bind steps, which connect to the table, the instrument
// panel, the chart and the boxes made here; FormCreate comes after the Bind steps, since it uses
// libraryCommands_ and plots_.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("QZForm"));
    setWindowTitle(QStringLiteral("Lumora"));
    state_ = new AppState(this);
    commands_ = new CommandSet(this);
    addActions(commands_->Actions()); // their shortcuts work anywhere in the window

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    topBar_ = BuildTopBar();
    v->addWidget(topBar_);
    splitter_ = Splitter(Qt::Horizontal, 8, central);
    splitter_->setObjectName(QStringLiteral("TableAndPlots"));
    dyeTable_ = new DyeTableView(splitter_, commands_);
    KeepMinimum(dyeTable_);
    splitter_->addWidget(dyeTable_);
    splitter_->addWidget(BuildPlotArea());
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // The table starts 747 pixels wide and the plots get the rest of a 1920-pixel design width
    // less the 8-pixel handle, 1165; the stretch factors 0 and 1 give any later growth to the
    // plots.
    splitter_->setSizes({747, 1920 - 747 - 8});
    v->addWidget(splitter_, 1);
    setCentralWidget(central);
    Wire();
    BindWindowCommands();
    BindPlotCommands();
    BindLibraryCommands();
    BindDataCommands();

    // The designed size, or the screen's free area when that is smaller; the frame the window
    // manager adds is known only after the first show, and then the window is fitted again.
    QSize size(1920, 1000);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    common::MoveOnScreenOnceFramed(this);
    FormCreate();
}

MainWindow::~MainWindow() {
    // The table, the plot and the panels read the library and the device functions while they
    // are hidden and freed: free them while those are still here.
    std::vector<QPointer<QWidget>> children;
    // Each child is held in a QPointer because freeing one may free another first; a child already
    // gone reads as null, and deleting null does nothing.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children.emplace_back(child);
    for (const QPointer<QWidget>& child : children)
        delete child.data();
}

// ---------------------------------------------------------------------------- layout

QWidget* MainWindow::BuildTopBar() {
    // The buttons need about 1,800 pixels: on a narrower screen the bar wraps onto a second row
    // (in the same order) instead of hiding buttons or widening the window past the screen.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets the bar take a second row when the flow layout wraps at a narrow
    // width.
    policy.setHeightForWidth(true);
    bar->setSizePolicy(policy);
    auto* h = new common::FlowLayout(bar, 4);
    h->setContentsMargins(4, 2, 4, 2);
    // Each button is made on its command's action from the command set; the order of the calls
    // below is the order in which the flow layout places and wraps them.
    auto button = [&](Command command, const char* name) {
        h->addWidget(new CommandButton(commands_->Action(command), QString::fromLatin1(name), bar));
    };
    button(Command::OpenDb, "OpenDbBtn");
    button(Command::SaveDb, "SaveBtn");
    button(Command::EditDye, "EditBtn");
    button(Command::EditPanel, "PanelBtn");

    wls_ = new WavelengthBox(bar);
    wls_->setFixedWidth(64); // 50 plus room for the drop-down arrow
    h->addWidget(wls_);
    button(Command::AddWavelength, "AddWL");
    button(Command::DeleteWavelength, "DelWL");

    subsets_ = new QComboBox(bar);
    subsets_->setObjectName(QStringLiteral("Subsets"));
    subsets_->setFixedWidth(175);
    subsets_->setToolTip("Choose a saved subset of dyes, or the whole database");
    h->addWidget(subsets_);
    button(Command::AddSubset, "AddSetbtn");
    button(Command::DeleteSubset, "DelSetBtn");
    button(Command::NewDb, "NewDb");
    button(Command::UpdateDb, "UpdateDBbtn");
    button(Command::TestData, "TestBtn");
    currentFile_ = new QLabel(QStringLiteral("CurrentFile"), bar);
    currentFile_->setObjectName(QStringLiteral("CurrentFile"));
    h->addWidget(currentFile_);
    button(Command::IsacDictionary, "IsacBtn");
    button(Command::CheckForUpdate, "UpdateBtn");
    button(Command::UnitedSpectrum, "Tryme");
    ramanLabel_ = new QLabel(QStringLiteral("Raman"), bar);
    ramanLabel_->setObjectName(QStringLiteral("RamanLbl"));
    h->addWidget(ramanLabel_);
    button(Command::ReadSvg, "ReadSVG");
    button(Command::Help, "HelpBtn");
    return bar;
}

QWidget* MainWindow::BuildPlotArea() {
    // A vertical splitter: on top the instrument panel beside the chart, below the dye-information
    // panel.
    auto* area = Splitter(Qt::Vertical, 8, this);
    area->setObjectName(QStringLiteral("PlotArea"));
    KeepMinimum(area);

    auto* top = Splitter(Qt::Horizontal, 9, area);
    top->setObjectName(QStringLiteral("TopPanel"));
    KeepMinimum(top);
    instruments_ = new InstrumentPanel(*commands_, top);
    KeepMinimum(instruments_);
    top->addWidget(instruments_);

    chart_ = new chart::TKwChart(top);
    SpectraPlots::SetUpChart(*chart_);
    KeepMinimum(chart_);
    top->addWidget(chart_);
    // Only the chart grows when the top row widens; the instrument panel keeps its width.
    top->setStretchFactor(1, 1);

    dyeInfo_ = new DyeInfoPanel(area);
    KeepMinimum(dyeInfo_);
    area->addWidget(top);
    area->addWidget(dyeInfo_);
    // The top row gets 617 pixels and the information panel 1000 - 33 - 617 - 8 = 342; stretch
    // factor 1 on the top row gives it any extra height.
    area->setSizes({617, 1000 - 33 - 617 - 8});
    area->setStretchFactor(0, 1);
    return area;
}

void MainWindow::Wire() {
    using common::Guarded;
    // Everything that changes what is checked or chosen ends in the one refresh.
    auto refresh = [this] { state_->NotifyCheckedChanged(); };
    // The table and the instrument panel do not plot themselves: they call refresh, so the state's
    // CheckedChanged reaches PlotSelected and every other follower of the state.
    connect(state_, &AppState::CheckedChanged, this, Guarded([this] { PlotSelected(); }));
    connect(dyeTable_, &DyeTableView::CheckedChanged, this, refresh);
    // AllUnchecked plots directly and then has the information panel show the sole checked dye,
    // rather than going through the state's refresh.
    connect(dyeTable_, &DyeTableView::AllUnchecked, this, Guarded([this] {
                PlotSelected();
                dyeInfo_->ShowSoleChecked(state_->Library());
            }));
    connect(instruments_, &InstrumentPanel::DeviceFunctionSelected, this, refresh);
    connect(instruments_, &InstrumentPanel::ChoiceChanged, this, refresh);

    dyeTable_->Follow(*state_);
    instruments_->Follow(*state_);
    dyeInfo_->Follow(*state_);
    // The caption shows the library's file name and dye count, so it is rewritten when the library
    // is replaced, when its file changes or when the table edits it.
    connect(state_, &AppState::LibraryReplaced, this, [this] { UpdateCaption(); });
    connect(state_, &AppState::LibraryFileChanged, this, [this] { UpdateCaption(); });
    connect(dyeTable_, &DyeTableView::LibraryChanged, this, [this] { UpdateCaption(); });
    connect(state_, &AppState::CursorMoved, this, [this](float wl) { ShowRaman(wl); });
    connect(dyeTable_, &DyeTableView::PreferredWidthChanged, this,
            [this](int width) { FitTableWidth(width); });
}

void MainWindow::BindPlotCommands() {
    spillover_ = new TSpillOverMatrixForm(this);
    common::PlaceBesideOnEveryShow(spillover_, this, topBar_);
    // Made here, after Wire; PlotSelected and CreateInstrumentsAndCursor use plots_, so nothing
    // may call them before this line.
    plots_ = new SpectraPlots(*chart_, *state_, *instruments_, *spillover_, this);
    using common::Guarded;
    connect(plots_, &SpectraPlots::CursorDragged, this,
            Guarded([this](double x) { CursorMove(x); }));
    chartEdit_ = new chart::TKwChartEdit(this);
    // The chart's double-click opens its editor; errors from the editor are reported inside the
    // callback.
    chart_->Events.OnDblClick = [this](chart::ChartCore*) {
        common::ReportErrors([this] { chartEdit_->Execute(*chart_); });
    };
    connect(wls_, &WavelengthBox::Changed, this, Guarded([this] { WlsChange(); }));
    commands_->Bind(Command::AddWavelength, [this] { wls_->AddWLClick(); });
    commands_->Bind(Command::DeleteWavelength, [this] { wls_->DelWLClick(); });
    commands_->Bind(Command::UnitedSpectrum, [this] { plots_->PlotUnitedSpectrum(); });
    commands_->Bind(Command::SelectColors, [this] { SelectColorsClick(); });
}

void MainWindow::WlsChange() {
    // Only an all-digit entry moves the cursor, with 440 handed to WavelengthFromBox; the table is
    // refilled and the plot redone either way.
    if (common::IsDigitString(wls_->currentText()))
        state_->SetCursorWL(static_cast<float>(wls_->WavelengthFromBox(440)));
    dyeTable_->Fill();
    PlotSelected();
}

// A drag moves the cursor and refreshes only the table's Ex column at the new wavelength, without
// refilling the table or redrawing the checked spectra.
void MainWindow::CursorMove(double wavelength) {
    state_->SetCursorWL(static_cast<float>(wavelength));
    dyeTable_->RefreshExColumn(state_->CursorWL());
}

void MainWindow::SelectColorsClick() {
    spectra::TLumoraList* library = state_->Library();
    if (!library)
        return;
    bool chosen = false;
    try {
        // SelectColors returns whether a choice was made; false leaves the table and the chart as
        // they are.
        chosen = instruments_->Choice().SelectColors(*library, instruments_->SetSizeValue());
    } catch (...) {
        // The library is unchecked by now: the table and the chart show that, then the message.
        ReportCurrentExceptionLater();
        chosen = true;
    }
    if (!chosen)
        return;
    // The table is filled from the new checks first, then the state's refresh redraws the count
    // and the chart.
    dyeTable_->FillAfterChecks();
    state_->NotifyCheckedChanged();
}

void MainWindow::BindWindowCommands() {
    training_ = new DeviceTrainingCommand(this);
    connect(training_, &DeviceTrainingCommand::FunctionTrained, this,
            common::Guarded([this](int index) {
                // The list is refilled with the trained function at index.
                instruments_->FillMyDevGrid(state_->DeviceFunctions(), index);
                instruments_->Tabs()->setCurrentIndex(1); // the new function is what the plots show
                PlotSelected();
            }));
    commands_->Bind(Command::Training, [this] {
        // Training needs the device functions, which CreateInstrumentsAndCursor sets; until then
        // the command does nothing.
        if (!state_->DeviceFunctions())
            return;
        training_->Run(
            common::Folders().SpectrumDB,
            DeviceTrainingCommand::TrainingLibrary(spectra::ReferenceLibrary(), state_->Library()),
            *state_->DeviceFunctions());
    });
    commands_->Bind(Command::EditPanel, [this] {
        // The panel editor and the ISAC window are made on first use and kept; later presses show,
        // raise and activate the same window.
        if (!panelEdit_)
            panelEdit_ = new TPanelEdit(this);
        panelEdit_->show();
        panelEdit_->raise();
        panelEdit_->activateWindow();
    });
    commands_->Bind(Command::IsacDictionary, [this] {
        if (!isac_) {
            isac_ = new TISACProbes(this);
            common::PlaceBesideOnEveryShow(isac_, this, topBar_);
        }
        isac_->show();
        isac_->raise();
        isac_->activateWindow();
    });
    commands_->Bind(Command::Help, [] { ShowManual(); });
    commands_->Bind(Command::CheckForUpdate, [] {
        // A press passes true as the last argument, unlike the quiet check that FormCreate starts.
        StartUpdateCheck(UpdateServerURL(), QStringLiteral("Lumora"), QString(), true);
    });
}

void MainWindow::BindLibraryCommands() {
    libraryCommands_ = new LibraryCommands(*state_, *this);
    // The library commands work on the state and this window, and fill the subsets box.
    libraryCommands_->Bind(*commands_, *subsets_);
}

void MainWindow::BindDataCommands() {
    export_ = new DyeExportCommand(this);
    commands_->Bind(Command::Export, [this] { export_->Run(dyeTable_->Model()); });
    syntheticData_ = new SyntheticDataCommand(this);
    commands_->Bind(Command::TestData, [this] {
        // Test data also gets the index of the device chosen in the instrument panel.
        syntheticData_->Run(dyeTable_->Model(), instruments_->Devs()->currentIndex());
    });
}

void MainWindow::FitTableWidth(int width) {
    // Before the window is laid out the sizes are small; the plot area takes what is left later.
    QList<int> sizes = splitter_->sizes();
    // Assumes the two panes built in the constructor: the table and the plot area.
    const int total = sizes[0] + sizes[1];
    sizes[0] = width;
    // Example: sizes 747 and 1165 (total 1912) with width 900 become 900 and 1012; a width above
    // 1892 still leaves the plots 20 pixels.
    sizes[1] = std::max(total - width, 20);
    splitter_->setSizes(sizes);
}

// ---------------------------------------------------------------------------- creation

void MainWindow::FormCreate() {
    using namespace lumora::common;
    const QString version = QString::fromLatin1(kProgramVersion);
    // Stored before the start-up update check below, which compares the server's versions with it.
    Updates().CurrentVersion = version;
    TBusSuspension suspension; // PlotSelected and the subsets box wait until the end
    // The outer try keeps start-up going when any step fails; the inner one turns an unreadable
    // ini file into no settings, a null pointer, for the wavelength box.
    try {
        try {
            windowIni_ = OpenIniFile(Folders().OldIni);
        } catch (...) {
            windowIni_.reset();
        }
        wls_->SetSettings(windowIni_.get());
        const QString dataDir = Folders().DataDir;
        // With its parents: a fresh Linux home may have no Documents folder yet.
        if (!dataDir.isEmpty() && !QDir(dataDir).exists())
            QDir().mkpath(dataDir);
        // Runs in the background; unlike a press of the button, it says nothing on failure.
        StartUpdateCheck(UpdateServerURL(), QStringLiteral("Lumora"), QString());
        // The caption gains " V" and the version and is kept as originalCaption_, so UpdateCaption
        // appends the library details to this base and never to an earlier caption.
        setWindowTitle(windowTitle() + QStringLiteral(" V") + version);
        originalCaption_ = windowTitle();
        dyeTable_->ReadSortOrders();
        dyeTable_->Model().SetSortColumn(2);
        const QString subSets = Folders().SubSets;
        // mkdir makes no parents, unlike the data folder above; if it fails, the result is
        // ignored.
        if (!subSets.isEmpty() && !QDir(subSets).exists())
            QDir().mkdir(subSets);
        if (!Folders().DB.isEmpty() && QFileInfo::exists(Folders().DB)) {
            // A refused file must not cost the subsets and the saved wavelengths below.
            libraryCommands_->LoadDefaultLibrary(Folders().DB);
            // Subsets are filled only when the default library file exists.
            libraryCommands_->FillSubsets();
        }
        // When the laser list cannot be loaded, the current list is written out, so that a later
        // start finds a file.
        if (!wls_->LoadLaserList())
            wls_->SaveLaserList();
    } catch (...) {
        // Start-up goes on with what could be read.
    }
    // Outside the first try, so a failure here reaches the user instead of being swallowed; the
    // suspension still holds, so the cursor and device changes do not plot yet.
    try {
        CreateInstrumentsAndCursor();
    } catch (...) {
        // The window still opens; the event loop shows what went wrong.
        ReportCurrentExceptionLater();
    }
}

void MainWindow::CreateInstrumentsAndCursor() {
    using common::Folders;
    instruments_->SetInstruments(spectra::InstalledDevices());
    // The name is appended to DataDir with no separator of its own.
    auto functions = std::make_unique<spectra::TDeviceFunctions>(Folders().DataDir +
                                                                 QStringLiteral("DeviceFunctions"));
    functions->Load();
    // The state takes ownership of the loaded functions.
    state_->SetDeviceFunctions(std::move(functions));
    plots_->ShowCursor(true);
    state_->SetCursorWL(static_cast<float>(wls_->WavelengthFromBox(440)));
    // The table was filled before the cursor had its wavelength: show the column at it.
    if (state_->Library())
        dyeTable_->RefreshExColumn(state_->CursorWL());
}

void MainWindow::UpdateCaption() {
    const spectra::TLumoraList* library = state_->Library();
    // With no library the caption stays as it is.
    if (!library)
        return;
    // The file name without folder and extension, once: "a.b.stream" is "a.b".
    setWindowTitle(originalCaption_ + QStringLiteral(" Current DB: ") + library->DBFileName() +
                   QStringLiteral(" Dyes Count = ") + QString::number(library->Count()));
}

void MainWindow::ShowRaman(float wl) {
    ramanLabel_->setText(QStringLiteral("Raman ") +
                         QString::number(common::Round(common::WaterRamanWavelength(wl))));
}

void MainWindow::PlotSelected() {
    // Both guards return quietly: during start-up the suspension holds the refresh back, and
    // without a library there is nothing to count or plot.
    if (common::BusSuspended() || !state_->Library())
        return;
    // The count is updated before the chart is drawn.
    dyeTable_->ShowSelectedCount(dyeTable_->Model().CheckedCount());
    plots_->PlotChecked();
}

} // namespace lumora::app
