// The test-data generator window: grid and instrument box, the photon label, Save with its
// folder dialog and failures, and files for the sample library on every sample instrument,
// read back exactly by the layout reader and by the npm reader.
#include "../fcs_file_check.h"
#include "common/gui/grid_helpers.h"
#include "common/gui/ui_services.h"
#include "common/random_numbers.h"
#include "common/text_helpers.h"
#include "fcs/gui/synthetic_data_window.h"
#include "fcs/synthetic_data_writer.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"
#include "support/shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::common::RecordingUiServices;
using lumora::fcs::TTestUnmix;

namespace {

// The sample library and the instrument folders are both read from this build-time default path,
// so every test below depends on it.
QString SampleDir() {
    return QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
}

// Installs recording UI services for one test.
class UiGuard {
public:
    // The raw pointer is taken before ownership moves into SetUiServices, so the test can still
    // read the recorded calls; the services that were installed before come back and are kept for
    // the destructor.
    UiGuard() {
        auto ui = std::make_unique<RecordingUiServices>();
        ui_ = ui.get();
        previous_ = common::SetUiServices(std::move(ui));
    }
    // Putting the earlier services back keeps one test's recorder and its queued answers out of
    // the next test.
    ~UiGuard() { common::SetUiServices(std::move(previous_)); }
    RecordingUiServices& operator*() { return *ui_; }
    RecordingUiServices* operator->() { return ui_; }

private:
    RecordingUiServices* ui_;
    std::unique_ptr<common::UiServices> previous_;
};

// A few dyes of the sample library in a list that does not own them.
struct Dyes {
    spectra::TLumoraList library;
    // Built with false, so it holds pointers into library without owning them. Members are
    // destroyed in reverse order, so picked goes before library.
    spectra::TLumoraList picked{false};
    explicit Dyes(const QStringList& names) {
        library.LoadFromFile(SampleDir() + "/LumoraDB.stream");
        // Names are looked up in the order given, so picked keeps that order, and it becomes the
        // grid's row order: FITC in row 0, PE in row 1.
        for (const QString& n : names)
            picked.AddRef(&library[library.IndexOf(n)]);
    }
};

// The column comes before the row, so Cell(grid, 0, 1) is the dye name in the second row.
QString Cell(QTableWidget& grid, int col, int row) {
    return common::TStringGridHelper(grid).Cells(col, row);
}

QString Header(QTableWidget& grid, int col) {
    return common::TStringGridHelper(grid).ColumnHeader(col);
}

// Only plain files ending in .fcs are listed, sorted by name, so they can be compared with a fixed
// list.
QStringList FcsFiles(const QString& folder) {
    return QDir(folder).entryList({"*.fcs"}, QDir::Files, QDir::Name);
}

} // namespace

TEST(TestUnmixWindow, GridAndInstrumentBox) {
    const spectra::TDevices devices(SampleDir() + "/Devices");
    // The sample Devices folder holds four instruments; the indexes 2 and 3 used in these tests
    // depend on that.
    ASSERT_EQ(devices.Count(), 4);
    Dyes dyes({"FITC", "PE"});
    TTestUnmix w(&devices);
    EXPECT_EQ(w.windowTitle(), ";");
    // The device index is set before Prepare, and the instrument box shows it afterwards.
    w.SetDeviceIndex(2);
    w.Prepare(dyes.picked);
    ASSERT_EQ(w.Grid->rowCount(), 2);
    // There are three columns (dye name, concentration and the default mixture Mix1) and one row
    // per picked dye.
    ASSERT_EQ(w.Grid->columnCount(), 3);
    EXPECT_EQ(Header(*w.Grid, 0), "Dye");
    EXPECT_EQ(Header(*w.Grid, 1), "C (%) ");
    EXPECT_EQ(Header(*w.Grid, 2), "Mix1");
    EXPECT_EQ(Cell(*w.Grid, 0, 1), "PE");
    // Each concentration starts at 100, and each dye's weight in Mix1 starts at 1.
    EXPECT_EQ(Cell(*w.Grid, 1, 0), "100");
    EXPECT_EQ(Cell(*w.Grid, 2, 0), "1");
    EXPECT_EQ(w.Devs->count(), 4);
    EXPECT_EQ(w.Devs->currentIndex(), 2);
    EXPECT_EQ(w.Devs->itemText(0), devices[0].DeviceName);

    // Added mixtures and typed weights stay; the concentrations are reset.
    w.AddMixBtnClick();
    EXPECT_EQ(Header(*w.Grid, 3), "Mix2");
    // A new mixture column also starts with a weight of 1 for each dye.
    EXPECT_EQ(Cell(*w.Grid, 3, 1), "1");
    common::TStringGridHelper(*w.Grid).SetCells(3, 0, "0.5");
    common::TStringGridHelper(*w.Grid).SetCells(1, 0, "20");
    // A choice made in the box itself, not through SetDeviceIndex, must also survive the next
    // Prepare.
    w.Devs->setCurrentIndex(1);
    Dyes three({"FITC", "PE", "APC"});
    // With a third dye, column 3 keeps its typed 0.5 and the new APC row gets a weight of 1. The
    // typed concentration of 20 goes back to 100.
    w.Prepare(three.picked);
    EXPECT_EQ(w.Grid->columnCount(), 4);
    EXPECT_EQ(Cell(*w.Grid, 3, 0), "0.5");
    EXPECT_EQ(Cell(*w.Grid, 3, 2), "1");
    EXPECT_EQ(Cell(*w.Grid, 1, 0), "100");
    EXPECT_EQ(Cell(*w.Grid, 0, 2), "APC");
    EXPECT_EQ(w.Devs->currentIndex(), 1);
    // After Prepare, the dye column is wider than 20 pixels.
    EXPECT_GT(w.Grid->columnWidth(0), 20);
}

// The controls below the grid stand apart and keep their place at the bottom when the window
// grows. LUMORA_SCREENSHOT_DIR names a folder for a picture of the window to look at.
TEST(TestUnmixWindow, ControlsStandApartAtTheBottom) {
    const spectra::TDevices devices(SampleDir() + "/Devices");
    Dyes dyes({"FITC", "PE", "APC", "BV421"});
    TTestUnmix w(&devices);
    w.SetDeviceIndex(3);
    w.Prepare(dyes.picked);
    w.AddMixBtnClick();
    w.Photons->setText("16");
    w.show();
    int saveToBottom = -1;
    // The second size is larger than the first, which shows how the layout behaves when the window
    // grows.
    for (const QSize size : {QSize(694, 410), QSize(900, 600)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        // These are all the controls below the grid. Each must clear the grid, fit within the
        // window height and overlap none of the others.
        const QList<QWidget*> controls = {w.Label1,       w.NoiseLevel, w.PoissonChk, w.Devs,
                                          w.SaveBtn,      w.AddMixBtn,  w.Label3,     w.Photons,
                                          w.PoissonNoise, w.Label2,     w.EventNumber};
        for (QWidget* c : controls) {
            EXPECT_FALSE(c->geometry().intersects(w.Grid->geometry()))
                << c->metaObject()->className();
            EXPECT_LE(c->geometry().bottom(), size.height());
            for (QWidget* other : controls)
                if (other != c && other->geometry().intersects(c->geometry()))
                    ADD_FAILURE() << "overlap: " << c->metaObject()->className() << " "
                                  << other->metaObject()->className();
        }
        // From the second size on, the distance from the Save button to the bottom edge must equal
        // the distance measured at the first size, so the button stays pinned to the bottom.
        if (saveToBottom >= 0) {
            EXPECT_EQ(w.height() - w.SaveBtn->geometry().top(), saveToBottom);
        }
        saveToBottom = w.height() - w.SaveBtn->geometry().top();
        // The grid takes the extra height, leaving at most 90 pixels for the controls.
        EXPECT_GE(w.Grid->height(), size.height() - 90);
        const QString folder = lumora::support::ShotFolder();
        // A picture is saved only when a shot folder is set; otherwise nothing is written.
        if (!folder.isEmpty())
            w.grab().save(folder + QString("/synthetic_data_window_%1.png").arg(size.width()));
    }
}

TEST(TestUnmixWindow, PhotonLabel) {
    // The label needs no instruments, so a null device list is enough here.
    TTestUnmix w(nullptr);
    EXPECT_EQ(w.PoissonNoise->text(), "");
    w.Photons->setText("4");
    // The label shows 1/sqrt(photons) as a percentage: 4 photons give 50%, and 10 give 31.6%,
    // shown as 32%.
    EXPECT_EQ(w.PoissonNoise->text(), "StdDev = 50%");
    // Zero, negative and non-numeric counts leave the label at 50%, the value from the last valid
    // count.
    for (const char* text : {"0", "-3", "abc"}) {
        w.Photons->setText(text);
        EXPECT_EQ(w.PoissonNoise->text(), "StdDev = 50%") << text;
    }
    w.Photons->setText("10");
    EXPECT_EQ(w.PoissonNoise->text(), "StdDev = 32%");
}

TEST(TestUnmixWindow, SaveWithoutInstrumentOrDyesSaysWhyAndWritesNothing) {
    UiGuard ui;
    const spectra::TDevices devices(SampleDir() + "/Devices");
    Dyes none({});
    TTestUnmix w(&devices);
    w.SetDeviceIndex(0);
    // With an instrument chosen but an empty dye list, pressing Save gives the dyes message.
    w.Prepare(none.picked);
    w.SaveBtn->click();
    Dyes one({"FITC"});
    // An index of -1 means no instrument is chosen, so the press fails even though a dye is
    // present.
    w.SetDeviceIndex(-1);
    w.Prepare(one.picked);
    w.SaveBtn->click();
    // No folder is asked for: each press ends with its reason.
    ASSERT_EQ(ui->Calls().size(), 2u);
    // The messages come in the order of the presses, first the dyes message and then the
    // instrument message.
    EXPECT_EQ(ui->Calls()[0],
              (RecordingUiServices::Call{
                  "ShowMessage",
                  {"No dyes to mix: check the dyes in the main window first.", "Warning"}}));
    EXPECT_EQ(ui->Calls()[1], (RecordingUiServices::Call{
                                  "ShowMessage", {"Choose an instrument first.", "Warning"}}));
}

TEST(TestUnmixWindow, SaveWritesTheFilesIntoTheChosenFolder) {
    UiGuard ui;
    QTemporaryDir dir;
    // Neither level of this nested folder exists yet, so Save has to create both.
    const QString folder = dir.filePath("new/sub");
    const spectra::TDevices devices(SampleDir() + "/Devices");
    Dyes dyes({"FITC", "LIVE/DEAD Fixable Aqua"});
    TTestUnmix w(&devices);
    w.SetDeviceIndex(0);
    w.Prepare(dyes.picked);
    w.EventNumber->setText("25");
    // The queued answer is returned by ChooseFolder in place of a real dialog.
    ui->QueueAnswer(std::optional<QString>(folder));
    w.SaveBtn->click();
    // If the count is wrong, the arguments of the last call are printed to show which message came
    // instead.
    ASSERT_EQ(ui->Calls().size(), 2u) << ui->Calls().back().args.join('|').toStdString();
    EXPECT_EQ(ui->Calls()[0].name, "ChooseFolder");
    EXPECT_EQ(ui->Calls()[0].args.value(0), "Select Directory");
    // The end of the save is said: four files (no dye, two dyes, one mixture).
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{
                  "ShowMessage", {"4 FCS files were written to " + folder, "Information"}}));
    // LastDir remembers the chosen folder for the next dialog.
    EXPECT_EQ(w.LastDir, folder);
    // Files are named Well_<well>_<name>, and the slash in LIVE/DEAD becomes an underscore in the
    // file name.
    EXPECT_EQ(FcsFiles(folder),
              QStringList({"Well_A1_NoDye.fcs", "Well_A2_FITC.fcs",
                           "Well_A3_LIVE_DEAD Fixable Aqua.fcs", "Well_A4_1.fcs"}));
    const fcscheck::FcsContent c =
        fcscheck::ReadFcsByLayout(folder + "/Well_A3_LIVE_DEAD Fixable Aqua.fcs");
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    // $TOT holds the 25 events typed in, and $PAR has one parameter per band of the instrument.
    EXPECT_EQ(c.Value("$TOT"), "25");
    EXPECT_EQ(c.Value("$PAR"), QString::number(devices[0].BandCount()));
    EXPECT_EQ(c.Value("$P1N"), "405nm - 450/50");
    EXPECT_EQ(c.Value("$CYT"), devices[0].DeviceName);

    // Cancelling the folder dialog writes nothing and keeps the last folder.
    ui->ClearCalls();
    // No answer is queued this time, so the folder choice comes back empty and counts as a cancel:
    // one call, no message and no new folder.
    w.SaveBtnClick();
    EXPECT_EQ(w.LastDir, folder);
    EXPECT_EQ(ui->Calls().size(), 1u);
}

// The label shows the spread of a decimal photon count, and the files count with it.
TEST(TestUnmixWindow, DecimalPhotonsAreCounted) {
    UiGuard ui;
    QTemporaryDir dir;
    const spectra::TDevices devices(SampleDir() + "/Devices");
    Dyes dyes({"FITC"});
    TTestUnmix w(&devices);
    w.SetDeviceIndex(0);
    w.Prepare(dyes.picked);
    w.EventNumber->setText("200");
    w.Photons->setText("2.5");
    // For 2.5 photons, 1/sqrt(2.5) is about 0.632, shown as 63%.
    EXPECT_EQ(w.PoissonNoise->text(), "StdDev = 63%");
    ui->QueueAnswer(std::optional<QString>(dir.path()));
    w.SaveBtnClick();
    const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(dir.filePath("Well_A2_FITC.fcs"));
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    ASSERT_EQ(c.events.size(), 200u);
    // The sum of every value over all 200 events only checks that the file is not all zero.
    double sum = 0;
    for (const auto& event : c.events)
        for (double v : event)
            sum += v;
    EXPECT_GT(sum, 0.0);
}

TEST(TestUnmixWindow, BadInputsStopWithAMessage) {
    UiGuard ui;
    QTemporaryDir dir;
    const spectra::TDevices devices(SampleDir() + "/Devices");
    Dyes dyes({"FITC"});
    TTestUnmix w(&devices);
    w.SetDeviceIndex(0);
    w.Prepare(dyes.picked);

    // A concentration that is not a number: before any folder is made.
    common::TStringGridHelper(*w.Grid).SetCells(1, 0, "lots");
    // The folder is still asked for first (call 0), and the parse error is call 1; the folder is
    // never created.
    ui->QueueAnswer(std::optional<QString>(dir.filePath("a")));
    w.SaveBtnClick();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
    EXPECT_EQ(ui->Calls()[1].args.value(0), "'lots' is not a valid floating point value");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));

    // An event count that is not a number: the folder exists, no file is written.
    w.Prepare(dyes.picked);
    w.EventNumber->setText("many");
    ui->ClearCalls();
    ui->QueueAnswer(std::optional<QString>(dir.filePath("b")));
    w.SaveBtnClick();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].args.value(0), "'many' is not a valid integer value");
    // This time the folder is made before the count is parsed, so it exists but stays empty.
    EXPECT_TRUE(QFileInfo(dir.filePath("b")).isDir());
    EXPECT_TRUE(FcsFiles(dir.filePath("b")).isEmpty());

    // A folder that cannot be made (a file stands in its way).
    QFile blocker(dir.filePath("file"));
    // An empty file named "file" makes "file/sub" impossible to create as a directory.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w.EventNumber->setText("10");
    ui->ClearCalls();
    ui->QueueAnswer(std::optional<QString>(dir.filePath("file/sub")));
    w.SaveBtnClick();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].args.value(0),
              "Unable to create directory " + dir.filePath("file/sub"));
}

// Every dye of the sample library on every sample instrument, additive noise from the fixed
// seeds: both outside readers give back exactly the values the formula gives.
TEST(TestUnmixWindow, SampleLibraryOnEverySampleInstrumentReadsBackExactly) {
    // The test fails with the reason if the npm reader is not available, rather than skipping.
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    UiGuard ui;
    QTemporaryDir dir;
    const spectra::TDevices devices(SampleDir() + "/Devices");
    spectra::TLumoraList library;
    library.LoadFromFile(SampleDir() + "/LumoraDB.stream");
    // This list holds every library dye without owning any of them.
    spectra::TLumoraList all(false);
    for (int i = 0; i < library.Count(); ++i)
        all.AddRef(&library[i]);
    ASSERT_GT(all.Count(), 100);
    const int events = 6;
    TTestUnmix w(&devices);
    // With Poisson noise off, only the additive noise is left, and the expected values below can
    // reproduce it.
    w.PoissonChk->setChecked(false);
    w.EventNumber->setText(QString::number(events));
    for (int d = 0; d < devices.Count(); ++d) {
        SCOPED_TRACE(devices[d].DeviceName.toStdString());
        const QString folder = dir.filePath(QString::number(d));
        w.SetDeviceIndex(d);
        w.Prepare(all);
        ui->QueueAnswer(std::optional<QString>(folder));
        // The generator is seeded again right before the save and again before the expected
        // values, so both draw the same gaussian sequence.
        common::InitRandomNumbers();
        w.SaveBtnClick();
        // Each device adds two calls, the folder choice and the result message, so after device d
        // there are 2d+2.
        ASSERT_EQ(ui->Calls().size(), size_t(2 * d + 2));
        ASSERT_TRUE(
            ui->Calls().back().args.value(0).endsWith("FCS files were written to " + folder))
            << "Save failed: " << ui->Calls().back().args.value(0).toStdString();

        // These are the parameter names in band order, checked against each file's $PnN keywords.
        const QStringList names = devices[d].Lasers.ParNameList();
        const int p = int(names.size());
        // The expected values: sigRows of the dyes at 100 %, then one draw per value in file,
        // event and channel order (the no-dye file, each dye, the mixture of all).
        std::vector<std::vector<float>> sigRows(1, std::vector<float>(size_t(p), 0.f));
        // Each dye's row is 65536 times its band value times a 100% concentration written as 1.0f.
        // It is computed in double and then rounded to float, so the result matches bit for bit.
        for (int i = 0; i < all.Count(); ++i) {
            const auto sig = devices[d].Lasers.ValueList(all[i]);
            std::vector<float> row;
            for (float s : sig)
                row.push_back(float(65536.0 * double(s) * double(1.0f)));
            sigRows.push_back(row);
        }
        // The mixture adds every dye row with a weight of 1, skipping row 0, which is the no-dye
        // row.
        std::vector<float> mix(size_t(p), 0.f);
        for (size_t i = 1; i < sigRows.size(); ++i)
            for (size_t j = 0; j < mix.size(); ++j)
                mix[j] = float(double(mix[j]) + 1.0 * double(sigRows[i][j]));
        sigRows.push_back(mix);
        common::InitRandomNumbers();
        // The noise level is 5% of 65536. Each value adds the level times a gaussian shifted by +3
        // and clipped at 0, so the noise is never negative.
        const double level = 65536.0 * double(0.05f);
        std::vector<std::vector<std::vector<double>>> expected;
        // Values are drawn file by file, then event by event, then channel by channel; any other
        // order would pair different draws with different values.
        for (const auto& s : sigRows) {
            std::vector<std::vector<double>> file;
            for (int e = 0; e < events; ++e) {
                std::vector<double> event;
                for (int j = 0; j < p; ++j)
                    event.push_back(float(double(s[size_t(j)]) +
                                          level * std::max(0.0, common::RandomGaussian() + 3.0)));
                file.push_back(event);
            }
            expected.push_back(file);
        }

        const QStringList files = FcsFiles(folder);
        // There is one file per dye, plus the no-dye file and the single mixture.
        ASSERT_EQ(files.size(), all.Count() + 2);
        QStringList paths;
        for (int n = 0; n < int(expected.size()); ++n) {
            // Index 0 is NoDye, indexes 1 to Count are the dye names made into valid file names,
            // and the last index is mixture 1.
            const QString name = n == 0             ? "NoDye"
                                 : n <= all.Count() ? common::ValidFileName(all[n - 1].Dye(), u"_")
                                                    : "1";
            paths.append(folder + "/" + fcs::WellName(n) + "_" + name + ".fcs");
        }
        const std::vector<fcscheck::FcsContent> npm = fcscheck::ReadFcsWithNpm(paths);
        for (int n = 0; n < paths.size(); ++n) {
            SCOPED_TRACE(paths[n].toStdString());
            const fcscheck::FcsContent layout = fcscheck::ReadFcsByLayout(paths[n]);
            // Both the layout reader and the npm reader must return exactly the expected events,
            // not just approximately.
            for (const fcscheck::FcsContent* c : {&layout, &npm[size_t(n)]}) {
                ASSERT_TRUE(c->error.isEmpty()) << c->error.toStdString();
                ASSERT_EQ(c->events, expected[size_t(n)]);
                ASSERT_EQ(c->Value("$PAR"), QString::number(p));
                for (int j = 0; j < p; ++j)
                    ASSERT_EQ(c->Value("$P" + QString::number(j + 1) + "N"), names[j]);
                // $FIL is the base name of the file for the no-dye and dye files; the mixture file
                // has " 100" once per dye instead.
                ASSERT_EQ(c->Value("$FIL"), n <= all.Count()
                                                ? QFileInfo(paths[n]).completeBaseName()
                                                : QString(" 100").repeated(all.Count()));
            }
            // The two readers must also return the same text keywords.
            ASSERT_EQ(layout.text, npm[size_t(n)].text);
        }
    }
}
