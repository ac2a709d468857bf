/*
 * The tests build TPanelEdit on a temporary folder with a four-dye library, a CD antigen list and
 * two instrument files. A recording UI service is installed so that every dialog is recorded and
 * answered from a queue. Rows are entered through the model's SetCells or by mouse and keys. The
 * editor then fills in the derived columns, through its Update methods or on its own: the
 * excitation and emission peaks, the best of the checked lasers, and the tube file names. Further
 * tests cover CSV export and import with the instrument line, the suggestion editor for target and
 * dye cells, row insertion and deletion, and printing to PDF.
 */
#include "app/staining_panel/panel_cell_delegate.h"
#include "app/staining_panel/panel_columns.h"
#include "app/staining_panel/panel_editor.h"
#include "app/staining_panel/panel_model.h"
#include "common/error_log.h"
#include "common/gui/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "gtest_qt.h"
#include "spectra/instruments/device_spectra.h"
#include "support/locale_guard.h"
#include "support/pdf_text.h"
#include "support/python_csv.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumora::app;
using namespace lumora::common;
using lumora::spectra::TCellCDdb;
using lumora::spectra::TDevices;
using lumora::spectra::TLumoraList;
using lumora::spectra::TPointF;
using lumora::spectra::TQZSpectrum;

namespace {

// Because this is a void helper, a failed ASSERT returns only from the helper, and the test goes
// on.
void WriteText(const QString& fileName, const QByteArray& text) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A dye with the given excitation at 405 and 488 nm and an emission peak at emPeak.
std::unique_ptr<TQZSpectrum> Dye(const QString& names, float at405, float at488, float emPeak) {
    // The excitation is zero at 350 and 600 nm and takes the given values at the two laser lines.
    const std::vector<TPointF> ex = {{350, 0}, {405, at405}, {488, at488}, {600, 0}};
    // The emission is a triangle peaking at emPeak with 40 nm sides, so the emission peak column
    // reads emPeak.
    const std::vector<TPointF> em = {{emPeak - 40, 0}, {emPeak, 1}, {emPeak + 40, 0}};
    auto dye = std::make_unique<TQZSpectrum>(ex, em, QString());
    // The names are a comma list. Dye() returns the first one, and a later one such as AF488 still
    // finds the dye in a panel row.
    dye->SetSynonymsDelimitedText(names);
    dye->CompactSynonyms();
    return dye;
}

// The editor on a small library, CD list and two instruments whose laser names are no numbers.
struct Panel {
    // This folder holds the library, the CD file and the Devices folder for the panel's whole
    // life.
    QTemporaryDir dir;
    std::unique_ptr<TDevices> devices;
    std::unique_ptr<TPanelEdit> edit;
    // The recording service belongs to the installed UI services after the swap. This pointer only
    // reads it.
    RecordingUiServices* ui = nullptr;
    // This holds the service that was installed before, so the destructor can put it back.
    std::unique_ptr<UiServices> previous;

    Panel() {
        TLumoraList library;
        library.Add(Dye("FITC,Fluorescein", 0.2f, 0.9f, 520));
        library.Add(Dye("Pacific Blue", 0.8f, 0.0f, 455));
        library.Add(Dye("Even", 0.5f, 0.5f, 600));
        // At 488 nm this dye's 0.93 beats FITC's 0.9. That value is read back in the German number
        // test.
        library.Add(Dye("Alexa Fluor 488,AF488", 0.0f, 0.93f, 519));
        library.SaveToFile(dir.filePath("LumoraDB.stream"));
        TCellCDdb cds;
        // The lower-case entry shows that suggestions ignore letter case.
        for (const char* name : {"CD3", "CD4", "CD8a", "CD40", "CD44", "CD45RA", "cd4-like"})
            cds.CDs.Add(QString::fromUtf8(name), true);
        cds.SaveToFile(dir.filePath("CDDB.dat"));
        QDir().mkpath(dir.filePath("Devices"));
        // The laser sections are named "405nm" and "Blue 488", not bare numbers. The editor still
        // reads 405 and 488 from them.
        WriteText(dir.filePath("Devices/a.ini"),
                  "[Header]\nDeviceName=Cyto\n[405nm]\n450=50\n[Blue 488]\n530=30\n");
        WriteText(dir.filePath("Devices/b.ini"),
                  "[Header]\nDeviceName=Other\n[Violet 405]\n450=50\n");
        // Two instruments, so the editor's list holds None, Cyto and Other.
        devices = std::make_unique<TDevices>(dir.filePath("Devices"));
        auto recording = std::make_unique<RecordingUiServices>();
        ui = recording.get();
        // The recording service is installed before the editor is built, so the editor's dialogs
        // go to it.
        previous = SetUiServices(std::move(recording));
        edit = std::make_unique<TPanelEdit>(devices.get(), dir.filePath("LumoraDB.stream"),
                                            dir.filePath("CDDB.dat"));
    }
    ~Panel() {
        // The editor goes first, while the recording service it uses is still installed.
        edit.reset();
        SetUiServices(std::move(previous));
    }
    TPanelModel& M() { return *edit->Model(); }
    // Cells are addressed column first, then row.
    QString Cell(int col, int row) { return M().Cells(col, row); }
    void Row(int row, const QString& corpuscles, const QString& target, const QString& dye) {
        M().SetCells(CorpusclesColumn, row, corpuscles);
        M().SetCells(TargetColumn, row, target);
        M().SetCells(DyeColumn, row, dye);
    }
    // Entry 0 is None, so entry 1 is the first instrument, Cyto, whose data is (*devices)[0].
    void ChooseDevice(int entry) { edit->Devs()->setCurrentIndex(entry); }
    void SetLaserChecked(int i, bool on) {
        edit->Lasers()->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void Show() {
        edit->show();
        // Key clicks and cell editors need the editor to be the active window.
        QApplication::setActiveWindow(edit.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(edit.get()));
    }
};

TEST(PanelEditor, StartsEmptyWithTheLibraryAndInstruments) {
    Panel p;
    QAbstractItemModelTester tester(&p.M(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // kStartRows is 20, as the row commands test shows.
    EXPECT_EQ(p.M().rowCount(), TPanelEdit::kStartRows);
    EXPECT_EQ(p.M().columnCount(), PanelColumnCount);
    EXPECT_EQ(p.M().ColumnHeader(LaserColumn), "Laser WL  (nm)");
    EXPECT_EQ(p.edit->Library().Count(), 4);
    // The library is sorted by dye name.
    EXPECT_EQ(p.edit->Library()[0].Dye(), "Alexa Fluor 488"); // A to Z
    EXPECT_TRUE(p.edit->windowTitle().startsWith("Panel Current DB: "));
    EXPECT_TRUE(p.edit->windowTitle().endsWith(" Dyes Count = 4"));
    EXPECT_EQ(p.edit->Devs()->count(), 3);
    EXPECT_EQ(p.edit->Devs()->itemText(0), "None");
    // None is listed, but nothing is chosen until the user or an import picks an entry.
    EXPECT_EQ(p.edit->Devs()->currentIndex(), -1);
    EXPECT_EQ(p.edit->Lasers()->count(), 0);
    EXPECT_EQ(p.edit->TitleEdit()->text(), "Panel");
}

TEST(PanelEditor, MissingOrDamagedFilesLeaveEmptyLibraries) {
    QTemporaryDir dir;
    WriteText(dir.filePath("bad.stream"), "not a library");
    // A null instrument list and damaged or missing files must not stop the constructor.
    TPanelEdit edit(nullptr, dir.filePath("bad.stream"), dir.filePath("none.dat"));
    EXPECT_EQ(edit.Library().Count(), 0);
    EXPECT_EQ(edit.CDDB().CDs.Count(), 0);
    EXPECT_EQ(edit.Devs()->count(), 1); // no instrument list: only None
    EXPECT_TRUE(edit.CellSuggestions(TargetColumn, "cd").isEmpty());
}

// The editor starts without a damaged file, and the log says which file it was.
TEST(PanelEditor, DamagedFilesAreNamedInTheLog) {
    InitErrorLog();
    QTemporaryDir dir;
    WriteText(dir.filePath("bad.stream"), "not a library");
    WriteText(dir.filePath("bad.dat"), "not a CD-antigen database");
    const int before = LogLines()->Count();
    TPanelEdit edit(nullptr, dir.filePath("bad.stream"), dir.filePath("bad.dat"));
    EXPECT_EQ(edit.Library().Count(), 0);
    EXPECT_EQ(edit.CDDB().CDs.Count(), 0);
    // Exactly one log line is added for each damaged file.
    ASSERT_EQ(LogLines()->Count(), before + 2);
    const QString log = LogLines()->GetText();
    EXPECT_TRUE(log.contains(dir.filePath("bad.stream"))) << log.toStdString();
    EXPECT_TRUE(log.contains(dir.filePath("bad.dat"))) << log.toStdString();
    DoneErrorLog();
}

TEST(PanelEditor, ALibraryDamagedHalfWayIsNotTaken) {
    // One good dye block, then the file ends: the editor keeps neither the dye read before the
    // damage nor the damaged file's name (a Save on its list would replace that file).
    QTemporaryDir dir;
    TLumoraList library;
    library.Add(Dye("FITC", 0.2f, 0.9f, 520));
    library.Add(Dye("PE", 0.1f, 0.5f, 575));
    const QString file = dir.filePath("half.stream");
    library.SaveToFile(file);
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Cutting the last five bytes leaves the second dye's block incomplete.
    ASSERT_TRUE(damaged.resize(damaged.size() - 5));
    damaged.close();
    TPanelEdit edit(nullptr, file, QString());
    EXPECT_EQ(edit.Library().Count(), 0);
    EXPECT_EQ(edit.Library().DBFile, "");
    EXPECT_FALSE(edit.windowTitle().contains("Current DB"));
}

TEST(PanelEditor, BestLaserOfTheCheckedOnes) {
    Panel p;
    p.Row(0, "", "CD4", "FITC");
    p.Row(1, "", "CD8a", "Even");
    p.Row(2, "", "CD3", "Unknown dye");
    // UpdateExEm takes each row's peaks from the named dye's spectra. With no instrument chosen,
    // the laser column stays empty.
    p.edit->UpdateExEm();
    EXPECT_EQ(p.Cell(LaserColumn, 0), ""); // no instrument
    // FITC's excitation is 0.9 at 488 against 0.2 at 405, so 488 is its peak.
    EXPECT_EQ(p.Cell(ExColumn, 0), "488");
    EXPECT_EQ(p.Cell(EmColumn, 0), "520");
    // A dye the library lacks leaves its row's peaks empty.
    EXPECT_EQ(p.Cell(ExColumn, 2), "");

    p.ChooseDevice(1); // Cyto: lasers "405nm" and "Blue 488", both checked as loaded
    ASSERT_EQ(p.edit->Lasers()->count(), 2);
    EXPECT_EQ(p.edit->Lasers()->item(1)->text(), "Blue 488");
    EXPECT_EQ(p.edit->CheckedLaserWavelengths(), std::vector<double>({405, 488}));
    // A laser cell shows the wavelength, then the dye's excitation value there in brackets. FITC
    // gives 0.9 at 488.
    EXPECT_EQ(p.Cell(LaserColumn, 0), "488(0.9)");
    EXPECT_EQ(p.Cell(LaserColumn, 1), "405(0.5)"); // equal values: the first laser listed
    EXPECT_EQ(p.Cell(LaserColumn, 2), "");

    // Unchecking a list item also unchecks the laser in the instrument list the editor shares.
    p.SetLaserChecked(1, false);
    EXPECT_FALSE((*p.devices)[0].Lasers[1].Checked); // the shared instrument follows the list
    // Only 405 is left, where FITC has 0.2.
    EXPECT_EQ(p.Cell(LaserColumn, 0), "405(0.2)");
    p.SetLaserChecked(0, false);
    EXPECT_EQ(p.Cell(LaserColumn, 0), "");
    p.ChooseDevice(0);
    EXPECT_EQ(p.edit->Lasers()->count(), 0);
    EXPECT_EQ(p.Cell(LaserColumn, 1), "");
}

TEST(PanelEditor, LaserValuesFollowTheUsersNumberFormat) {
    Panel p;
    lumora::support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    p.Row(0, "Cells", "CD4", "AF488");
    p.ChooseDevice(1);
    // An emission range counts as its midpoint, so 520 to 521 gives 520.5. The file name writes it
    // in the locale as 520,5.
    p.M().SetCells(EmColumn, 0, "520-521");
    p.edit->UpdateLaserColumn();
    p.edit->UpdateFileNames();
    // AF488 is found through its second name and gives 0.93 at 488, written with a comma.
    EXPECT_EQ(p.Cell(LaserColumn, 0), "488(0,93)");
    EXPECT_EQ(p.Cell(FileColumn, 0), "T1_Cells_CD4_AF488_520,5");
}

TEST(PanelEditor, TubeFileNames) {
    // The tube number is zero-padded to the digit count of the second argument: 12 gives two
    // digits, 9 one and 100 three. The range 518 to 522 becomes 520.
    EXPECT_EQ(TubeFileName(1, 12, "Cells", "CD4", "FITC", "518-522"), "T01_Cells_CD4_FITC_520");
    // Blank text becomes NA, and a blank emission becomes 0.
    EXPECT_EQ(TubeFileName(3, 9, "Beads", "", " ", ""), "T3_Beads_NA_NA_0");
    // Slashes and colons become #.
    EXPECT_EQ(TubeFileName(7, 100, "", "CD4/CD8", "PE:Cy7", "785"), "T007_NA_CD4#CD8_PE#Cy7_785");

    Panel p;
    // Only every second row is filled, and blank rows are not counted, so row 16 is tube 9.
    for (int r = 0; r < 9; ++r)
        p.Row(r * 2, "Cells", QString("CD%1").arg(r + 1), "FITC");
    p.edit->UpdateExEm();
    EXPECT_EQ(p.Cell(FileColumn, 0), "T1_Cells_CD1_FITC_520");
    EXPECT_EQ(p.Cell(FileColumn, 16), "T9_Cells_CD9_FITC_520");
    EXPECT_EQ(p.Cell(FileColumn, 1), ""); // blank rows get no name
    // A tenth filled row makes the count two digits, so earlier names are padded again: T1 becomes
    // T01.
    p.Row(19, "Beads", "", "");
    p.edit->UpdateFileNames();
    EXPECT_EQ(p.Cell(FileColumn, 0), "T01_Cells_CD1_FITC_520");
    EXPECT_EQ(p.Cell(FileColumn, 19), "T10_Beads_NA_NA_0");
}

TEST(PanelEditor, CorpusclesCellsStepThroughTheirPicks) {
    Panel p;
    p.Show();
    QTableView* grid = p.edit->Grid();
    // Row 2 starts empty. Each click in the Corpuscles column steps through Beads and Cells.
    const QRect cell = grid->visualRect(p.M().index(2, CorpusclesColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(p.Cell(CorpusclesColumn, 2), "Beads");
    // Row 2 is the only filled row, so it becomes tube 1.
    EXPECT_EQ(p.Cell(FileColumn, 2), "T1_Beads_NA_NA_0");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(p.Cell(CorpusclesColumn, 2), "Cells");
    p.edit->GridCellClick(CorpusclesColumn, 2);
    EXPECT_EQ(p.Cell(CorpusclesColumn, 2), "Beads");
    // A value that is not a pick steps to Beads.
    p.M().SetCells(CorpusclesColumn, 2, "other");
    p.edit->GridCellClick(CorpusclesColumn, 2);
    EXPECT_EQ(p.Cell(CorpusclesColumn, 2), "Beads");
    // Space does the same from the keyboard; the cell takes no typing.
    grid->setCurrentIndex(p.M().index(3, CorpusclesColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(p.Cell(CorpusclesColumn, 3), "Beads");
    EXPECT_FALSE(p.M().flags(p.M().index(3, CorpusclesColumn)) & Qt::ItemIsEditable);
}

TEST(PanelEditor, ExportAndImport) {
    Panel p;
    // A colon in the title turns into # in the proposed file name.
    p.edit->TitleEdit()->setText("Mouse: spleen");
    p.Row(0, "Cells", "CD4", "FITC");
    p.Row(2, "Beads", "CD8a", "Pacific Blue");
    p.ChooseDevice(0); // None
    p.edit->UpdateExEm();
    const QString file = p.dir.filePath("out.csv");
    // The answer has no extension, and the file is written as out.csv.
    p.ui->QueueAnswer(std::optional<QString>(p.dir.filePath("out"))); // .csv is added
    p.edit->ExportBtnClick();
    // The dialog opens in the data folder (the home folder when there is none), never in the
    // working folder; the end of the export is said.
    ASSERT_EQ(p.ui->Calls().size(), 2u);
    // The second argument of the save dialog is the proposed path: the home folder plus the title.
    EXPECT_EQ(p.ui->Calls()[0].args[1], QDir::homePath() + "/Mouse# spleen.csv");
    EXPECT_EQ(p.ui->Calls()[1],
              (RecordingUiServices::Call{"ShowMessage",
                                         {"The panel was written to " + file, "Information"}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark, then the title and the instrument line: None
    // with an empty laser list. Each filled row follows with seven fields, and every line ends
    // with CRLF.
    EXPECT_EQ(f.readAll(), "\xEF\xBB\xBFMouse: spleen\r\nNone,\r\n"
                           "Cells,CD4,FITC,488,520,,T1_Cells_CD4_FITC_520\r\n"
                           "Beads,CD8a,Pacific Blue,405,455,,T2_Beads_CD8a_Pacific Blue_455\r\n");
    f.close();

    // Import into a changed editor: None chosen, no laser checked, rows and title back.
    p.ChooseDevice(1);
    p.edit->TitleEdit()->setText("changed");
    // This extra row must be gone after the import, which keeps only the two rows in the file.
    p.M().SetCells(TargetColumn, 5, "extra");
    p.ui->QueueAnswer(std::optional<QString>(file));
    p.edit->ImportBtnClick();
    // The import dialog also opens in the home folder.
    EXPECT_EQ(p.ui->Calls().back().args[1], QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(p.edit->Devs()->currentIndex(), 0);
    EXPECT_EQ(p.edit->Lasers()->count(), 0);
    EXPECT_EQ(p.edit->TitleEdit()->text(), "Mouse: spleen");
    ASSERT_EQ(p.M().rowCount(), 2);
    EXPECT_EQ(p.Cell(DyeColumn, 1), "Pacific Blue");
    EXPECT_EQ(p.Cell(FileColumn, 1), "T2_Beads_CD8a_Pacific Blue_455");

    // A file of another instrument: its checked lasers are checked, the laser column follows;
    // the peaks stay as the file has them.
    WriteText(file, "T\r\nCyto,Blue 488\r\nCells,CD4,FITC,1,2,,\r\n");
    p.ui->QueueAnswer(std::optional<QString>(file));
    p.edit->ImportBtnClick();
    EXPECT_EQ(p.edit->Devs()->currentText(), "Cyto");
    ASSERT_EQ(p.edit->Lasers()->count(), 2);
    EXPECT_EQ(p.edit->Lasers()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p.edit->Lasers()->item(1)->checkState(), Qt::Checked);
    EXPECT_FALSE((*p.devices)[0].Lasers[0].Checked);
    EXPECT_EQ(p.Cell(ExColumn, 0), "1");
    EXPECT_EQ(p.Cell(LaserColumn, 0), "488(0.9)");
    // The file name takes the emission 2 from the file.
    EXPECT_EQ(p.Cell(FileColumn, 0), "T1_Cells_CD4_FITC_2");
    // InstrumentLine gives back the instrument name with its checked lasers.
    EXPECT_EQ(p.edit->InstrumentLine(), "Cyto,Blue 488");

    // An instrument that is not installed: None.
    WriteText(file, "T\r\nGone,405nm\r\nCells,CD4,FITC\r\n");
    p.ui->QueueAnswer(std::optional<QString>(file));
    p.edit->ImportBtnClick();
    EXPECT_EQ(p.edit->Devs()->currentIndex(), 0);

    // Cancelled dialogs change nothing.
    p.edit->ExportBtnClick();
    p.edit->ImportBtnClick();
    EXPECT_EQ(p.edit->TitleEdit()->text(), "T");
}

// What the editor exports reads back into it unchanged: an instrument whose name holds a
// comma with its checked lasers, a title and cells with commas, quotes and line breaks. Python's
// csv module reads the same fields from the file.
TEST(PanelEditor, ExportThenImportGivesBackTheWholePanel) {
    Panel p;
    // The instrument name holds a comma, and it has three lasers.
    WriteText(p.dir.filePath("Devices/c.ini"), "[Header]\nDeviceName=Spectral 5L, 64ch\n"
                                               "[405nm]\n450=50\n[Blue 488]\n530=30\n"
                                               "[640nm]\n670=30\n");
    // The editor keeps a pointer to the instrument list, so it is destroyed before that list is
    // replaced.
    p.edit.reset();
    p.devices = std::make_unique<TDevices>(p.dir.filePath("Devices"));
    p.edit = std::make_unique<TPanelEdit>(p.devices.get(), p.dir.filePath("LumoraDB.stream"),
                                          p.dir.filePath("CDDB.dat"));
    const int spectral = p.edit->Devs()->findText("Spectral 5L, 64ch");
    // The index must be above 0, because entry 0 is None.
    ASSERT_GT(spectral, 0);
    p.ChooseDevice(spectral);
    ASSERT_EQ(p.edit->Lasers()->count(), 3);
    p.SetLaserChecked(0, true);
    p.SetLaserChecked(1, false);
    p.SetLaserChecked(2, true);
    const QString title = "Mouse spleen\nday 2, \"final\"";
    p.edit->TitleEdit()->setText(title);
    ASSERT_EQ(p.edit->TitleEdit()->text(), title);
    p.Row(0, "Cells", "CD45RA, naive", "FITC");
    p.Row(1, "Beads", "CD4\nCD8a", "Pacific Blue");
    p.Row(3, "Cells", "say \"CD3\"", "Even");
    p.edit->UpdateExEm();
    // This collects every row that has any text, as lists of its cells, for comparing before and
    // after the round trip.
    const auto panel = [&] {
        std::vector<QStringList> rows;
        for (int r = 0; r < p.M().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < p.M().columnCount(); ++c)
                cells << p.Cell(c, r);
            if (!cells.join("").isEmpty())
                rows.push_back(cells);
        }
        return rows;
    };
    const std::vector<QStringList> exported = panel();
    ASSERT_EQ(exported.size(), 3u);

    const QString file = p.dir.filePath("panel.csv");
    p.ui->QueueAnswer(std::optional<QString>(p.dir.filePath("panel")));
    p.edit->ExportBtnClick();
    ASSERT_TRUE(QFile::exists(file));

    // Python's csv module sees the same title, instrument, lasers and cells.
    const auto read = lumora::support::ReadCsvWithPython(file, "utf-8-sig");
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], QStringList{title});
    // Python keeps the space the editor writes after a comma between laser names. SelectInstrument
    // trims it, as " Blue 488 " shows in SelectInstrumentLines.
    EXPECT_EQ(read[1], QStringList({"Spectral 5L, 64ch", "405nm", " 640nm"}));
    for (size_t r = 0; r < exported.size(); ++r)
        EXPECT_EQ(read[r + 2], exported[r]) << r;

    // Import into an editor that shows something else.
    p.ChooseDevice(1);
    p.edit->TitleEdit()->setText("changed");
    p.Row(7, "Beads", "extra", "FITC");
    p.ui->QueueAnswer(std::optional<QString>(file));
    p.edit->ImportBtnClick();
    EXPECT_EQ(p.edit->TitleEdit()->text(), title);
    EXPECT_EQ(p.edit->Devs()->currentText(), "Spectral 5L, 64ch");
    ASSERT_EQ(p.edit->Lasers()->count(), 3);
    EXPECT_EQ(p.edit->Lasers()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(p.edit->Lasers()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p.edit->Lasers()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(p.M().rowCount(), 3);
    EXPECT_EQ(panel(), exported);
}

// The dialog adds ".csv" itself, so it asks before replacing the file a name without it means.
TEST(PanelEditor, ExportAsksBeforeReplacingAFileTypedWithoutItsExtension) {
    Panel p;
    p.Row(0, "Cells", "CD4", "FITC");
    const QString file = p.dir.filePath("out.csv");
    WriteText(file, "kept");
    p.ui->QueueAnswer(std::optional<QString>(p.dir.filePath("out")));
    // The second answer is for the question about replacing the existing out.csv.
    p.ui->QueueAnswer(DialogAnswer::No);
    p.edit->ExportBtnClick();
    ASSERT_EQ(p.ui->Calls().size(), 2u);
    // The fourth argument of the save dialog is the extension the dialog adds itself.
    EXPECT_EQ(p.ui->Calls()[0].args.value(3), "csv");
    EXPECT_EQ(p.ui->Calls()[1],
              (RecordingUiServices::Call{
                  "Question", {"out.csv already exists.\nDo you want to replace it?", "YesNo"}}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
    f.close();
    p.ui->QueueAnswer(std::optional<QString>(p.dir.filePath("out")));
    p.ui->QueueAnswer(DialogAnswer::Yes);
    p.edit->ExportBtnClick();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Cells,CD4,FITC"));
}

TEST(PanelEditor, SelectInstrumentLines) {
    Panel p;
    // A blank line selects nothing.
    p.edit->SelectInstrument("   ");
    EXPECT_EQ(p.edit->Devs()->currentIndex(), -1);
    p.edit->SelectInstrument("Other");
    EXPECT_EQ(p.edit->Devs()->currentText(), "Other");
    // A name with no lasers leaves the lasers checked as loaded.
    EXPECT_EQ(p.edit->Lasers()->item(0)->checkState(), Qt::Checked); // as loaded
    // Quoted names, spaces around names and a trailing empty field are all accepted.
    p.edit->SelectInstrument("Cyto,\"405nm\", Blue 488 ,");
    EXPECT_EQ(p.edit->Lasers()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(p.edit->Lasers()->item(1)->checkState(), Qt::Checked);
    // "blue 488" matches no laser, so Blue 488 ends up unchecked.
    p.edit->SelectInstrument("Cyto,blue 488"); // names compare with case
    EXPECT_EQ(p.edit->Lasers()->item(1)->checkState(), Qt::Unchecked);
    // A trailing comma gives an empty last field, and an empty text gives no fields. A quoted
    // field may hold commas and doubled quotes.
    EXPECT_EQ(SplitLaserList(u"405,"), QStringList({"405", ""}));
    EXPECT_EQ(SplitLaserList(u""), QStringList());
    EXPECT_EQ(SplitLaserList(u"\"a,b\", \"say \"\"x\"\"\""), QStringList({"a,b", "say \"x\""}));
}

TEST(PanelEditor, RowCommands) {
    Panel p;
    p.Show();
    QTableView* grid = p.edit->Grid();
    // Down on the row before the last only moves onto the last row; Down in the last row adds
    // a row.
    grid->setCurrentIndex(p.M().index(18, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(p.M().rowCount(), 20);
    EXPECT_EQ(grid->currentIndex().row(), 19);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(p.M().rowCount(), 21);
    grid->setCurrentIndex(p.M().index(3, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(p.M().rowCount(), 21);

    // A right click outside the cells: Delete Row asks about an empty name and deletes nothing.
    p.edit->GridMouseDown(QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2));
    EXPECT_EQ(p.edit->PopupRow(), -1);
    p.ui->QueueAnswer(DialogAnswer::Yes);
    p.edit->DeleteRowClick();
    // With no row, the file name is empty, which leaves two spaces in the message.
    EXPECT_EQ(p.ui->Calls().back().args[0], "Row  will be deleted! Are you sure?");
    EXPECT_EQ(p.M().rowCount(), 21);

    p.Row(0, "Cells", "CD4", "FITC");
    p.Row(1, "Cells", "CD8a", "FITC");
    p.edit->UpdateExEm();
    grid->setCurrentIndex(p.M().index(5, TargetColumn));
    // A right click on a cell moves the current row there but keeps the current column.
    p.edit->GridMouseDown(grid->visualRect(p.M().index(0, DyeColumn)).center());
    EXPECT_EQ(p.edit->PopupRow(), 0);
    EXPECT_EQ(p.edit->PopupCol(), DyeColumn);
    EXPECT_EQ(grid->currentIndex(), p.M().index(0, TargetColumn)); // row chosen, column kept
    // No answer is queued, so the question counts as No.
    p.edit->DeleteRowClick();                                      // answered No
    EXPECT_EQ(p.M().rowCount(), 21);
    p.ui->QueueAnswer(DialogAnswer::Yes);
    p.edit->DeleteRowClick();
    // The question names the row by its file name.
    EXPECT_EQ(p.ui->Calls().back().args[0],
              "Row T1_Cells_CD4_FITC_520 will be deleted! Are you sure?");
    EXPECT_EQ(p.M().rowCount(), 20);
    EXPECT_EQ(p.Cell(TargetColumn, 0), "CD8a");
    // The new row goes above the popup row, row 0.
    p.edit->InsertRowClick(); // Insert Row above row 0
    EXPECT_EQ(p.M().rowCount(), 21);
    EXPECT_EQ(p.Cell(TargetColumn, 1), "CD8a");
    EXPECT_EQ(p.Cell(TargetColumn, 0), "");
}

TEST(PanelEditor, TargetCellsSuggestCdAntigens) {
    Panel p;
    // Matching ignores letter case. "cD4" finds CD4, CD40, CD44, CD45RA and cd4-like, but not CD3
    // or CD8a.
    EXPECT_EQ(p.edit->CellSuggestions(TargetColumn, "cD4"),
              QStringList({"CD4", "CD40", "CD44", "CD45RA", "cd4-like"}));
    EXPECT_TRUE(p.edit->CellSuggestions(TargetColumn, "").isEmpty());
    // Dye suggestions show the whole name list. "fluor" matches both Fluorescein and Alexa Fluor.
    EXPECT_EQ(p.edit->CellSuggestions(DyeColumn, "fluor"),
              QStringList({"Alexa Fluor 488,AF488", "FITC,Fluorescein"}));
    EXPECT_TRUE(p.edit->CellSuggestions(ExColumn, "4").isEmpty());

    p.Show();
    QTableView* grid = p.edit->Grid();
    const QModelIndex target = p.M().index(0, TargetColumn);
    grid->setCurrentIndex(target);
    grid->edit(target);
    // Find returns the open suggestion editor, or null when none is open.
    TSuggestEdit* edit = p.edit->Find();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "cd4");
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_TRUE(edit->hasFocus()); // the keyboard stays in the cell
    EXPECT_EQ(edit->Suggestions().size(), 5);
    EXPECT_EQ(edit->ListBox()->Pattern(), "cd4");
    // Each list line is as high as the grid's header, so five suggestions make the popup five
    // lines high.
    const int line = grid->horizontalHeader()->height();
    EXPECT_EQ(edit->ListBox()->ItemHeight(), line);
    EXPECT_EQ(edit->Popup()->height(), 5 * line);
    // The typed letters stand on yellow in every line.
    const QImage list = edit->ListBox()->grab().toImage();
    int yellowLines = 0;
    for (int i = 0; i < 5; ++i) {
        // The middle row of each list item is scanned for a yellow pixel.
        const int y = int(edit->ListBox()->ItemRect(i).center().y());
        for (int x = 0; x < list.width(); ++x)
            if (list.pixel(x, y) == qRgb(0xFF, 0xFF, 0x00)) {
                ++yellowLines;
                break;
            }
    }
    EXPECT_EQ(yellowLines, 5);
    // The list opens under the cell.
    const QPoint cellBottom =
        grid->viewport()->mapTo(p.edit.get(), grid->visualRect(target).bottomLeft());
    EXPECT_NEAR(edit->Popup()->y(), cellBottom.y(), 2);

    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(edit->DroppedDown()); // the whole text erased: no list

    QTest::keyClicks(edit, "cd4");
    EXPECT_EQ(edit->Popup()->height(), 5 * line);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // "cd45" leaves only CD45RA, and the popup shrinks to one line.
    QTest::keyClicks(edit, "45");
    EXPECT_EQ(edit->Suggestions(), QStringList({"CD45RA"}));
    EXPECT_EQ(edit->Popup()->height(), line);
    QTest::keyClick(edit, Qt::Key_Down);
    // Down highlights the first suggestion, and Return writes it into the cell.
    EXPECT_EQ(edit->ItemIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(p.Cell(TargetColumn, 0), "CD45RA");
    EXPECT_EQ(p.edit->Find(), nullptr); // the editor is gone
    // The file name follows at once: NA for corpuscles and dye, and 0 for the missing emission.
    EXPECT_EQ(p.Cell(FileColumn, 0), "T1_NA_CD45RA_NA_0");
}

TEST(PanelEditor, FluorochromeCellsSuggestDyes) {
    Panel p;
    p.Show();
    p.ChooseDevice(1);
    QTableView* grid = p.edit->Grid();
    const QModelIndex dye = p.M().index(1, DyeColumn);
    grid->setCurrentIndex(dye);
    grid->edit(dye);
    TSuggestEdit* edit = p.edit->Find();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "fitc");
    ASSERT_EQ(edit->Suggestions(), QStringList({"FITC,Fluorescein"}));
    // A click on the suggestion writes it and refreshes the row.
    const QRectF first = edit->ListBox()->ItemRect(0);
    QTest::mouseClick(edit->ListBox(), Qt::LeftButton, {}, first.center().toPoint());
    QApplication::processEvents();
    EXPECT_EQ(p.Cell(DyeColumn, 1), "FITC,Fluorescein");
    EXPECT_EQ(p.Cell(ExColumn, 1), "488");
    EXPECT_EQ(p.Cell(EmColumn, 1), "520");
    EXPECT_EQ(p.Cell(LaserColumn, 1), "488(0.9)");
    // The file name uses the cell text as it stands, comma included.
    EXPECT_EQ(p.Cell(FileColumn, 1), "T1_NA_NA_FITC,Fluorescein_520");
    EXPECT_EQ(grid->currentIndex(), dye);

    // Enter without a highlighted suggestion ends the edit as typed.
    const QModelIndex next = p.M().index(2, DyeColumn);
    grid->setCurrentIndex(next);
    grid->edit(next);
    edit = p.edit->Find();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "Pacific Blue");
    EXPECT_TRUE(edit->DroppedDown());
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(p.edit->Find(), nullptr);
    EXPECT_EQ(p.Cell(DyeColumn, 2), "Pacific Blue");
    // Cyto is chosen with both lasers checked. Pacific Blue has 0.8 at 405 and 0 at 488.
    EXPECT_EQ(p.Cell(LaserColumn, 2), "405(0.8)");

    // Other columns get the plain editor.
    const QModelIndex ex = p.M().index(0, ExColumn);
    grid->setCurrentIndex(ex);
    grid->edit(ex);
    EXPECT_EQ(p.edit->Find(), nullptr);
    // The plain editor is a line edit, and it has the focus.
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
}

TEST(PanelEditor, LongSuggestionListsShowTenLines) {
    QTemporaryDir dir;
    TCellCDdb cds;
    for (int i = 0; i < 60; ++i)
        cds.CDs.Add(QString("CD%1").arg(100 + i), true);
    cds.SaveToFile(dir.filePath("CDDB.dat"));
    TPanelEdit edit(nullptr, QString(), dir.filePath("CDDB.dat"));
    // Suggestions are capped at 50.
    EXPECT_EQ(edit.CellSuggestions(TargetColumn, "cd").size(), 50); // at most 50
    edit.show();
    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    const QModelIndex target = edit.Model()->index(0, TargetColumn);
    edit.Grid()->setCurrentIndex(target);
    edit.Grid()->edit(target);
    ASSERT_NE(edit.Find(), nullptr);
    QTest::keyClicks(edit.Find(), "cd1");
    EXPECT_EQ(edit.Find()->Suggestions().size(), 50);
    // The list shows kVisibleLines lines and marks that it scrolls.
    EXPECT_EQ(edit.Find()->ListBox()->VisibleCount(), TPanelCellDelegate::kVisibleLines);
    EXPECT_TRUE(edit.Find()->ListBox()->ShowsScrollIndicator());
}

TEST(PanelEditor, PrintsThePanel) {
    // PdfPageCount and PdfPageLines rely on the poppler tools.
    if (!HavePdfTools())
        GTEST_SKIP() << "poppler-utils not installed";
    Panel p;
    p.Row(0, "Cells", "CD4", "FITC");
    p.Row(3, "Beads", "CD8a", "Pacific Blue");
    p.edit->UpdateExEm();
    const QString pdf = p.dir.filePath("panel.pdf");
    // The print dialog is answered with a PDF file path.
    p.ui->QueueAnswer(std::optional<QString>(pdf));
    p.edit->PrintBtnClick();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QStringList lines = PdfPageLines(pdf, 1);
    // The page holds the title, the header and the two filled rows, with blank rows left out. No
    // instrument is chosen, so no laser values appear.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Strategic Plan");
    EXPECT_EQ(lines[1],
              "Corpuscles Target Fluorochrome Ex WL (nm) Em WL (nm) Laser WL (nm) File Name");
    EXPECT_EQ(lines[2], "Cells CD4 FITC 488 520 T1_Cells_CD4_FITC_520");
    EXPECT_EQ(lines[3], "Beads CD8a Pacific Blue 405 455 T2_Beads_CD8a_Pacific Blue_455");
}

} // namespace
