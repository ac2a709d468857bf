/*
 * Tests the program's start-up and shutdown. ModuleLifetime runs named start steps in order and
 * runs their stop steps in reverse when it leaves scope. If a start step throws, only the steps
 * already started are stopped. A stop step that throws is printed to stderr under its step name,
 * and the remaining steps still stop. Other tests check what the default steps provide while
 * running and what they clear or write at exit: settings, log, libraries, chart editor hook and
 * random seeds. The last tests check that exceptions reach the UI services as error messages, and
 * check window titles.
 */
#include "app/shell/lumora_application.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/table_library.h"
#include "app/update/update_command.h"
#include "chart/chart_windows.h"
#include "chart/kw_chart.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"
#include "common/lib_cblas.h"
#include "common/program_folders.h"
#include "common/random_numbers.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::common::RecordingUiServices;

namespace {

TEST(ModuleLifetime, StartsInOrderAndStopsInReverse) {
    QStringList trace;
    // Each step's start and stop lambdas append to the shared trace; name is captured by value so
    // every lambda keeps its own label.
    auto step = [&trace](const QString& name) {
        return app::ModuleStep{name, [&trace, name] { trace << "start " + name; },
                               [&trace, name] { trace << "stop " + name; }};
    };
    {
        // The inner scope makes the destructor run before the final check, so the stop entries
        // appear only after the block closes, in order c, b, a.
        app::ModuleLifetime modules({step("a"), step("b"), step("c")});
        EXPECT_EQ(trace, QStringList({"start a", "start b", "start c"}));
    }
    EXPECT_EQ(trace, QStringList({"start a", "start b", "start c", "stop c", "stop b", "stop a"}));
}

TEST(ModuleLifetime, AFailingStepStopsOnlyWhatAlreadyStarted) {
    QStringList trace;
    std::vector<app::ModuleStep> steps = {
        {"a", [&] { trace << "start a"; }, [&] { trace << "stop a"; }},
        {"b", [] { throw Error("b failed"); }, [&] { trace << "stop b"; }},
        {"c", [&] { trace << "start c"; }, [&] { trace << "stop c"; }},
    };
    // Step b throws inside the constructor after a has started, so a is stopped; b's stop is
    // skipped because its start never finished, and c never starts.
    EXPECT_THROW(app::ModuleLifetime modules(std::move(steps)), Error);
    EXPECT_EQ(trace, QStringList({"start a", "stop a"}));
}

// Each step finds made what it reads: the log takes its switches from the settings file the
// folders step opened, the reference library and the instrument list read the data folder, and
// at the end the IC50 options are written while the settings file is still open.
TEST(ModuleLifetime, TheProgramsStepsComeInDependencyOrder) {
    support::TempHome home;
    ASSERT_TRUE(home.isValid());
    QString ini;
    {
        // This first lifetime only finds the settings file path under the temporary home, so the
        // file can be filled before the real start-up reads it.
        app::ModuleLifetime first;
        ini = common::Folders().IniName;
    }
    ASSERT_FALSE(ini.isEmpty());
    // The log step must pick up this switch, which ShowWarning() then reports.
    ASSERT_TRUE(support::WriteFile(ini, "[Syslog]\nShowWarning=1\n"));
    ASSERT_TRUE(QDir().mkpath(home.DataDir()));
    // The library is saved where the reference library step reads it, so its count must equal
    // kDyes.size().
    app_test::MakeLibrary(app_test::kDyes)->SaveToFile(home.DataDir() + "LumoraDB.stream");
    // One device file named Cyto means the installed list must hold exactly that one entry.
    ASSERT_TRUE(support::WriteFile(home.DataDir() + "Devices/one.ini",
                                   "[Header]\nDeviceName=Cyto\n[405]\n450=50\n"));
    {
        app::ModuleLifetime modules;
        EXPECT_TRUE(common::ShowWarning());
        common::WarningMessage("kept");
        ASSERT_NE(common::LogLines(), nullptr);
        // The single warning gives a count of 1, so start-up leaves the log empty.
        EXPECT_EQ(common::LogLines()->Count(), 1);
        ASSERT_NE(spectra::ReferenceLibrary(), nullptr);
        EXPECT_EQ(spectra::ReferenceLibrary()->Count(), int(app_test::kDyes.size()));
        ASSERT_NE(spectra::InstalledDevices(), nullptr);
        ASSERT_EQ(spectra::InstalledDevices()->Count(), 1);
        EXPECT_EQ((*spectra::InstalledDevices())[0].DeviceName, "Cyto");
    }
    // The file is read after the block, once the stop steps have written the IC50 section.
    const QByteArray settings = support::ReadFile(ini);
    EXPECT_TRUE(settings.contains("[IC50]")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("OptAlgo=0")) << settings.toStdString();
}

TEST(ModuleLifetime, StartUpMakesThePerUserFolderWithItsSettingsFile) {
    using namespace lumora::common;
    // With no lifetime alive, the log does not exist yet.
    EXPECT_EQ(LogLines(), nullptr);
    {
        app::ModuleLifetime modules;
        const ProgramFolders& f = Folders();
        ASSERT_TRUE(f.DefaultIni);
        EXPECT_EQ(f.IniName, f.AppData + f.ExeName + ".ini");
        EXPECT_TRUE(QFile::exists(f.IniName));
        EXPECT_TRUE(f.IniName.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/"));
        ASSERT_NE(LogLines(), nullptr);
        ErrorMessage("x");
        EXPECT_EQ(LogLines()->Count(), 1);
        EXPECT_EQ(CBLASLoadCount(), 1); // bound whether or not the library is there
    }
    // Shutdown removes the log, unbinds CBLAS back to a count of zero and releases the settings
    // file.
    EXPECT_EQ(LogLines(), nullptr);
    EXPECT_EQ(CBLASLoadCount(), 0);
    EXPECT_FALSE(CBLASLoaded());
    EXPECT_FALSE(Folders().DefaultIni);
}

// Every chart of the program opens the chart editor on a double click that no handler took while
// the modules run; after shutdown nothing is left installed.
TEST(ModuleLifetime, ChartsOpenTheEditorWhileTheModulesRun) {
    support::TempHome home;
    ASSERT_TRUE(home.isValid());
    // Before start-up, no editor hook is installed.
    EXPECT_FALSE(chart::ChartWindows().Edit);
    {
        app::ModuleLifetime modules;
        EXPECT_TRUE(chart::ChartWindows().ShowSnapshot);
        chart::TKwChart chart;
        chart.resize(300, 200);
        QString seen;
        // The callback gets the modal dialog the double click opens, records its class and closes
        // it so the click call returns.
        support::WhenModal([&seen](QWidget* w) {
            seen = w->metaObject()->className();
            w->close();
        });
        // Click at the centre of the 300 by 200 chart, where no other handler takes it.
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, QPoint(150, 100));
        EXPECT_EQ(seen, "lumora::chart::TKwChartEdit");
    }
    EXPECT_FALSE(chart::ChartWindows().Edit);
    EXPECT_FALSE(chart::ChartWindows().ShowSnapshot);
}

TEST(ModuleLifetime, StartUpSetsTheFixedRandomSeeds) {
    // Seeding with other values first shows that the expected number comes from the seeds start-up
    // sets.
    lumora::common::SetRandomSeeds(1, 1);
    app::ModuleLifetime modules;
    EXPECT_EQ(lumora::common::RandomMWC32(), 4011902011u);
}

TEST(ModuleLifetime, EveryExitWritesTheIC50Options) {
    using namespace lumora::common;
    QString iniName;
    {
        app::ModuleLifetime modules;
        ASSERT_TRUE(Folders().DefaultIni);
        iniName = Folders().IniName;
        Folders().DefaultIni->EraseSection(u"IC50"); // earlier runs of this program wrote it
        Folders().DefaultIni->WriteString(u"IC50", u"OptAlgo", u"3"); // a stray value
        // Compute is absent before shutdown, so the value read later must come from the exit step.
        EXPECT_FALSE(IniFile(iniName).ValueExists(u"IC50", u"Compute"));
    }
    const IniFile ini(iniName);
    // All three options read 0 after exit, including OptAlgo, which replaced the stray 3.
    EXPECT_EQ(ini.ReadString(u"IC50", u"Compute", "-"), "0");
    EXPECT_EQ(ini.ReadString(u"IC50", u"LogScale", "-"), "0");
    EXPECT_EQ(ini.ReadString(u"IC50", u"OptAlgo", "-"), "0");
}

TEST(ModuleLifetime, AStepThatFailsAtExitIsReportedAndTheRestStillStop) {
    QStringList trace;
    std::vector<app::ModuleStep> steps = {
        {"a", [] {}, [&] { trace << "stop a"; }},
        {"settings", [] {},
         [] { throw Error("Cannot write file \"Lumora.ini\". No space left on device"); }},
    };
    // Stderr is captured because stop failures are printed there, prefixed by the step's name.
    testing::internal::CaptureStderr();
    { app::ModuleLifetime modules(std::move(steps)); }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace, QStringList({"stop a"}));
    EXPECT_NE(said.find("settings: Cannot write file \"Lumora.ini\". No space left on device"),
              std::string::npos)
        << said;
}

TEST(ModuleLifetime, TheRunTimeGeneratorIsSeededLast) {
    // Each start-up leaves the run-time generator freshly seeded from the clock, whatever the
    // steps before did with it.
    std::vector<int32_t> firsts;
    // Three runs of the clock-seeded generator must not all give the same first value; a chance
    // match of two is tolerated.
    for (int run = 0; run < 3; ++run) {
        app::ModuleLifetime modules;
        firsts.push_back(lumora::common::RuntimeRandomBelow(1 << 30));
    }
    EXPECT_FALSE(firsts[0] == firsts[1] && firsts[1] == firsts[2]);
    // The seed step must be last in StartupSteps, so no earlier step can disturb the generator.
    const auto steps = app::StartupSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().name, "run-time random seed");
}

TEST(LumoraApplication, AReportedExceptionIsShownByTheEventLoop) {
    auto recording = std::make_unique<RecordingUiServices>();
    RecordingUiServices* ui = recording.get();
    // The recording services replace the current ones, which are kept so the test can restore them
    // at the end.
    auto previous = common::SetUiServices(std::move(recording));
    try {
        throw Error("Cannot read the instrument list");
    } catch (...) {
        // This is called inside catch so the current exception is live; it queues the message
        // rather than showing it at once.
        app::ReportCurrentExceptionLater();
    }
    EXPECT_TRUE(ui->Calls().empty()); // the caller goes on first
    // Processing events delivers the queued message as one ShowMessage call with the text and an
    // "Error" caption.
    QCoreApplication::processEvents();
    const RecordingUiServices::Call shown{"ShowMessage",
                                          {"Cannot read the instrument list", "Error"}};
    EXPECT_EQ(ui->Calls(), std::vector<RecordingUiServices::Call>({shown}));
    common::SetUiServices(std::move(previous));
}

TEST(LumoraApplication, WindowTitlesCarryNoApplicationName) {
    // With a display name set, the window system layer appends it to every title; without one,
    // the display name follows the application name.
    const QString name = QCoreApplication::applicationName();
    // Renaming shows that the display name follows the application name. Restoring it then gives
    // "Lumora", so no separate display name is set.
    QCoreApplication::setApplicationName("Renamed");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Renamed");
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Lumora");
}

TEST(MainWindow, IsCaptionedLumora) {
    {
        app::MainWindow window;
        // The caption carries the version and no appended application name.
        EXPECT_EQ(window.windowTitle(), "Lumora V2.26");
    }
    app::DoneUpdateCheck(); // the check it started at start-up (no module table here)
}

// An object whose event handler fails, as a handler of a window may.
class FailingObject : public QObject {
public:
    // Only User events throw; all others go to the base handler.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw Error("Stream Read Error");
        return QObject::event(e);
    }
};

TEST(LumoraApplication, ShowsAnExceptionThatReachesTheEventLoop) {
    auto recording = std::make_unique<RecordingUiServices>();
    RecordingUiServices* ui = recording.get();
    auto previous = common::SetUiServices(std::move(recording));

    FailingObject object;
    // Posting and then flushing covers the queued path, while sendEvent covers the direct path.
    // Each failure is shown once, and sendEvent returns false.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object, QEvent::User);
    QEvent direct(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &direct));

    const RecordingUiServices::Call shown{"ShowMessage", {"Stream Read Error", "Error"}};
    // Two identical calls are expected, one for each delivery path.
    EXPECT_EQ(ui->Calls(), std::vector<RecordingUiServices::Call>({shown, shown}));
    common::SetUiServices(std::move(previous));
}

} // namespace
