/*
 * Tests the main window against a throwaway home folder. Each test writes a library, settings or
 * device function files, then Start makes the module-wide objects and a shown window, and the
 * checks read the grid, headers, title and the calls recorded by the dialog double. SetUp swaps in
 * a recording UI service that tests preload with answers, and TearDown destroys the window, then
 * the module objects, then puts the earlier service back. MakeLibrary builds Gaussian bands from
 * each DyeDef's peaks, so expected cell values can be worked out by hand. CheckedRows also asserts
 * that grid rows and library entries stay in the same order.
 */
#include "app/main_window.h"
#include "app/module_startup.h"
#include "app/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/dyes/dye_library.h"
#include "support/synthetic_dye.h"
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
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::MainWindow;
using lumora::common::RecordingUiServices;
using lumora::common::TPointF;

namespace {

// Keeps the shared synthetic-band helper under a short local name used by MakeLibrary.
std::vector<TPointF> Band(float from, float to, float peak, float width) {
    return lumora::support::GaussianBand(from, to, peak, width);
}

// One sample dye: the first name becomes the dye's name and the rest become synonyms. emptyEx
// leaves the excitation curve empty.
struct DyeDef {
    QStringList names;
    float exPeak, emPeak;
    bool emptyEx = false;
};

// Builds an in-memory library in the order of defs. CompactSynonyms runs after all synonyms are
// added.
std::unique_ptr<spectra::TLumoraList> MakeLibrary(const std::vector<DyeDef>& defs) {
    auto list = std::make_unique<spectra::TLumoraList>();
    for (const DyeDef& d : defs) {
        // The bands are asymmetric around the peak. For Alexa Fluor 488 (495/519), excitation
        // spans 435 to 535 and emission spans 489 to 599, which are the range cells checked in the
        // default-library test.
        const auto ex =
            d.emptyEx ? std::vector<TPointF>{} : Band(d.exPeak - 60, d.exPeak + 40, d.exPeak, 15);
        const auto em = Band(d.emPeak - 30, d.emPeak + 80, d.emPeak, 20);
        auto dye = std::make_unique<spectra::TQZSpectrum>(ex, em, d.names.front());
        for (int i = 1; i < d.names.size(); ++i)
            dye->AddSynonym(d.names[i]);
        dye->CompactSynonyms();
        list->Add(std::move(dye));
    }
    return list;
}

// Ten dyes, so a full library shows "Dyes Count = 10". "Broken" is the only entry with no
// excitation data, and the sort and painting tests rely on that.
const std::vector<DyeDef> kDyes = {
    {{"Alexa Fluor 488", "AF488"}, 495, 519},
    {{"FITC", "Fluorescein"}, 494, 520},
    {{"PE"}, 565, 578},
    {{"APC"}, 650, 660},
    {{"BV421"}, 405, 421},
    {{"Cy5"}, 649, 666},
    {{"DAPI"}, 358, 461},
    {{"PerCP"}, 482, 678},
    {{"Texas Red"}, 596, 615},
    {{"Broken"}, 500, 540, true},
};

// Owns the temporary home, the swapped-in dialog double and the window, and gives cell helpers
// that address the grid by column first.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here stops the test before the window can write into the real home.
        ASSERT_TRUE(home.isValid());
        auto recorder = std::make_unique<RecordingUiServices>();
        ui = recorder.get();
        // SetUiServices returns the service it replaces. It is kept so TearDown can restore it
        // after the window that may still use the recorder is gone.
        previous = common::SetUiServices(std::move(recorder));
    }
    void TearDown() override {
        // The window is destroyed first, then the module-wide objects it was built on, then the UI
        // service.
        window.reset();
        modules.reset();
        common::SetUiServices(std::move(previous));
    }
    QString DataDir() const { return home.DataDir(); }
    // Writes the sample library as the default library file.
    void InstallLibrary(const std::vector<DyeDef>& defs = kDyes) {
        QDir().mkpath(DataDir());
        MakeLibrary(defs)->SaveToFile(DataDir() + "LumoraDB.stream");
    }
    // The window's own settings file.
    void WriteSettings(const QByteArray& text) {
        WriteFile(home.path() + "/.config/Lumora/Lumora.ini", text);
    }
    // The shared settings file, named after the program file (the test program here).
    void WriteSharedSettings(const QByteArray& text) {
        // The shared settings path comes from the running program's file, so in tests it sits
        // beside the test executable rather than under the temporary home.
        WriteFile(common::ComputeProgramFolders(QCoreApplication::applicationFilePath()).IniName,
                  text);
    }
    void WriteFile(const QString& name, const QByteArray& text) {
        // Creates the parent folder first, because QFile does not create missing directories.
        QDir().mkpath(QFileInfo(name).path());
        QFile f(name);
        // A failed open ends only this helper, but gtest still marks the test as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void Start() {
        modules = std::make_unique<app::ModuleLifetime>();
        window = std::make_unique<MainWindow>();
        window->resize(1400, 800);
        window->show();
        // Makes the window active so keyboard input and focus checks reach its widgets.
        QApplication::setActiveWindow(window.get());
    }
    QTableWidget& Grid() { return *window->Grid(); }
    // Takes the column before the row, which is the reverse of QTableWidget::item. It returns an
    // empty string for a missing item.
    QString Cell(int col, int row) {
        const QTableWidgetItem* item = Grid().item(row, col);
        return item ? item->text() : QString();
    }
    QString Header(int col) {
        const QTableWidgetItem* item = Grid().horizontalHeaderItem(col);
        return item ? item->text() : QString();
    }
    // Compares only the text before the first comma of the dye cell, which is the main name
    // without synonyms. Returns -1 when no row matches.
    int RowOf(const QString& name) {
        for (int r = 0; r < Grid().rowCount(); ++r)
            if (Cell(2, r).split(',').front() == name)
                return r;
        return -1;
    }
    QStringList Names() {
        QStringList names;
        for (int r = 0; r < Grid().rowCount(); ++r)
            names << Cell(2, r).split(',').front();
        return names;
    }
    std::vector<int> CheckedRows() {
        std::vector<int> rows;
        for (int r = 0; r < Grid().rowCount(); ++r) {
            // Grid row r must match library entry r, so the check column and the entry's Checked
            // flag are compared on every row.
            EXPECT_EQ(Cell(0, r) == "True", (*window->Library())[r].Checked) << r;
            if (Cell(0, r) == "True")
                rows.push_back(r);
        }
        return rows;
    }
    void Click(int row, Qt::KeyboardModifiers mods = {}, int col = 2,
               Qt::MouseButton button = Qt::LeftButton) {
        // visualRect is in viewport coordinates, so the click is sent to the viewport at the
        // centre of the cell.
        const QRect r = Grid().visualRect(Grid().model()->index(row, col));
        QTest::mouseClick(Grid().viewport(), button, mods, r.center());
    }
    void SetChecked(std::initializer_list<int> rows) {
        // Clears all checks first so exactly the listed rows end up checked.
        window->UncheckAll();
        for (int r : rows)
            window->CheckRow(r);
    }

    support::TempHome home;
    RecordingUiServices* ui = nullptr;
    std::unique_ptr<common::UiServices> previous;
    std::unique_ptr<app::ModuleLifetime> modules;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, FirstStartWithoutADataFolder) {
    Start();
    // A first start creates the data folder and its subset folder even though there is no library.
    EXPECT_TRUE(QDir(DataDir()).exists());
    EXPECT_TRUE(QDir(DataDir() + "QZSubSets").exists());
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26");
    EXPECT_EQ(Grid().rowCount(), 0);
    EXPECT_EQ(window->Library(), nullptr);
    common::IniFile ini(common::Folders().OldIni);
    // With no stored laser list, the default list is written to the old settings file, and the
    // cursor takes its first value.
    EXPECT_EQ(ini.ReadString(u"QZLasers", u"WLs", ""), "349,405,445,488,532,561,594,640,785");
    EXPECT_FLOAT_EQ(window->CursorWL(), 349);
    EXPECT_EQ(window->Devs()->itemText(0), "None");
    EXPECT_EQ(window->TabControl()->tabText(window->TabControl()->currentIndex()), "My Devs");
    EXPECT_EQ(window->SelectedCountLabel()->text(), "Selected");
    // A first start shows no dialog at all.
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(MainWindowTest, DefaultLibraryIsShownFromZToA) {
    InstallLibrary();
    WriteSettings("[QZLasers]\nWLs=488,405\n");
    Start();
    // Once a library is loaded, the title gains the library's name and its dye count.
    // OriginalCaption keeps the bare title.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 10");
    EXPECT_EQ(window->OriginalCaption(), "Lumora V2.26");
    ASSERT_EQ(Grid().rowCount(), 10);
    ASSERT_EQ(Grid().columnCount(), 8);
    // The default order sorts the main names descending, which the arrow on the Dye header marks.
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
    EXPECT_EQ(Cell(5, af), "90"); // exp(-0.5 (7/15)^2)
    EXPECT_EQ(Cell(6, af), "489 - 599");
    EXPECT_EQ(Cell(7, af), "519");
    EXPECT_EQ(window->Wls()->count(), 2);
    EXPECT_EQ(window->RamanLabel()->text(), "Raman 585");
    EXPECT_EQ(window->Subsets()->itemText(0), "Default DB");
    EXPECT_EQ(window->PlotCount(), 0); // the plot waits while the window is being made
}

// The library file exists but holds text that cannot be read as a library.
TEST_F(MainWindowTest, UnreadableLibraryStartsEmptyAndSilent) {
    QDir().mkpath(DataDir());
    QFile f(DataDir() + "LumoraDB.stream");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    WriteSettings("[QZLasers]\nWLs=488\n");
    window.reset();
    Start();
    // Nothing is asked or reported. The window just starts as if there were no library.
    EXPECT_TRUE(ui->Calls().empty());
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26");
    EXPECT_EQ(Grid().rowCount(), 0);
    EXPECT_EQ(window->Subsets()->count(), 0);
    EXPECT_EQ(window->Wls()->count(), 9); // the stored list is not read either
}

// The stored laser list holds no number, so the cursor wavelength falls back to 440.
TEST_F(MainWindowTest, WavelengthBoxThatIsNoNumberGives440) {
    WriteSettings("[QZLasers]\nWLs=laser\n");
    Start();
    EXPECT_FLOAT_EQ(window->CursorWL(), 440);
}

TEST_F(MainWindowTest, HeaderClicksSortAndStoreTheDirection) {
    InstallLibrary();
    Start();
    const QRect header = Grid().horizontalHeader()->rect();
    auto clickHeader = [&](int col) {
        // Clicks the horizontal middle of the column's section, found from its viewport position
        // plus half its width.
        const int x =
            Grid().horizontalHeader()->sectionViewportPosition(col) + Grid().columnWidth(col) / 2;
        QTest::mouseClick(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(x, header.height() / 2));
    };
    clickHeader(4);
    EXPECT_EQ(window->SortColumn(), 4);
    EXPECT_EQ(Header(4), QString::fromUtf8("\u2191 Ex Peak"));
    EXPECT_EQ(Header(2), "Dye");
    // With the up arrow on Ex Peak, APC (peak 650) is first, so this direction puts the largest
    // value on top.
    EXPECT_EQ(Names().front(), "APC"); // longest excitation peak on top
    clickHeader(4);
    EXPECT_EQ(Header(4), QString::fromUtf8("\u2193 Ex Peak"));
    // The reversed order puts Broken first because it has no excitation peak, followed by the
    // lowest peak, DAPI at 358.
    EXPECT_EQ(Names().front(), "Broken"); // no excitation peak at all
    EXPECT_EQ(Names()[1], "DAPI");
    // The stored flags follow the column: clicking column 4 twice stores SortOrder2 as false, and
    // the Dye column's SortOrder0 stays true.
    EXPECT_FALSE(common::Folders().DefaultIni->ReadBool(u"Lumora", u"SortOrder2", true));
    EXPECT_TRUE(common::Folders().DefaultIni->ReadBool(u"Lumora", u"SortOrder0", false));
    // Every column sorts.
    for (int col : {3, 5, 6, 7, 2}) {
        clickHeader(col);
        EXPECT_EQ(window->SortColumn(), col);
        EXPECT_TRUE(Header(col).startsWith(QString::fromUtf8("\u2191 ")));
    }
    // Clicking Dye last brings back the starting order, with Texas Red on top.
    EXPECT_EQ(Names().front(), "Texas Red");
}

TEST_F(MainWindowTest, StoredFlagTurnsTheExcitationSort) {
    InstallLibrary();
    // SortOrder3 belongs to column 5, so its first click already sorts in the down direction.
    WriteSharedSettings("[Lumora]\nSortOrder3=0\n");
    WriteSettings("[QZLasers]\nWLs=488\n");
    Start();
    window->GridHeaderClick(5);
    EXPECT_EQ(Header(5), QString::fromUtf8("\u2193 Ex % at 488"));
    // In this direction the least-excited dyes come first, so the top cell reads 0.
    EXPECT_EQ(Cell(5, 0), "0");
    // PerCP's peak at 482 is the closest to 488, so it has the highest percentage and ends up
    // last.
    EXPECT_EQ(Names().back(), "PerCP"); // most excited at 488 at the bottom
    // Moving the cursor re-sorts and renames the column.
    window->SetCursorWL(405);
    // RefreshExColumn recomputes the percentages and the header for the new cursor. BV421 peaks
    // exactly at 405, so it reads 100.
    window->RefreshExColumn();
    EXPECT_EQ(Header(5), QString::fromUtf8("\u2193 Ex % at 405"));
    EXPECT_EQ(Names().back(), "BV421");
    EXPECT_EQ(Cell(5, Grid().rowCount() - 1), "100");
}

TEST_F(MainWindowTest, ClickGestures) {
    InstallLibrary();
    Start();
    Click(3);
    EXPECT_EQ(CheckedRows(), std::vector<int>{3});
    // A plain click on an already-checked row unchecks it, whichever column is clicked.
    Click(3, {}, 6); // any column toggles
    EXPECT_TRUE(CheckedRows().empty());
    EXPECT_EQ(window->SelectedCountLabel()->text(), "Selected 0");

    SetChecked({2, 9});
    Click(5, Qt::ShiftModifier);
    // A Shift-click fills every row from the nearest checked row to the clicked one: 2 and 9
    // around 5 give rows 2 through 9.
    EXPECT_EQ(CheckedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    SetChecked({6});
    Click(5, Qt::ShiftModifier);
    // With only row 6 checked, a Shift-click on row 5 adds just row 5.
    EXPECT_EQ(CheckedRows(), (std::vector<int>{5, 6}));

    SetChecked({1, 4});
    Click(4, Qt::ControlModifier);
    // A Ctrl-click leaves only the clicked row checked.
    EXPECT_EQ(CheckedRows(), std::vector<int>{4});

    QTest::mouseClick(window->Solo(), Qt::LeftButton);
    EXPECT_TRUE(window->Solo()->isChecked());
    for (int row : {7, 2, 2}) {
        // In Solo mode each click leaves just that row checked. Shift-clicking the same row again
        // does not uncheck it.
        Click(row, row == 2 ? Qt::ShiftModifier : Qt::KeyboardModifiers{});
        EXPECT_EQ(CheckedRows(), std::vector<int>{row});
    }
    // Turning Solo on keeps the first checked row only.
    window->Solo()->setChecked(false);
    SetChecked({3, 8});
    QTest::mouseClick(window->Solo(), Qt::LeftButton);
    EXPECT_EQ(CheckedRows(), std::vector<int>{3});

    // The X of the check column's header unchecks everything.
    window->Solo()->setChecked(false);
    SetChecked({0, 1});
    const int before = window->PlotCount();
    // Clicks the middle of the check column's header, near its top edge.
    QTest::mouseClick(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(Grid().columnWidth(0) / 2, 5));
    EXPECT_TRUE(CheckedRows().empty());
    // Clearing the checks redraws the plot.
    EXPECT_GT(window->PlotCount(), before);
}

TEST_F(MainWindowTest, TypingInTheTableSearchesInTheFindBox) {
    InstallLibrary();
    Start();
    Grid().setFocus();
    // A letter typed into the grid is moved into the find box, and focus follows it.
    QTest::keyClick(&Grid(), Qt::Key_A);
    EXPECT_EQ(window->FindBox()->text(), "a");
    EXPECT_TRUE(window->FindBox()->hasFocus());
    QTest::keyClick(window->FindBox(), Qt::Key_F);
    EXPECT_EQ(window->FindBox()->text(), "af");
    EXPECT_EQ(window->FindBox()->Suggestions(), QStringList{"Alexa Fluor 488,AF488"});
    EXPECT_TRUE(window->FindBox()->DroppedDown());
    QTest::keyClick(window->FindBox(), Qt::Key_Down);
    // Down then Return picks the only suggestion. It checks that dye's row, makes it current and
    // gives focus back to the grid.
    QTest::keyClick(window->FindBox(), Qt::Key_Return);
    const int row = RowOf("Alexa Fluor 488");
    EXPECT_EQ(CheckedRows(), std::vector<int>{row});
    EXPECT_EQ(Grid().currentRow(), row);
    EXPECT_TRUE(Grid().hasFocus());
    // Case and locale lower-casing: upper-case text finds the same.
    EXPECT_EQ(window->FindSuggestions("FLUO"),
              QStringList({"FITC,Fluorescein", "Alexa Fluor 488,AF488"}));
    EXPECT_TRUE(window->FindSuggestions("").isEmpty());
}

TEST_F(MainWindowTest, PaintedCells) {
    InstallLibrary();
    Start();
    const QImage image = Grid().grab().toImage();
    const QPoint origin = Grid().viewport()->mapTo(&Grid(), QPoint(0, 0));
    auto pixel = [&](int col, int row, int dx, int dy) {
        const QRect r = Grid().visualRect(Grid().model()->index(row, col));
        return image.pixelColor(origin + QPoint(r.left() + dx, r.top() + dy));
    };
    const int pe = RowOf("PE");
    // The dye colour is forced to full alpha before it is compared with the painted hue cell.
    const QColor dyeColor = QColor::fromRgba((*window->Library())[pe].Color() | 0xFF000000u);
    EXPECT_EQ(pixel(1, pe, 2, 2), dyeColor);
    const int broken = RowOf("Broken");
    // Near the right edge of the Dye cell, the dye without excitation data is painted pure red,
    // and other dyes are not.
    EXPECT_EQ(pixel(2, broken, Grid().columnWidth(2) - 3, 2), QColor(255, 0, 0));
    EXPECT_NE(pixel(2, pe, Grid().columnWidth(2) - 3, 2), QColor(255, 0, 0));
    // White text on the red cell.
    bool white = false;
    const QRect br = Grid().visualRect(Grid().model()->index(broken, 2));
    // Looks in the left part of the red cell for at least one light pixel from the text.
    for (int x = 2; x < 40 && !white; ++x)
        for (int y = 2; y < br.height() - 2 && !white; ++y)
            white = pixel(2, broken, x, y).lightness() > 200;
    EXPECT_TRUE(white);
    // The X mark across the check column's header: its centre is dark.
    QHeaderView* h = Grid().horizontalHeader();
    const QImage head = h->grab().toImage();
    const QPoint c(Grid().columnWidth(0) / 2, h->height() / 2);
    EXPECT_LT(head.pixelColor(c).lightness(), 100);
    // The centre of the X is dark, while the header corner stays light.
    EXPECT_GT(head.pixelColor(QPoint(2, 2)).lightness(), 150);
}

TEST_F(MainWindowTest, CheckListFile) {
    InstallLibrary();
    Start();
    const QString file = home.path() + "/list.csv";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The dotted name still finds FITC, while the unknown name is reported back.
    f.write("F.I.T.C.\r\nNoSuchDye\r\n");
    f.close();
    window->Solo()->setChecked(true);
    ui->QueueAnswer(std::optional<QString>(file));
    QTest::mouseClick(window->findChild<QWidget*>("CheckList"), Qt::LeftButton);
    EXPECT_EQ(CheckedRows(), std::vector<int>{RowOf("FITC")});
    // Loading a check list turns Solo off so that several rows can stay checked.
    EXPECT_FALSE(window->Solo()->isChecked());
    // The first recorded call is the file question answered from the queue. The second lists the
    // names that were not found.
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
    EXPECT_EQ(ui->Calls()[1].args.front(), "Wanted NoSuchDye\n");
    // A file that cannot be read: the plot is still refreshed, then the error is shown.
    ui->ClearCalls();
    ui->QueueAnswer(std::optional<QString>(home.path() + "/missing.csv"));
    const int before = window->PlotCount();
    QTest::mouseClick(window->findChild<QWidget*>("CheckList"), Qt::LeftButton);
    // The plot is redrawn once before the open error is shown, and the earlier checks are cleared.
    EXPECT_EQ(window->PlotCount(), before + 1);
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_TRUE(ui->Calls()[1].args.front().startsWith("Cannot open file"));
    EXPECT_TRUE(CheckedRows().empty());
}

TEST_F(MainWindowTest, DeleteDyeFromTheRowMenu) {
    InstallLibrary({{{"PE"}, 565, 578}, {{"APC"}, 650, 660}});
    Start();
    // A right-click records the row for the menu and pops the menu up. It is closed before the
    // handler is called directly.
    Click(0, {}, 2, Qt::RightButton);
    EXPECT_EQ(window->RightClickRow(), 0);
    EXPECT_TRUE(window->RowMenu()->isVisible());
    window->RowMenu()->close();
    // Answering No leaves both rows in place. The question names the dye that was right-clicked.
    ui->QueueAnswer(common::DialogAnswer::No);
    window->MenuItem1Click();
    EXPECT_EQ(Grid().rowCount(), 2);
    EXPECT_EQ(ui->Calls().back().args.front(), "Do you really want to delete PE?");
    ui->QueueAnswer(common::DialogAnswer::Yes);
    window->MenuItem1Click();
    EXPECT_EQ(Names(), QStringList{"APC"});
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 1");
    Click(0, {}, 2, Qt::RightButton);
    window->RowMenu()->close();
    ui->QueueAnswer(common::DialogAnswer::Yes);
    window->MenuItem1Click();
    // Deleting the last dye leaves an empty grid, and the title count drops to 0.
    EXPECT_EQ(Grid().rowCount(), 0); // no stale rows
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 0");
}

} // namespace

namespace {

TEST_F(MainWindowTest, MyDevsListsTheStoredDeviceFunctions) {
    QDir().mkpath(DataDir() + "DeviceFunctions");
    for (const auto& [device, sn] :
         {std::pair{"Cytometer B", "SN2"}, std::pair{"Analyzer A", ""}}) {
        spectra::TDeviceFunction f;
        f.Device = device;
        f.SN = sn;
        f.SaveToFile(DataDir() + "DeviceFunctions/" + device + ".devfn");
    }
    Start();
    ASSERT_EQ(window->MyDevGrid()->rowCount(), 2);
    // The device grid sorts by device name, not by the order the files were written, and selects
    // the first row.
    EXPECT_EQ(window->MyDevGrid()->item(0, 0)->text(), "Analyzer A");
    EXPECT_EQ(window->MyDevGrid()->item(1, 0)->text(), "Cytometer B");
    EXPECT_EQ(window->MyDevGrid()->item(1, 1)->text(), "SN2");
    EXPECT_EQ(window->MyDevGrid()->currentRow(), 0);
    EXPECT_EQ(window->PlotCount(), 0); // the selection's plot waits during creation
    // Both stored device functions are loaded into the window's store.
    EXPECT_EQ(window->DevFns()->Count(), 2);
}

} // namespace
