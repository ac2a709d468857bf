/*
 * Tests for the device-training dialog and the training command. TrainingTest gives each test a
 * temporary home, program folders, an error log and an empty Devices folder; InstallTwoInstruments
 * then writes two instrument INI files and loads them. The dialog tests build TDeviceTrainForm
 * over configurations made by Config and check its geometry choices, info text, Train button and
 * ways of closing. TrainingCommandTest works on a copy of the sample spectrum database with the
 * sample dye library and a two-thread global pool. HoldThePool blocks that pool so a test can act
 * on the progress box before training starts, and ui records every message the command shows.
 */
#include "app/spillover/spillover_matrix_form.h"
#include "app/training/device_train_form.h"
#include "app/training/device_training_command.h"
#include "common/date_time.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/gui/fixed_column_grid.h"
#include "common/gui/progress_form.h"
#include "common/math_tools.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/recording_ui_scope.h"
#include "support/shots.h"
#include "support/temp_home.h"
#include "support/training_stand_ins.h"
#include "support/when_modal.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace lumora;
using namespace lumora::app;
using common::TProgressForm;
using spectra::TChannelGeometry;
using spectra::TDeviceConfig;
using support::WhenModal;

namespace {

// Builds a configuration whose spectrum count is twice its dye count and whose dyes are named "Dye
// 0" onward; with dyes = 12 the grid reads 24 spectra and 12 dyes, and AssayNames becomes
// "<device> assays".
TDeviceConfig Config(const QString& device, const QString& sn, const QStringList& pars, int dyes,
                     const QStringList& unmatched = {}) {
    TDeviceConfig c;
    c.Device = device;
    c.SN = sn;
    c.Pars = pars;
    c.AssayNames = device + " assays";
    c.Spectra = dyes * 2;
    for (int i = 0; i < dyes; ++i)
        c.Dyes << QStringLiteral("Dye %1").arg(i);
    c.Unmatched = unmatched;
    return c;
}

// Each name carries a laser and a band, so the "Parameter names" geometry yields lasers 405 and
// 488 in this order. Two names match the two bands of each installed instrument.
const QStringList kNamedPars = {"405nm - 450/50", "488nm - 530/30"};

class TrainingTest : public ::testing::Test {
protected:
    // InitProgramFolders must run before Folders().DataDir is read to build the Devices path.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        common::InitProgramFolders("/opt/apps/lumora");
        common::InitErrorLog();
        devices = common::Folders().DataDir + "Devices";
        ASSERT_TRUE(QDir().mkpath(devices));
    }
    // Frees the global spectrum collection and installed devices that tests may have opened, then
    // undoes SetUp's initialisations in reverse order.
    void TearDown() override {
        spectra::FreeSpectrumCollectionInstance();
        spectra::DoneInstalledDevices();
        common::DoneErrorLog();
        common::DoneProgramFolders();
    }
    // Two instruments with two bands; the one whose name holds "Spectro" comes second on disk.
    void InstallTwoInstruments() {
        // 1.ini holds "Other" with laser 488 and bands 530/30 and 580/30; 2.ini holds "Spectro
        // One" with laser 405. Both files must exist before InitInstalledDevices reads the folder.
        ASSERT_TRUE(support::WriteFile(devices + "/1.ini",
                                       "[Header]\nDeviceName=Other\n[488]\n530=30\n580=30\n"));
        ASSERT_TRUE(support::WriteFile(
            devices + "/2.ini", "[Header]\nDeviceName=Spectro One\n[405]\n450=50\n525=50\n"));
        spectra::InitInstalledDevices();
    }
    // A file name inside the private home.
    QString File(const QString& name) const { return home.path() + "/" + name; }
    support::TempHome home;
    QString devices;
    // Records the messages the code under test shows; the command tests read and clear them
    // through ui->Calls() and ui->ClearCalls().
    lumora::support::RecordingUiScope ui;
};

} // namespace

// --- training dialog ---

TEST_F(TrainingTest, GeometryChoicesPutParameterNamesFirstThenMatchingInstruments) {
    InstallTwoInstruments();
    // With no function store, the dialog shows no replacement note.
    TDeviceTrainForm form(nullptr, {Config("Spectro", "7", kNamedPars, 12)}, nullptr);
    // The Fatal mode makes any inconsistency in the grid's model stop the test at once.
    QAbstractItemModelTester tester(form.Grid()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(form.windowTitle(), "Train a Device Function");
    EXPECT_EQ(form.SelectedIndex(), 0);
    // Parameter names come first. Spectro One is listed ahead of Other although it is second on
    // disk, because its name matches the configuration's device "Spectro".
    ASSERT_EQ(form.Geometry()->count(), 3);
    EXPECT_EQ(form.Geometry()->itemText(0), "Parameter names");
    EXPECT_EQ(form.Geometry()->itemText(1), "Spectro One (INI)");
    EXPECT_EQ(form.Geometry()->itemText(2), "Other (INI)");
    EXPECT_TRUE(form.NamesGeometry());
    EXPECT_TRUE(form.TrainBtn()->isEnabled());

    TDeviceConfig config;
    std::vector<TChannelGeometry> geo;
    QString source;
    // Index 2 is Other. The source comes back without the " (INI)" suffix, the configuration stays
    // "Spectro", and the lasers come from 1.ini.
    form.Geometry()->setCurrentIndex(2);
    ASSERT_TRUE(form.TakeResult(config, geo, source));
    EXPECT_EQ(source, "Other");
    EXPECT_EQ(config.Device, "Spectro");
    ASSERT_EQ(geo.size(), 2u);
    EXPECT_EQ(geo[0].Laser, 488);
    // The TakeResult call reuses geo and source; switching back to index 0 replaces them with the
    // lasers parsed from kNamedPars.
    form.Geometry()->setCurrentIndex(0);
    ASSERT_TRUE(form.TakeResult(config, geo, source));
    EXPECT_EQ(source, "Parameter names");
    EXPECT_EQ(geo[0].Laser, 405);
    EXPECT_EQ(geo[1].Laser, 488);
}

TEST_F(TrainingTest, InfoTextFollowsTheNumberOfKnownDyes) {
    InstallTwoInstruments();
    struct Case {
        int dyes;
        QString info;
        bool train;
    };
    // From these cases: 2 known dyes disable Train, 3 and 9 warn that the fit will be rough, and
    // 10 gives the plain count.
    const Case cases[] = {
        {3, "3 dyes to train on. Few - expect the function to be rough.", true},
        {9, "9 dyes to train on. Few - expect the function to be rough.", true},
        {10, "10 dyes to train on.", true},
        {2, "Too few dyes Lumora knows to train on: 2.", false},
    };
    for (const Case& c : cases) {
        TDeviceTrainForm form(nullptr, {Config("Spectro", "7", kNamedPars, c.dyes)}, nullptr);
        EXPECT_EQ(form.Info()->text(), c.info) << c.dyes;
        EXPECT_EQ(form.TrainBtn()->isEnabled(), c.train) << c.dyes;
    }
}

TEST_F(TrainingTest, UnmatchedDyesComeBeforeTheReplacedFunction) {
    InstallTwoInstruments();
    // Holds one function under the lowercase device "spectro". The expected info text shows it
    // still counts as the function being replaced for "Spectro" with S/N 7.
    spectra::TDeviceFunctions store(File("fns"));
    auto f = std::make_unique<spectra::TDeviceFunction>("spectro", "7", kNamedPars,
                                                        std::vector<TChannelGeometry>(2));
    // The training time is set by hand so the dialog's date can be compared with QLocale's short
    // format of the same moment.
    f->TrainedAt =
        common::ComposeDateTime(common::EncodeDate(2026, 3, 4), common::EncodeTime(10, 20, 0, 0));
    store.AddOrReplace(std::move(f));
    // The first configuration has two unmatched dyes and a stored function; the second has
    // neither. Together they show that the info text follows the selected row.
    TDeviceTrainForm form(nullptr,
                          {Config("Spectro", "7", kNamedPars, 12, {"A", "B"}),
                           Config("Spectro", "8", kNamedPars, 12)},
                          &store);
    const QDateTime trained(QDate(2026, 3, 4), QTime(10, 20));
    EXPECT_EQ(form.Info()->text(),
              "12 dyes to train on. Not in Lumora: A, B. Replaces the function trained " +
                  QLocale().toString(trained, QLocale::ShortFormat) + ".");
    // Grid columns as checked here: 1 is S/N, 2 is the parameter count, 3 the spectra, 4 the dyes,
    // 5 the date of the stored function and 6 the assay names.
    QAbstractItemModel& model = *form.Grid()->model();
    EXPECT_EQ(model.index(0, 5).data().toString(),
              QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat));
    EXPECT_EQ(model.index(1, 5).data().toString(), "");
    EXPECT_EQ(model.index(0, 2).data().toString(), "2");
    EXPECT_EQ(model.index(0, 3).data().toString(), "24");
    EXPECT_EQ(model.index(0, 4).data().toString(), "12");
    EXPECT_EQ(model.index(0, 6).data().toString(), "Spectro assays");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "S/N");

    // Row 1 (S/N 8) has no stored function and no unmatched dyes, so only the dye count remains.
    form.Grid()->selectRow(1);
    EXPECT_EQ(form.SelectedIndex(), 1);
    EXPECT_EQ(form.Info()->text(), "12 dyes to train on.");

    TDeviceTrainForm withoutStore(nullptr, {Config("Spectro", "7", kNamedPars, 12)}, nullptr);
    EXPECT_EQ(withoutStore.Info()->text(), "12 dyes to train on.");
    EXPECT_EQ(withoutStore.Grid()->model()->index(0, 5).data().toString(), "");
}

TEST_F(TrainingTest, NoGeometryAndNoConfigurationsKeepTrainDisabled) {
    InstallTwoInstruments();
    // FL1 to FL3 carry no wavelengths, and both installed instruments have two bands, not three.
    // So no geometry is offered, the combo is disabled and Train stays off.
    TDeviceTrainForm form(nullptr, {Config("Box", "1", {"FL1", "FL2", "FL3"}, 12)}, nullptr);
    EXPECT_EQ(form.Geometry()->count(), 0);
    EXPECT_FALSE(form.Geometry()->isEnabled());
    EXPECT_FALSE(form.TrainBtn()->isEnabled());
    EXPECT_EQ(form.Info()->text(), "No channel geometry: the parameter names carry no wavelengths, "
                                   "and no device in Lumora/Devices has 3 bands.");

    // With no configurations nothing is selected (-1) and Train is off.
    TDeviceTrainForm empty(nullptr, {}, nullptr);
    EXPECT_EQ(empty.SelectedIndex(), -1);
    EXPECT_EQ(empty.Info()->text(), "The spectrum collection has no spectra.");
    EXPECT_FALSE(empty.TrainBtn()->isEnabled());

    // Only Cancel leaves it: Execute gives False.
    TDeviceConfig config;
    std::vector<TChannelGeometry> geo;
    QString source;
    // The callback runs once the modal dialog is up. Return on the grid is ignored while Train is
    // disabled, so only Cancel closes the dialog, and Execute returns false.
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<TDeviceTrainForm*>(w);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->Grid(), Qt::Key_Return); // Train is disabled: nothing
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(dialog->CancelBtn(), Qt::LeftButton);
    });
    EXPECT_FALSE(TDeviceTrainForm::Execute(nullptr, {}, nullptr, config, geo, source));
}

TEST_F(TrainingTest, EnterAndDoubleClickTrainOnlyWhileTrainIsEnabled) {
    InstallTwoInstruments();
    // Row 0 has 2 dyes (Train off) and row 1 has 5 (Train on); the form starts on row 0.
    TDeviceTrainForm form(
        nullptr, {Config("Spectro", "7", kNamedPars, 2), Config("Spectro", "8", kNamedPars, 5)},
        nullptr);
    form.show();
    ASSERT_FALSE(form.TrainBtn()->isEnabled());
    // Neither Return nor a double-click accepts while Train is disabled: the dialog stays open and
    // its result stays Rejected.
    QTest::keyClick(form.Grid(), Qt::Key_Return);
    form.GridCellDblClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    form.Grid()->selectRow(1);
    ASSERT_TRUE(form.TrainBtn()->isEnabled());
    // Once Train is enabled, Return accepts the dialog and hides it.
    QTest::keyClick(form.Grid(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The result is reset and the form shown again, so the double-click path is proven to accept
    // on its own.
    form.setResult(QDialog::Rejected);
    form.show();
    form.GridCellDblClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(TrainingTest, ExecuteReturnsTheChosenConfigurationAndInstrumentGeometry) {
    InstallTwoInstruments();
    const std::vector<TDeviceConfig> configs = {Config("Spectro", "7", kNamedPars, 2),
                                                Config("Spectro", "8", kNamedPars, 5)};
    const QString shots = lumora::support::ShotFolder();
    // Picks row 1 (S/N 8) and geometry 1 (Spectro One), then presses Train. A screenshot is taken
    // only when ShotFolder gives a folder.
    WhenModal([shots](QWidget* w) {
        auto* dialog = qobject_cast<TDeviceTrainForm*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Grid()->selectRow(1);
        dialog->Geometry()->setCurrentIndex(1);
        if (!shots.isEmpty())
            dialog->grab().save(shots + "/training_dialog_small.png");
        QTest::mouseClick(dialog->TrainBtn(), Qt::LeftButton);
    });
    TDeviceConfig config;
    std::vector<TChannelGeometry> geo;
    QString source;
    ASSERT_TRUE(TDeviceTrainForm::Execute(nullptr, configs, nullptr, config, geo, source));
    // Execute hands back the chosen row's configuration, the instrument name without its suffix as
    // the source, and that instrument's two bands with laser 405.
    EXPECT_EQ(config.SN, "8");
    EXPECT_EQ(source, "Spectro One");
    ASSERT_EQ(geo.size(), 2u);
    EXPECT_EQ(geo[0].Laser, 405);
}

// --- the Training command on the sample measured-spectra database ---

class TrainingCommandTest : public TrainingTest {
protected:
    // GTEST_SKIP here ends SetUp early, yet TearDown still runs. previousThreads then stays 0,
    // which TearDown relies on to leave the pool untouched.
    void SetUp() override {
        TrainingTest::SetUp();
        const QString data = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);
        if (!QFileInfo::exists(data + "/LumoraDB.stream") ||
            !QFileInfo::exists(data + "/SpectrumDB.DB"))
            GTEST_SKIP() << "sample data not built";
        // Opening a database writes to it (journal mode); work on a copy.
        database = File("SpectrumDB.DB");
        ASSERT_TRUE(QFile::copy(data + "/SpectrumDB.DB", database));
        library.LoadFromFile(data + "/LumoraDB.stream");
        previousThreads = QThreadPool::globalInstance()->maxThreadCount();
        // Two threads match the two tasks HoldThePool starts, so those tasks fill the pool
        // completely.
        QThreadPool::globalInstance()->setMaxThreadCount(2);
    }
    void TearDown() override {
        // Restores the pool only when SetUp got far enough to save its size.
        if (previousThreads > 0)
            QThreadPool::globalInstance()->setMaxThreadCount(previousThreads);
        TrainingTest::TearDown();
    }
    QString database;
    spectra::TLumoraList library;
    int previousThreads = 0;
};

TEST_F(TrainingCommandTest, TrainsOnATwoThreadPoolAndAddsTheFunction) {
    spectra::TDeviceFunctions store(File("fns"));
    QWidget window;
    // The window is the command's parent, so its progress box can take a parent too.
    DeviceTrainingCommand command(&window);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    std::vector<int> signalled;
    QObject::connect(&command, &DeviceTrainingCommand::FunctionTrained,
                     [&](int index) { signalled.push_back(index); });
    std::vector<int> positions;
    std::optional<QString> caption;
    // Watch the box while it is up.
    QTimer::singleShot(0, [&] {
        if (TProgressForm* box = command.ProgressBox()) {
            caption = box->windowTitle();
            QObject::connect(box->ProgressBar(), &QProgressBar::valueChanged,
                             [&](int v) { positions.push_back(v); });
        }
    });
    // Run returns the index of the added function (0 in an empty store) and emits FunctionTrained
    // with the same index.
    const int index = command.Run(database, &library, store);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(signalled, std::vector<int>({0}));
    ASSERT_EQ(store.Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(store[0].FileName));
    EXPECT_EQ(store[0].GeometrySource, "Parameter names");
    EXPECT_FALSE(store[0].Regime.isEmpty());
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(*caption, "Training " + store[0].Caption());
    // Progress arrived in order and the box closed itself after the last one.
    ASSERT_FALSE(positions.empty());
    // Progress values arrive in rising order and end at 100.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 100);
    // The box outlives the run: it is hidden, its label starts with "100%   loss ", its Cancel is
    // disabled, and the only message shown is the function's summary.
    TProgressForm* box = command.ProgressBox();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->Value()->text().startsWith("100%   loss "));
    EXPECT_FALSE(box->CancelBtn()->isEnabled()); // the action is gone after the run
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0), store[0].Summary());
}

// Both pool threads are held until the returned promise is kept, so that a training started
// meanwhile cannot begin before the test has acted on its box.
std::promise<void> HoldThePool() {
    // A shared future lets both pool tasks wait on the one promise. The loop count matches the
    // two-thread limit set in SetUp, so a training queued afterwards has no free thread until
    // set_value is called.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 2; ++i)
        QThreadPool::globalInstance()->start([released] { released.wait(); });
    return release;
}

TEST_F(TrainingCommandTest, CancelStopsTheRunSilently) {
    spectra::TDeviceFunctions store(File("fns"));
    // No parent window: the box is created without one.
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    std::promise<void> release = HoldThePool();
    QTimer::singleShot(0, [&] {
        TProgressForm* box = command.ProgressBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // Cancel only asks the run to stop. The box says "Cancelling..." and stays open until the
        // run ends, which cannot happen before the pool is released.
        QTest::mouseClick(box->CancelBtn(), Qt::LeftButton);
        EXPECT_EQ(box->Info()->text(), "Cancelling...");
        EXPECT_TRUE(box->isVisible()); // open until the run ends it
        release.set_value();
    });
    // A cancelled run returns -1, adds nothing and shows no message.
    EXPECT_EQ(command.Run(database, &library, store), -1);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(ui->Calls().empty());
    EXPECT_FALSE(command.ProgressBox()->isVisible());
}

TEST_F(TrainingCommandTest, ALateEndNoticeOfAClosedRunCannotCloseTheNextBox) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    std::promise<void> release = HoldThePool();
    // Closing the box ends its modal loop at once; the run's own end notice comes later.
    QTimer::singleShot(0, [&] {
        // close() ends the box's modal loop at once, so Run returns -1 while the training may
        // still be queued behind the held pool.
        command.ProgressBox()->close();
        release.set_value();
    });
    EXPECT_EQ(command.Run(database, &library, store), -1);
    EXPECT_TRUE(ui->Calls().empty());
    // That notice is still queued when the next run shows the box.
    EXPECT_EQ(command.Run(database, &library, store), 0);
    EXPECT_EQ(store.Count(), 1);
}

TEST_F(TrainingCommandTest, RefusesWhatCannotBeTrained) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);

    // A missing database file is reported with its path, and the run returns -1.
    EXPECT_EQ(command.Run(File("none.DB"), &library, store), -1);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              "There is no spectrum collection to train on: " + File("none.DB"));

    ui->ClearCalls();
    spectra::TLumoraList empty;
    // An empty or null library ends the run with no message.
    EXPECT_EQ(command.Run(database, &empty, store), -1);
    EXPECT_EQ(command.Run(database, nullptr, store), -1);
    EXPECT_TRUE(ui->Calls().empty());
    // TrainingLibrary returns whichever of the two libraries is non-empty, trying the first before
    // the second, and null when neither has dyes.
    EXPECT_EQ(DeviceTrainingCommand::TrainingLibrary(&empty, &library), &library);
    EXPECT_EQ(DeviceTrainingCommand::TrainingLibrary(&library, &empty), &library);
    EXPECT_EQ(DeviceTrainingCommand::TrainingLibrary(&empty, nullptr), nullptr);

    // A library that knows only two of the measured dyes: too few.
    TDeviceConfig chosen;
    std::vector<TChannelGeometry> geo;
    QString source;
    // Finds the configuration and geometry the command would train on, so a two-dye library can be
    // cut down to that configuration's first two dyes.
    ASSERT_TRUE(support::PickFirstNamedConfiguration(
        spectra::BuildDeviceConfigs(spectra::OpenSpectrumCollectionInstance(database), library),
        nullptr, chosen, geo, source));
    spectra::TLumoraList two;
    for (int k = 0; k < 2; ++k) {
        auto dye = std::make_unique<spectra::TQZSpectrum>();
        dye->Assign(library.Items(library.IndexOf(chosen.Dyes[k])));
        two.Add(std::move(dye));
    }
    // The chooser returns that same configuration and geometry from the fresh list, so the run
    // reaches the dye-count check with only two known dyes.
    command.SetChooser([&](const std::vector<TDeviceConfig>& configs,
                           const spectra::TDeviceFunctions*, TDeviceConfig& config,
                           std::vector<TChannelGeometry>& g, QString& s) {
        for (const TDeviceConfig& c : configs)
            if (c.Device == chosen.Device && c.SN == chosen.SN && c.Pars == chosen.Pars) {
                config = c;
                g = geo;
                s = source;
                return true;
            }
        return false;
    });
    EXPECT_EQ(command.Run(database, &two, store), -1);
    ASSERT_EQ(ui->Calls().size(), 1u);
    // The refusal names device and S/N and states how many dyes are known.
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              QStringLiteral("%1 %2: 2 dyes Lumora knows - too few to train on.")
                  .arg(chosen.Device, chosen.SN));
    EXPECT_EQ(store.Count(), 0);
}

// The whole command as a user meets it: the training dialog lists the sample database's
// configurations, Train starts the run, and the progress box names it and follows it to the end.
// With LUMORA_SCREENSHOT_DIR set, both windows are saved as pictures too.
TEST_F(TrainingCommandTest, DialogAndProgressBoxOnTheSampleDatabase) {
    const QString shots = lumora::support::ShotFolder();
    spectra::TDeviceFunctions store(File("fns"));
    const std::vector<TDeviceConfig> configs =
        spectra::BuildDeviceConfigs(spectra::OpenSpectrumCollectionInstance(database), library);
    TDeviceConfig wanted;
    std::vector<TChannelGeometry> geo;
    QString source;
    ASSERT_TRUE(support::PickFirstNamedConfiguration(configs, nullptr, wanted, geo, source));
    // Grid row of the wanted configuration, found by device, S/N and parameters. The check that
    // listed equals configs.size() backs the assumption that the grid keeps this order.
    const int row = int(std::find_if(configs.begin(), configs.end(),
                                     [&](const TDeviceConfig& c) {
                                         return c.Device == wanted.Device && c.SN == wanted.SN &&
                                                c.Pars == wanted.Pars;
                                     }) -
                        configs.begin());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    DeviceTrainingCommand command(&window);
    int listed = -1;
    QString geometryChoice;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TDeviceTrainForm*>(w);
        ASSERT_NE(dialog, nullptr);
        // Lets pending events run before the grid is read and its row is selected.
        QApplication::processEvents();
        listed = dialog->Grid()->model()->rowCount();
        dialog->Grid()->selectRow(row);
        dialog->Geometry()->setCurrentIndex(0);
        geometryChoice = dialog->Geometry()->currentText();
        if (!shots.isEmpty())
            dialog->grab().save(shots + "/training_dialog.png");
        QTest::mouseClick(dialog->TrainBtn(), Qt::LeftButton);
    });
    // The progress box while it is up: its caption and what it says about the run.
    QString caption, info;
    // Polls every 2 ms while Run is inside its modal loops. It records the caption and info only
    // on the first tick that finds the box visible and saves one screenshot then.
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TProgressForm* box = command.ProgressBox();
        if (box == nullptr || !box->isVisible() || !caption.isEmpty())
            return;
        caption = box->windowTitle();
        info = box->Info()->text();
        if (!shots.isEmpty())
            box->grab().save(shots + "/training_progress.png");
    });
    watch.start();
    const int index = command.Run(database, &library, store);
    watch.stop();
    EXPECT_EQ(listed, int(configs.size()));
    EXPECT_EQ(geometryChoice, "Parameter names");
    ASSERT_EQ(index, 0);
    const spectra::TDeviceFunction& f = store[0];
    EXPECT_EQ(f.Device, wanted.Device);
    EXPECT_EQ(f.SN, wanted.SN);
    EXPECT_EQ(f.GeometrySource, "Parameter names");
    EXPECT_EQ(caption, "Training " + f.Caption());
    // Rebuilds the training set the run used, so the box's "N dyes, M channels" text can be
    // checked against its count and the geometry's size.
    const spectra::TTrainingSet ts = spectra::BuildTrainingSet(
        spectra::OpenSpectrumCollectionInstance(database), library, wanted, geo);
    EXPECT_EQ(info, QStringLiteral("%1 dyes, %2 channels").arg(ts.Count()).arg(geo.size()));
    EXPECT_EQ(command.ProgressBox()->ProgressBar()->value(), 100);
    EXPECT_FALSE(command.ProgressBox()->isVisible());
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0), f.Summary());
}

// A training that fails shows why, adds nothing and closes its box.
TEST_F(TrainingCommandTest, AFailedTrainingSaysWhyAndAddsNothing) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    // The trainer reports one progress step and then throws, so the failure path runs after the
    // box has shown progress.
    command.SetTrainer([](spectra::TDeviceFunction&, const spectra::TTrainingSet& ts,
                          const spectra::TTrainProgress& progress) -> bool {
        bool cancel = false;
        progress(1, 4, 0.5, cancel);
        throw lumora::Error(QStringLiteral("no fit for %1 dyes").arg(ts.Count()));
    });
    EXPECT_EQ(command.Run(database, &library, store), -1);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    EXPECT_TRUE(ui->Calls()[0].args.value(0).startsWith("The training failed: no fit for "))
        << ui->Calls()[0].args.value(0).toStdString();
    EXPECT_EQ(ui->Calls()[0].args.value(1), "Error");
    EXPECT_EQ(store.Count(), 0);
    // The failed run leaves no file behind in the store's folder.
    EXPECT_TRUE(QDir(File("fns")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(command.ProgressBox()->isVisible());

    // A failure that is no standard exception is named as unknown.
    ui->ClearCalls();
    // A thrown int is no standard exception and is reported as an unknown failure with the "Error"
    // caption.
    command.SetTrainer([](spectra::TDeviceFunction&, const spectra::TTrainingSet&,
                          const spectra::TTrainProgress&) -> bool { throw 42; });
    EXPECT_EQ(command.Run(database, &library, store), -1);
    const std::vector<common::RecordingUiServices::Call> unknown = {
        {"ShowMessage", {"The training failed: unknown failure", "Error"}}};
    EXPECT_EQ(ui->Calls(), unknown);

    // A training that gives up (false) says nothing, as a cancel does.
    ui->ClearCalls();
    // A trainer that returns false is treated like a cancel: -1, no message, nothing stored.
    command.SetTrainer([](spectra::TDeviceFunction&, const spectra::TTrainingSet&,
                          const spectra::TTrainProgress&) { return false; });
    EXPECT_EQ(command.Run(database, &library, store), -1);
    EXPECT_TRUE(ui->Calls().empty());
    EXPECT_EQ(store.Count(), 0);
}

// While a run's box is up, a second start is refused and the first run goes on to its end.
TEST_F(TrainingCommandTest, ASecondRunWaitsForTheOneInProgress) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    std::promise<void> release = HoldThePool();
    int second = 0;
    // Runs while the first run's box is up and its training is held. The second Run is refused
    // with an Information message, and the box stays visible.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(command.ProgressBox()->isVisible());
        second = command.Run(database, &library, store);
        EXPECT_TRUE(command.ProgressBox()->isVisible());
        release.set_value();
    });
    EXPECT_EQ(command.Run(database, &library, store), 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(store.Count(), 1);
    // Two messages come in order: the refusal, then the first run's summary once it finishes.
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0],
              (common::RecordingUiServices::Call{
                  "ShowMessage", {"Wait for the run in progress to finish.", "Information"}}));
    EXPECT_EQ(ui->Calls()[1].args.value(0), store[0].Summary());
}

// A measured-spectra database that cannot be read is named as such; no dialog opens.
TEST_F(TrainingCommandTest, AnUnreadableSpectrumCollectionIsReported) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    bool chooserAsked = false;
    command.SetChooser([&](const std::vector<TDeviceConfig>&, const spectra::TDeviceFunctions*,
                           TDeviceConfig&, std::vector<TChannelGeometry>&, QString&) {
        chooserAsked = true;
        return false;
    });
    const QString notADatabase = File("Broken.DB");
    // 4096 bytes of 'x' are not a readable database. The run stops before the chooser is asked,
    // and the message starts "Spectrum collection: " followed by more text.
    ASSERT_TRUE(support::WriteFile(notADatabase, QByteArray(4096, 'x')));
    EXPECT_EQ(command.Run(notADatabase, &library, store), -1);
    EXPECT_FALSE(chooserAsked);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_TRUE(ui->Calls()[0].args.value(0).startsWith("Spectrum collection: "))
        << ui->Calls()[0].args.value(0).toStdString();
    EXPECT_GT(ui->Calls()[0].args.value(0).size(), QString("Spectrum collection: ").size());
    EXPECT_EQ(ui->Calls()[0].args.value(1), "Error");
    EXPECT_EQ(store.Count(), 0);
}

// The new function picks eight well-separated sample dyes, and the spillover window compares
// their predicted signatures.
TEST_F(TrainingCommandTest, TrainedFunctionFeedsTheSpilloverWindow) {
    spectra::TDeviceFunctions store(File("fns"));
    DeviceTrainingCommand command(nullptr);
    command.SetChooser(&support::PickFirstNamedConfiguration);
    const int index = command.Run(database, &library, store);
    ASSERT_GE(index, 0);
    const spectra::TDeviceFunction& f = store[index];
    // Asks the trained function for 8 indices into the sample library. The loop below collects
    // those dyes in library order, with their names and colors.
    const std::vector<int> picked = f.FindSubset(library, 8);
    ASSERT_EQ(picked.size(), 8u);
    std::vector<const spectra::TQZSpectrum*> dyes;
    QStringList names;
    std::vector<common::TAlphaColor> colors;
    for (int i = 0; i < library.Count(); ++i)
        if (std::find(picked.begin(), picked.end(), i) != picked.end()) {
            dyes.push_back(library.Items(i));
            names << library[i].Dye();
            colors.push_back(library[i].Color());
        }
    TSpillOverMatrixForm form;
    // Feeds row-normalized predicted signatures to the spillover window. The checks expect 8 rows,
    // 9 columns, a head starting "E-RANK = " and "1" in each dye's own cell.
    form.ShowSignatures(names, colors, common::NormalizeRows(f.SpectrumMatrix(dyes)), f.Caption());
    EXPECT_EQ(form.windowTitle(), f.Caption());
    EXPECT_EQ(support::Child<common::TFCStringGrid>(form, "Grid").RowCount(), 8);
    EXPECT_EQ(support::Child<common::TFCStringGrid>(form, "Grid").ColumnCount(), 9);
    EXPECT_EQ(support::Child<common::TFCStringGrid>(form, "Grid").Heads(-1).left(9), "E-RANK = ");
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(support::Child<common::TFCStringGrid>(form, "Grid").Cells(r, r), "1") << r;
}

// The main window frees its child widgets (the progress box among them) before its other
// children (this command among them); the command must not reach for the freed box then.
TEST_F(TrainingCommandTest, AWindowThatFreesItsWidgetsFirstTakesTheBoxAndThenTheCommand) {
    // Deletes its direct child widgets in its own destructor, before QObject's base destructor
    // deletes the remaining children. The progress box therefore goes first and the non-widget
    // command second.
    class WidgetsFirstWindow : public QWidget {
    public:
        ~WidgetsFirstWindow() override {
            qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        }
    };
    spectra::TDeviceFunctions store(File("fns"));
    auto window = std::make_unique<WidgetsFirstWindow>();
    auto* command = new DeviceTrainingCommand(window.get());
    command->SetChooser(&support::PickFirstNamedConfiguration);
    command->SetTrainer(&support::TrainAtOnce);
    ASSERT_EQ(command->Run(database, &library, store), 0);
    QPointer<TProgressForm> box = command->ProgressBox();
    ASSERT_FALSE(box.isNull());
    // After the run the box is a child of the window, so deleting the window's widgets deletes it.
    EXPECT_EQ(box->parent(), window.get());

    QPointer<DeviceTrainingCommand> alive(command);
    // Deletes only the widgets. The box is gone, yet the command lives on and must report no box
    // instead of the freed one.
    qDeleteAll(window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    ASSERT_TRUE(box.isNull());
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(command->ProgressBox(), nullptr);
    // Destroying the window now deletes the command, its remaining child.
    window.reset();
    EXPECT_TRUE(alive.isNull());
}
