/*
 * Drives the whole main window through the fixture: a first start without a data folder, the
 * default library table and its sort, row clicks and deletions, the top bar wrapping on narrow
 * windows, commands shown as buttons, the start-up and pressed update checks, the panel and probe
 * windows, training without a spectrum database, and the device-function grid. Settings files are
 * written before Start, which opens a 1400-by-800 window and makes it active. Every dialog and
 * message goes through the fixture's recording services, so tests queue answers and compare the
 * recorded calls.
 */
#include "app/commands/commands.h"
#include "app/dye_table/dye_table_view.h"
#include "app/isac/isac_probes_window.h"
#include "app/library/library_commands.h"
#include "app/main_window_fixture.h"
#include "app/panels/instrument_panel.h"
#include "app/panels/wavelength_box.h"
#include "app/services/update_check.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/staining_panel/panel_editor.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "app/training/device_train_form.h"
#include "app/update/update_command.h"
#include "common/error.h"
#include "common/gui/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/dyes/dye_library.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/offline_update_transport.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::MainWindow;
using lumora::common::TPointF;

namespace {

using app_test::DyeDef;
using app_test::kDyes;
using app_test::MakeLibrary;

// The table reader's Names, Header and Cell read through Model, which is pointed here at the
// window's dye table model.
class MainWindowTest : public app_test::MainWindowFixture, public app_test::DyeTableReader {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    // The window's own settings file.
    void WriteSettings(const QByteArray& text) {
        WriteFile(home.path() + "/.config/Lumora/Lumora.ini", text);
    }
    // The shared settings file, named after the program file (the test program here).
    void WriteSharedSettings(const QByteArray& text) {
        // The file name is derived from the running program's path, so the test program finds the
        // settings written here.
        WriteFile(common::ComputeProgramFolders(QCoreApplication::applicationFilePath()).IniName,
                  text);
    }
    void WriteFile(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(support::WriteFile(name, text));
    }
    void Start() {
        OpenWindow({1400, 800});
        // The window is made active before any simulated click reaches it.
        QApplication::setActiveWindow(window.get());
    }
    QTableView& Grid() {
        return support::Child<QTableView>(support::Child<lumora::app::DyeTableView>(*window),
                                          "Grid");
    }
    app::DyeTableModel& Model() override {
        return support::Child<lumora::app::DyeTableView>(*window).Model();
    }
    // Clicks the centre of a cell, in the grid viewport's coordinates; column 2 is the dye name
    // column by default.
    void Click(int row, Qt::KeyboardModifiers mods = {}, int col = 2,
               Qt::MouseButton button = Qt::LeftButton) {
        const QRect r = Grid().visualRect(Model().index(row, col));
        QTest::mouseClick(Grid().viewport(), button, mods, r.center());
    }
    // The selected-count label changes only when the checked dyes are plotted.
    QString SelectedCount() {
        return support::Child<QLabel>(support::Child<lumora::app::DyeTableView>(*window),
                                      "SelectedCount")
            .text();
    }
};

TEST_F(MainWindowTest, FirstStartWithoutADataFolder) {
    Start();
    EXPECT_TRUE(QDir(DataDir()).exists());
    EXPECT_TRUE(QDir(DataDir() + "QZSubSets").exists());
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26");
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(window->State().Library(), nullptr);
    common::IniFile ini(common::Folders().OldIni);
    // A first start writes the default wavelength list into the old settings file, and the cursor
    // starts at its first item.
    EXPECT_EQ(ini.ReadString(u"QZLasers", u"WLs", ""), "349,405,445,488,532,561,594,640,785");
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 349);
    EXPECT_EQ(support::Child<lumora::app::InstrumentPanel>(*window).Devs()->itemText(0), "None");
    QTabWidget* tabs = support::Child<lumora::app::InstrumentPanel>(*window).Tabs();
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "My Devs");
    EXPECT_EQ(SelectedCount(), "Selected");
    // A first start asks and says nothing.
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(MainWindowTest, DefaultLibraryIsShownFromZToA) {
    InstallLibrary();
    // Two stored wavelengths give the box two items, and the excitation column uses the first,
    // 488.
    WriteSettings("[QZLasers]\nWLs=488,405\n");
    Start();
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 10");
    EXPECT_EQ(window->OriginalCaption(), "Lumora V2.26");
    ASSERT_EQ(Model().rowCount(), 10);
    ASSERT_EQ(Model().columnCount(), 8);
    // Sorted from Z to A on the dye column, which the up arrow in its header marks.
    EXPECT_EQ(Names(), QStringList({"Texas Red", "PerCP", "PE", "FITC", "DAPI", "Cy5", "BV421",
                                    "Broken", "APC", "Alexa Fluor 488"}));
    EXPECT_EQ(Header(1), "Hue");
    EXPECT_EQ(Header(2), QString::fromUtf8("\u2191 Dye"));
    EXPECT_EQ(Header(3), "Ex Range");
    EXPECT_EQ(Header(5), "Ex % at 488"); // the stored list's first item
    EXPECT_EQ(Header(7), "Em Peak");
    const int af = RowOf("Alexa Fluor 488");
    EXPECT_EQ(Cell(0, af), "False");
    EXPECT_EQ(Cell(2, af), "Alexa Fluor 488,AF488");
    EXPECT_EQ(Cell(3, af), "435 - 535");
    EXPECT_EQ(Cell(4, af), "495");
    // The formula gives about 0.897, shown as a whole percent, 90.
    EXPECT_EQ(Cell(5, af), "90"); // exp(-0.5 (7/15)^2)
    EXPECT_EQ(Cell(6, af), "489 - 599");
    EXPECT_EQ(Cell(7, af), "519");
    EXPECT_EQ(support::Child<lumora::app::WavelengthBox>(*window).count(), 2);
    EXPECT_EQ(support::Child<QLabel>(*window, "RamanLbl").text(), "Raman 585");
    EXPECT_EQ(support::Child<QComboBox>(*window, "Subsets").itemText(0), "Default DB");
    EXPECT_EQ(SelectedCount(), "Selected"); // the plot waits while the window is being made
}

TEST_F(MainWindowTest, UnreadableLibraryStartsEmptyAndSaysSo) {
    QDir().mkpath(DataDir());
    QFile f(DataDir() + "LumoraDB.stream");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    WriteSettings("[QZLasers]\nWLs=488\n");
    // The window is dropped so Start builds a new one over the damaged file.
    window.reset();
    Start();
    QCoreApplication::processEvents(); // the message waits for the window to be shown
    ASSERT_EQ(ui->Calls().size(), 1u);
    // The message begins with the quoted path of the damaged file.
    EXPECT_TRUE(ui->Calls()[0].args[0].startsWith("\"" + DataDir() + "LumoraDB.stream\""));
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26");
    EXPECT_EQ(Model().rowCount(), 0);
    // The subsets box and the stored list are read as with a sound library.
    EXPECT_EQ(support::Child<QComboBox>(*window, "Subsets").count(), 1);
    EXPECT_EQ(support::Child<lumora::app::WavelengthBox>(*window).Items(), QStringList{"488"});
    // Nothing holds the damaged file's name, so no Save can replace that file.
    EXPECT_EQ(window->State().Library(), nullptr);
    // Called directly, outside any command, the load throws instead of showing a message.
    EXPECT_THROW(support::Child<lumora::app::LibraryCommands>(*window).LoadDyeDatabase(
                     DataDir() + "LumoraDB.stream"),
                 lumora::Error);
}

TEST_F(MainWindowTest, WavelengthBoxThatIsNoNumberGives440) {
    WriteSettings("[QZLasers]\nWLs=laser\n");
    Start();
    // A stored item that is not a number leaves the cursor at 440.
    EXPECT_FLOAT_EQ(window->State().CursorWL(), 440);
}

TEST_F(MainWindowTest, StoredFlagTurnsTheExcitationSort) {
    InstallLibrary();
    // The shared flag reverses the excitation sort, so the click shows a down arrow.
    WriteSharedSettings("[Lumora]\nSortOrder3=0\n");
    WriteSettings("[QZLasers]\nWLs=488\n");
    Start();
    support::Child<lumora::app::DyeTableView>(*window).HeaderClick(5);
    EXPECT_EQ(Header(5), QString::fromUtf8("\u2193 Ex % at 488"));
    EXPECT_EQ(Cell(5, 0), "0");
    // With the turned sort, the dye excited least at 488 comes first (0 percent) and PerCP last.
    EXPECT_EQ(Names().back(), "PerCP"); // most excited at 488 at the bottom
    // Moving the cursor re-sorts and renames the column.
    window->State().SetCursorWL(405);
    // The refresh is called by hand after moving the cursor, as the window would after a cursor
    // change.
    support::Child<lumora::app::DyeTableView>(*window).RefreshExColumn(window->State().CursorWL());
    EXPECT_EQ(Header(5), QString::fromUtf8("\u2193 Ex % at 405"));
    EXPECT_EQ(Names().back(), "BV421");
    EXPECT_EQ(Cell(5, Model().rowCount() - 1), "100");
}

TEST_F(MainWindowTest, TableGesturesReachThePlotAndTheCaption) {
    // Sorted from Z to A, PE is row 0 and APC row 1.
    InstallLibrary({{{"PE"}, 565, 578}, {{"APC"}, 650, 660}});
    Start();
    // A left click toggles the row's check box, and the count label follows the plot.
    Click(1);
    EXPECT_EQ(SelectedCount(), "Selected 1");
    Click(1, {}, 6); // any column toggles
    EXPECT_EQ(SelectedCount(), "Selected 0");
    Click(0, {}, 2, Qt::RightButton);
    // A right click records its row for the row menu; the menu is closed so it cannot block the
    // test.
    EXPECT_EQ(support::Child<lumora::app::DyeTableView>(*window).RightClickRow(), 0);
    support::Child<QMenu>(support::Child<lumora::app::DyeTableView>(*window), "RowMenu").close();
    // The queued Yes answers the delete confirmation; the row picked by the right click, PE, is
    // removed.
    ui->QueueAnswer(common::DialogAnswer::Yes);
    support::Child<lumora::app::DyeTableView>(*window).DeleteDyeClick();
    EXPECT_EQ(Names(), QStringList{"APC"});
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 1");
    Click(0, {}, 2, Qt::RightButton);
    support::Child<QMenu>(support::Child<lumora::app::DyeTableView>(*window), "RowMenu").close();
    ui->QueueAnswer(common::DialogAnswer::Yes);
    support::Child<lumora::app::DyeTableView>(*window).DeleteDyeClick();
    // Deleting the last dye empties the model, and the caption counts 0.
    EXPECT_EQ(Model().rowCount(), 0); // no stale rows
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 0");
}

// The top bar's controls are wider than a laptop screen: the bar wraps onto a second row in
// the same order instead of hiding controls or forcing the window wider than the screen.
TEST_F(MainWindowTest, NarrowWindowWrapsTheTopBarInOrder) {
    Start();
    auto* bar = window->findChild<QWidget*>("TopBar");
    ASSERT_NE(bar, nullptr);
    // The window must fit a screen 1024 pixels wide.
    EXPECT_LE(window->minimumSizeHint().width(), 1024);
    const char* order[] = {"OpenDbBtn", "SaveBtn",     "EditBtn",  "PanelBtn",    "wls",
                           "AddWL",     "DelWL",       "Subsets",  "AddSetbtn",   "DelSetBtn",
                           "NewDb",     "UpdateDBbtn", "TestBtn",  "CurrentFile", "IsacBtn",
                           "UpdateBtn", "Tryme",       "RamanLbl", "ReadSVG",     "HelpBtn"};
    std::vector<QWidget*> controls;
    for (const char* name : order) {
        controls.push_back(bar->findChild<QWidget*>(name));
        ASSERT_NE(controls.back(), nullptr) << name;
    }
    for (const int width : {2400, 1600, 1200, 900}) {
        SCOPED_TRACE(width);
        window->resize(width, 900);
        QCoreApplication::processEvents();
        // A failed resize would make the layout checks below meaningless.
        ASSERT_EQ(window->width(), width);
        // Every control wholly inside the window and the bar, in reading order.
        const QRect inside(QPoint(0, 0), window->size());
        for (size_t i = 0; i < controls.size(); ++i) {
            const QRect r(controls[i]->mapTo(window.get(), QPoint(0, 0)), controls[i]->size());
            EXPECT_TRUE(inside.contains(r)) << order[i];
            EXPECT_TRUE(bar->rect().contains(QRect(controls[i]->pos(), controls[i]->size())))
                << order[i];
            if (i > 0) {
                const QWidget* a = controls[i - 1];
                const QWidget* b = controls[i];
                // In reading order each control is either on a lower row (its top below the middle
                // of the one before) or level with it, within half a height, and to its right.
                EXPECT_TRUE(b->y() > a->y() + a->height() / 2 ||
                            (std::abs(b->y() + b->height() / 2 - a->y() - a->height() / 2) <=
                                 a->height() / 2 &&
                             b->x() > a->x()))
                    << order[i - 1] << " before " << order[i];
            }
        }
        // A new row starts wherever a control sits left of the one before it.
        const int rows = [&] {
            int n = 1;
            for (size_t i = 1; i < controls.size(); ++i)
                n += controls[i]->x() < controls[i - 1]->x() ? 1 : 0;
            return n;
        }();
        // About 1,800 pixels of controls: one row on a wide screen, two on 1,600 pixels.
        if (width == 2400)
            EXPECT_EQ(rows, 1);
        else if (width >= 1200)
            EXPECT_EQ(rows, 2);
        else
            EXPECT_GE(rows, 2);
        // The splitter begins below the bar.
        EXPECT_GE(
            window->findChild<QWidget*>("TableAndPlots")->mapTo(window.get(), QPoint(0, 0)).y(),
            bar->mapTo(window.get(), QPoint(0, bar->height())).y());
    }
}

TEST_F(MainWindowTest, CommandsAreOneActionEachShownAsButtons) {
    Start();
    // Each command's action is shown as a push button named after it, carrying the action's text
    // and tip.
    auto* open = window->findChild<QPushButton*>("OpenDbBtn");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open DB");
    EXPECT_EQ(open->toolTip(), "Open a spectrum database file");
    int opened = 0;
    support::Child<lumora::app::CommandSet>(*window).Bind(app::Command::OpenDb, [&] { ++opened; });
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Disabling the command disables its button too.
    support::Child<lumora::app::CommandSet>(*window).SetEnabled(app::Command::OpenDb, false);
    EXPECT_FALSE(open->isEnabled());
    // A second binding replaces the first.
    support::Child<lumora::app::CommandSet>(*window).Bind(app::Command::OpenDb,
                                                          [&] { opened += 10; });
    // Enabling the action itself enables the button again.
    support::Child<lumora::app::CommandSet>(*window).Action(app::Command::OpenDb)->setEnabled(true);
    QTest::mouseClick(open, Qt::LeftButton);
    // 11 is 1 plus 10: only the second binding ran on the second click.
    EXPECT_EQ(opened, 11);
    EXPECT_EQ(window->findChild<QPushButton*>("DelSetBtn")->toolTip(), "");
    EXPECT_EQ(window->findChild<QPushButton*>("TrainBtn")->text(), "Training");
}

} // namespace

namespace {

TEST_F(MainWindowTest, StartUpChecksForAnUpdateInTheBackgroundAndFailsSilently) {
    // Nothing listens there: the check fails at once.
    WriteSharedSettings("[Update]\nURL=https://127.0.0.1:1\n");
    Start();
    // The check has started by the time the window is open, with the version, address and product
    // it was given.
    EXPECT_TRUE(app::UpdateCheckRunning());
    EXPECT_EQ(app::Updates().CurrentVersion, "2.26");
    EXPECT_EQ(app::Updates().BaseURL, "https://127.0.0.1:1");
    EXPECT_EQ(app::Updates().Product, "Lumora");
    // Waits up to 400 times 25 ms, ten seconds, for the check to end.
    for (int i = 0; i < 400 && app::UpdateCheckRunning(); ++i)
        QTest::qWait(25);
    EXPECT_FALSE(app::UpdateCheckRunning());
    // A failed check leaves "Error" as its download address.
    EXPECT_EQ(app::Updates().Found.DownloadURL, "Error");
    EXPECT_TRUE(ui->Calls().empty());
}

// Every main window checks for an update at start; in a test program that check goes to the
// offline transport, never to the update server.
TEST_F(MainWindowTest, StartUpCheckOfATestProgramStaysOffTheNetwork) {
    const auto offline = support::InstalledOfflineTransport();
    ASSERT_NE(offline, nullptr) << "the test entry point installs the offline transport";
    // Only requests made after this point belong to this start.
    const qsizetype before = offline->Requests().size();
    Start(); // no address in the settings: the program's own update server
    EXPECT_EQ(app::Updates().BaseURL, "https://download.lumora.example");
    for (int i = 0; i < 400 && app::UpdateCheckRunning(); ++i)
        QTest::qWait(25);
    ASSERT_FALSE(app::UpdateCheckRunning());
    // Exactly one request, built from the default address and the product name.
    EXPECT_EQ(offline->Requests().mid(before),
              QStringList({"https://download.lumora.example/Lumora//"}));
    // The refused request is an ordinary failed check: silent.
    EXPECT_EQ(app::Updates().Found.DownloadURL, "Error");
    EXPECT_TRUE(ui->Calls().empty());
}

// A press of "<>" deserves an answer: the same failure that the start-up check keeps to the log
// is said, with its reason; a press while the start-up check still runs is answered by it.
TEST_F(MainWindowTest, ThePressedUpdateButtonSaysWhenTheServerCannotBeReached) {
    // The same ten-second wait, with a failure if the check is still running.
    auto waitForCheck = [] {
        for (int i = 0; i < 400 && app::UpdateCheckRunning(); ++i)
            QTest::qWait(25);
        ASSERT_FALSE(app::UpdateCheckRunning());
    };
    Start();
    auto* button = window->findChild<QPushButton*>("UpdateBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "<>");
    waitForCheck();
    // The start-up failure is silent; only the press below may speak.
    ASSERT_TRUE(ui->Calls().empty());
    QTest::mouseClick(button, Qt::LeftButton);
    waitForCheck();
    const common::RecordingUiServices::Call expected{
        "ShowMessage",
        {"Cannot check for update: No network in the tests: "
         "https://download.lumora.example/Lumora//",
         "Warning"}};
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0], expected);

    // Pressed while the start-up check of a new window runs: that check answers.
    window.reset();
    modules.reset();
    ui->ClearCalls();
    Start();
    ASSERT_TRUE(app::UpdateCheckRunning());
    QTest::mouseClick(window->findChild<QPushButton*>("UpdateBtn"), Qt::LeftButton);
    waitForCheck();
    // One message, not two: the press joins the running check instead of starting its own.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0], expected);
}

TEST_F(MainWindowTest, PanelAndIsacButtonsOpenTheirWindowsOnce) {
    InstallLibrary();
    Start();
    for (const char* button : {"PanelBtn", "IsacBtn"}) {
        auto* b = window->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        // The second click must not open another window of either kind.
        QTest::mouseClick(b, Qt::LeftButton);
    }
    const auto panels = window->findChildren<app::TPanelEdit*>();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels.front()->isVisible());
    EXPECT_TRUE(panels.front()->isWindow());
    const auto dictionaries = window->findChildren<app::TISACProbes*>();
    ASSERT_EQ(dictionaries.size(), 1);
    EXPECT_TRUE(dictionaries.front()->isVisible());
    // On the screen, wider than it or not, and clear of the main window's top bar.
    const QWidget* bar = window->findChild<QWidget*>("TopBar");
    const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect frame = dictionaries.front()->frameGeometry();
    EXPECT_TRUE(window->screen()->availableGeometry().contains(frame));
    EXPECT_FALSE(frame.intersects(barRect));
}

TEST_F(MainWindowTest, TrainingWithoutAMeasuredSpectraDatabaseSaysSoAndTrainsNothing) {
    InstallLibrary();
    Start();
    ui->ClearCalls();
    // Counted before, so the click can be shown to add no device function.
    const int before = window->State().DeviceFunctions()->Count();
    QTest::mouseClick(window->findChild<QPushButton*>("TrainBtn"), Qt::LeftButton);
    EXPECT_EQ(window->State().DeviceFunctions()->Count(), before);
    // One error naming the database file looked for; no dialog, no file, no database made.
    const QString database = DataDir() + "SpectrumDB.DB";
    // The only recorded call is this error, so no file dialog was opened.
    const std::vector<common::RecordingUiServices::Call> told = {
        {"ShowMessage", {"There is no spectrum collection to train on: " + database, "Error"}}};
    EXPECT_EQ(ui->Calls(), told);
    EXPECT_FALSE(QFileInfo::exists(database));
    EXPECT_TRUE(QDir(DataDir() + "DeviceFunctions").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window->findChildren<app::TDeviceTrainForm*>().isEmpty());
}

TEST_F(MainWindowTest, MyDevsListsTheStoredDeviceFunctions) {
    QDir().mkpath(DataDir() + "DeviceFunctions");
    for (const auto& [device, sn] :
         {std::pair{"Cytometer B", "SN2"}, std::pair{"Analyzer A", ""}}) {
        spectra::TDeviceFunction f;
        f.Device = device;
        f.SN = sn;
        // Files are written in reverse name order; the grid below sorts them by device name.
        f.SaveToFile(DataDir() + "DeviceFunctions/" + device + ".devfn");
    }
    Start();
    QTableWidget* grid = &support::Child<QTableWidget>(
        support::Child<lumora::app::InstrumentPanel>(*window), "MyDevGrid");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "Analyzer A");
    EXPECT_EQ(grid->item(1, 0)->text(), "Cytometer B");
    EXPECT_EQ(grid->item(1, 1)->text(), "SN2");
    // The first row is selected from the start.
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(SelectedCount(), "Selected"); // the selection's plot waits during creation
    // Both stored functions are loaded into the state, not only listed.
    EXPECT_EQ(window->State().DeviceFunctions()->Count(), 2);
}

TEST_F(MainWindowTest, MyDevsShowsBothColumnsWithoutScrollingAndPlotsNothingWithoutALibrary) {
    QDir().mkpath(DataDir() + "DeviceFunctions");
    for (const auto& [device, sn] :
         {std::pair{"Spectral Cytometer With A Long Name", "U-2024-00017"},
          std::pair{"Analyzer A", "SN2"}}) {
        spectra::TDeviceFunction f;
        f.Device = device;
        f.SN = sn;
        f.SaveToFile(DataDir() + "DeviceFunctions/" + QString(device) + ".devfn");
    }
    Start(); // no default library file
    QTableWidget* grid = &support::Child<QTableWidget>(
        support::Child<lumora::app::InstrumentPanel>(*window), "MyDevGrid");
    // Switching to the tab and processing events lets the layout give the grid its real width.
    support::Child<lumora::app::InstrumentPanel>(*window).Tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->rowCount(), 2);
    // A scroll maximum of 0 means both columns fit without horizontal scrolling.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width());
    // The serial number column is at least as wide as its longest text.
    EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance("U-2024-00017"));
    // Choosing a function plots the checked dyes; without a library there is nothing to count.
    grid->selectRow(1);
    EXPECT_EQ(grid->currentRow(), 1);
    // Without a library there are no checked dyes, so the count stays plain.
    EXPECT_EQ(SelectedCount(), "Selected");
}

} // namespace
