// Makes the manual's screenshots from the program's own windows on the sample data folder of
// the current home (make_screenshots.sh prepares one). Usage: manual_screenshots <folder>
// With --help-window <folder> <manual index.html> it shows the manual in the help window instead
// (this needs a real display: run it under Xvfb).
#include "app/commands/commands.h"
#include "app/dye_table/dye_edit_form.h"
#include "app/dye_table/dye_table_model.h"
#include "app/dye_table/dye_table_view.h"
#include "app/export/export_dialog.h"
#include "app/help/help_window.h"
#include "app/isac/isac_probes_window.h"
#include "app/panels/dir_tree_frame.h"
#include "app/panels/instrument_panel.h"
#include "app/panels/wavelength_box.h"
#include "app/services/update_check.h"
#include "app/services/update_transport.h"
#include "app/shell/lumora_application.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/spillover/spillover_matrix_form.h"
#include "app/staining_panel/panel_columns.h"
#include "app/staining_panel/panel_editor.h"
#include "app/staining_panel/panel_model.h"
#include "app/state/app_state.h"
#include "app/training/device_train_form.h"
#include "app/update/update_dialog.h"
#include "common/file_size_signal.h"
#include "common/program_folders.h"
#include "fcs/gui/synthetic_data_window.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/training_data.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/find_child.h"
#include "support/offline_update_transport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <cstdio>

using namespace lumora::app;

namespace {

// Waits 200 ms so queued layout and paint events run before the widget is rendered to a file. Logs
// each file and returns false when it cannot be written, which main folds into its exit code.
bool Save(QWidget& widget, const QString& file) {
    QTest::qWait(200);
    const bool ok = widget.grab().save(file);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Checks the rows whose dye has one of names among its names, and scrolls the first of them to
// the top of the table.
void CheckDyes(MainWindow& window, const QStringList& names) {
    DyeTableView& table = lumora::support::Child<lumora::app::DyeTableView>(window);
    const DyeTableModel& model = table.Model();
    int first = -1;
    // Each name checks at most one row: the first whose comma-separated dye cell contains it
    // exactly. first keeps the smallest checked row, so the scroll lands on the topmost checked
    // dye whatever the order of names.
    for (const QString& name : names)
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString dye = model.data(model.index(row, DyeTableModel::kDyeColumn)).toString();
            if (dye.split(u',').contains(name)) {
                table.CheckRow(row);
                first = first < 0 ? row : std::min(first, row);
                break;
            }
        }
    // One change notice is sent after all rows are checked, not one per row.
    window.State().NotifyCheckedChanged();
    if (first >= 0)
        lumora::support::Child<QTableView>(table, "Grid")
            .scrollTo(model.index(first, DyeTableModel::kDyeColumn),
                      QAbstractItemView::PositionAtTop);
}

// The sample library's dyes of these names (first of each), in this order.
std::vector<lumora::spectra::TQZSpectrum*> Dyes(const lumora::spectra::TLumoraList& library,
                                                const QStringList& names) {
    // Names the library lacks are skipped, so the result can be shorter than names or empty.
    std::vector<lumora::spectra::TQZSpectrum*> dyes;
    for (const QString& name : names)
        if (const int i = library.IndexOf(name); i >= 0)
            dyes.push_back(library.Items(i));
    return dyes;
}

// The largest installed instrument (most channels), -1 when none is installed.
int LargestInstrument() {
    // A null device list counts as none installed. Only a strictly larger channel count replaces
    // the best, so ties keep the earlier instrument.
    const lumora::spectra::TDevices* devices = lumora::spectra::InstalledDevices();
    int best = -1;
    for (int i = 0; devices && i < devices->Count(); ++i)
        if (best < 0 || (*devices)[i].Lasers.ParNameList().size() >
                            (*devices)[best].Lasers.ParNameList().size())
            best = i;
    return best;
}

// Shared by the panel editor and the test data window, so both pictures use the same six dyes.
const QStringList kPanelDyes = {"BV421", "FITC", "PE", "PE-Cy7", "APC", "APC-Cy7"};

bool PanelEditor(const QString& out) {
    TPanelEdit edit;
    edit.resize(1200, 560);
    // Its box may list "None" first: choose by name.
    if (const int device = LargestInstrument(); device >= 0)
        edit.Devs()->setCurrentIndex(
            edit.Devs()->findText((*lumora::spectra::InstalledDevices())[device].DeviceName));
    // One target per panel dye, matched by row; both lists need the same length.
    const QStringList targets = {"CD3", "CD4", "CD8", "CD19", "CD14", "CD56"};
    for (int row = 0; row < kPanelDyes.size(); ++row) {
        edit.Model()->SetCells(CorpusclesColumn, row, QStringLiteral("Cells"));
        edit.Model()->SetCells(TargetColumn, row, targets[row]);
        edit.Model()->SetCells(DyeColumn, row, kPanelDyes[row]);
    }
    edit.TitleEdit()->setText(QStringLiteral("T, B and NK cells"));
    edit.UpdateExEm();
    edit.UpdateLaserColumn();
    edit.UpdateFileNames();
    edit.show();
    return Save(edit, out + "/panel-editor.png");
}

// Shows the test data window on the largest instrument with the six panel dyes and one mix added.
bool TestDataWindow(const QString& out, const lumora::spectra::TLumoraList& library) {
    lumora::spectra::TLumoraList dyes(false);
    for (auto* dye : Dyes(library, kPanelDyes))
        dyes.AddRef(dye);
    lumora::fcs::TTestUnmix test(lumora::spectra::InstalledDevices());
    test.SetDeviceIndex(LargestInstrument());
    test.Prepare(dyes);
    test.AddMixBtnClick();
    test.PhotonsChange();
    test.Grid->setCurrentItem(nullptr); // no cell open for editing in the picture
    test.show();
    test.SaveBtn->setFocus();
    return Save(test, out + "/test-data.png");
}

bool ExportDialog(const QString& out) {
    TExportDlg dlg;
    // The home folder and the root only: the machine's other mounts are not the manual's.
    dlg.Tree->SetDriveSource([] {
        return std::vector<VolumeInfo>{{QDir::homePath(), "ext4", "", QStringLiteral("Home")},
                                       {QStringLiteral("/"), "ext4", "", ""}};
    });
    dlg.Tree->SetOpenDlg(false);
    // Roots are loaded after the drive source and open mode are set, so they come from the two
    // volumes above.
    dlg.Tree->LoadRoots();
    dlg.Tree->SetInitialDir(lumora::common::Folders().DataDir);
    dlg.KindChange();
    dlg.show();
    return Save(dlg, out + "/export-dialog.png");
}

// Opens the collection as the shared instance and builds per-instrument configs against the
// library. It then shows the training form and frees the instance once the form is gone.
bool TrainingDialog(const QString& out, const lumora::spectra::TLumoraList& library) {
    const QString db = lumora::common::Folders().SpectrumDB;
    if (!QFileInfo::exists(db))
        return true; // no measured spectra in this data folder: no picture
    auto& collection = lumora::spectra::OpenSpectrumCollectionInstance(db);
    const auto configs = lumora::spectra::BuildDeviceConfigs(collection, library);
    {
        // The configs come from the collection, so the form that uses them is destroyed at the end
        // of this block, before the collection is freed.
        TDeviceTrainForm form(nullptr, configs, nullptr);
        form.show();
        if (!Save(form, out + "/training-dialog.png"))
            return false;
    }
    lumora::spectra::FreeSpectrumCollectionInstance();
    return true;
}

bool DyeEditor(const QString& out, const lumora::spectra::TLumoraList& library) {
    // Without FITC in the library there is no picture, and the run still counts as a success.
    const auto dyes = Dyes(library, {"FITC"});
    if (dyes.empty())
        return true;
    TDyeEditForm form;
    form.Fill(*dyes.front());
    form.show();
    return Save(form, out + "/dye-editor.png");
}

// The plot area of the main window: the side panel and the chart.
bool SavePlots(MainWindow& window, const QString& file) {
    // A missing TopPanel gives false without grabbing anything.
    QWidget* plots = window.findChild<QWidget*>(QStringLiteral("TopPanel"));
    return plots && Save(*plots, file);
}

// One dye's excitation and emission curves with the cursor at a laser line.
bool OneDyeSpectra(MainWindow& window, const QString& out) {
    // Unchecking everything first leaves FITC as the only curve.
    lumora::support::Child<lumora::app::DyeTableView>(window).UncheckAll();
    lumora::support::Child<lumora::app::WavelengthBox>(window).setEditText(
        QStringLiteral("488")); // the cursor goes there
    CheckDyes(window, {"FITC"});
    return SavePlots(window, out + "/spectra-one-dye.png");
}

// Select Colors on the largest instrument: the signal bars of the chosen dyes and the spillover
// window that opens beside the main window.
bool SelectColorsOnInstrument(MainWindow& window, const QString& out) {
    // With no instrument installed, both pictures are skipped and the run still succeeds.
    const int device = LargestInstrument();
    if (device < 0)
        return true;
    InstrumentPanel& panel = lumora::support::Child<lumora::app::InstrumentPanel>(window);
    panel.Tabs()->setCurrentIndex(0);
    // Picked by name as in PanelEditor; findText returns -1 for a name the box lacks, which leaves
    // nothing selected.
    panel.Devs()->setCurrentIndex(
        panel.Devs()->findText((*lumora::spectra::InstalledDevices())[device].DeviceName));
    // The instrument and set size are chosen before the command is triggered, as a user would
    // before pressing it.
    lumora::support::Child<QSpinBox>(panel, "SetSize").setValue(6);
    lumora::support::Child<lumora::app::CommandSet>(window)
        .Action(Command::SelectColors)
        ->trigger();
    // The signal bars are written before the spillover check, so that picture exists even when the
    // spillover window fails to open.
    bool ok = SavePlots(window, out + "/signal-bars.png");
    TSpillOverMatrixForm* spillover =
        &lumora::support::Child<lumora::app::TSpillOverMatrixForm>(window);
    if (!spillover || spillover->isHidden()) {
        std::fprintf(stderr, "the spillover window did not open\n");
        return false;
    }
    // Sized before the grab so the picture has a fixed size.
    spillover->resize(900, 420);
    ok &= Save(*spillover, out + "/spillover-matrix.png");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    lumora::common::IgnoreFileSizeSignal();
    // This attribute has to be set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    LumoraApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: manual_screenshots [--help-window] <output folder> [index]\n");
        return 2;
    }
    // A fixed locale keeps number and date formats in the pictures the same on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The main window's update check stays off the network: no dialog pops up mid-run.
    SetUpdateTransport(std::make_shared<lumora::support::OfflineUpdateTransport>());
    bool ok = true;
    ModuleLifetime modules;
    if (QString::fromLatin1(argv[1]) == QLatin1String("--help-window")) {
        // Help mode needs the output folder and the index page; with fewer it exits with 2 and no
        // message.
        if (argc < 4)
            return 2;
        const QString out = QString::fromLocal8Bit(argv[2]);
        // Made absolute because a file URL needs an absolute path.
        const QString index = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        if (!ShowHelpPage(QUrl::fromLocalFile(index).toString(),
                          QStringLiteral("Lumora User Manual"))) {
            std::fprintf(stderr, "the help window cannot run here\n");
            return 1;
        }
        // HelpWindow is used only after ShowHelpPage has succeeded.
        QWidget* window = HelpWindow();
        window->resize(1280, 850);
        QTest::qWait(4000); // let the page load and paint
        // Grabs what the screen shows of the window by its id, rather than rendering the widget as
        // Save does, and so needs a display.
        ok = window->screen()->grabWindow(window->winId()).save(out + "/help-window.png");
        std::fprintf(stderr, "%s %s/help-window.png\n", ok ? "wrote" : "could not write",
                     qPrintable(out));
        // The help window is torn down before returning, on success and on failure alike.
        DoneHelpWindow();
        return ok ? 0 : 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder and any missing parents; an existing folder is fine.
    QDir().mkpath(out);
    {
        // The main window lives only in this block, so it is gone before the stand-alone dialogs
        // are shown.
        MainWindow window;
        window.resize(1920, 1000); // the whole command bar and room for 64 channels
        window.show();
        // These four dyes stay checked for the main window, plot and dye table pictures.
        // OneDyeSpectra later replaces them, which is why it runs after those pictures.
        CheckDyes(window, {"FITC", "PE", "APC", "BV421"});
        ok &= Save(window, out + "/main-window.png");
        ok &= SavePlots(window, out + "/spectra-emission.png");
        ok &=
            Save(lumora::support::Child<lumora::app::DyeTableView>(window), out + "/dye-table.png");
        // Without a loaded library, the test data, training and dye editor pictures are skipped.
        if (const lumora::spectra::TLumoraList* library = window.State().Library()) {
            ok &= TestDataWindow(out, *library);
            ok &= TrainingDialog(out, *library);
            ok &= DyeEditor(out, *library);
        }
        ok &= OneDyeSpectra(window, out);
        ok &= SelectColorsOnInstrument(window, out);
    }
    ok &= PanelEditor(out);
    ok &= ExportDialog(out);
    {
        TISACProbes isac;
        isac.show();
        ok &= Save(isac, out + "/isac-dictionary.png");
    }
    {
        // The update dialog is shown with made-up findings written into the shared update state,
        // and the state is reset to its defaults once the picture is taken.
        UpdateFindings& found = Updates().Found;
        found.SetupFile = QStringLiteral("Lumora_Setup.2.27.exe");
        found.DownloadURL =
            QStringLiteral("https://download.lumora.example/Lumora//") + found.SetupFile;
        found.NotesURL = QStringLiteral("https://download.lumora.example/Lumora//Lumora_Notes.txt");
        found.ReleaseNotes = QStringLiteral("Lumora 2.27\n\n- Faster signal plots\n"
                                            "- New dyes in the sample library\n");
        TUpdateForm dialog;
        dialog.VersionLabel()->setText(
            QStringLiteral("New version ") + found.SetupFile +
            QStringLiteral(" is available\nWould you like to install it?"));
        dialog.show();
        ok &= Save(dialog, out + "/update-dialog.png");
        Updates() = UpdateState{};
    }
    // Because &= always evaluates its right side, every picture is attempted even after one fails;
    // any failure gives exit code 1.
    return ok ? 0 : 1;
}
