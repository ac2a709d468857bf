// A user action that fails shows its error itself, once, and leaves the window usable: each
// failing action below is run the way its button or menu runs it, but without Qt's event
// delivery (QAction::trigger, QAbstractButton::click), so an error the handler did not catch
// would reach the test instead of the application object's last safety net.
#include "app/commands/commands.h"
#include "app/dye_table/dye_table_model.h"
#include "app/dye_table/dye_table_view.h"
#include "app/main_window_fixture.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/staining_panel/panel_editor.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "common/error.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

using namespace lumora;
using app::Command;
using app::MainWindow;
using common::RecordingUiServices;

namespace {

// Keeps the arguments of the ShowMessage calls only, in call order; as the checks below use them,
// item 0 is the text and item 1 the caption, such as "Error" or "Information".
std::vector<QStringList> Messages(const RecordingUiServices& ui) {
    std::vector<QStringList> out;
    for (const auto& call : ui.Calls())
        if (call.name == "ShowMessage")
            out.push_back(call.args);
    return out;
}

// Returns the first push button whose text equals the caption exactly, or null when there is none.
QPushButton* ButtonCaptioned(QWidget& parent, const QString& caption) {
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// ------------------------------------------------------------------------ the main window

class MainWindowErrors : public app_test::MainWindowFixture {
public:
    // A library of the fixture's dyes and the subsets folder are written before the window opens,
    // so every case starts with a loaded library; calls recorded during start-up are cleared so
    // each case sees only its own messages.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(home.DataDir() + "QZSubSets");
        app_test::MakeLibrary(app_test::kDyes)->SaveToFile(LibraryFile());
        OpenWindow();
        ASSERT_NE(window->State().Library(), nullptr);
        ui->ClearCalls();
    }
    // Triggers the command's action directly, so an error the handler let through would reach the
    // test as an exception.
    void Run(Command command) {
        support::Child<lumora::app::CommandSet>(*window).Action(command)->trigger();
    }
};

struct WindowCase {
    const char* name;
    // Prepares the failure (files, dialog answers) and runs the action.
    std::function<void(MainWindowErrors&, RecordingUiServices&)> act;
    // The start of the error message shown ("<home>" stands for the test's home folder).
    QString message;
};

// Gives the case its name in test output; the std::function member has nothing printable.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowErrorCase : public MainWindowErrors,
                            public ::testing::WithParamInterface<WindowCase> {};

TEST_P(MainWindowErrorCase, ShowsTheErrorOnceAndTheWindowGoesOn) {
    // Kept so the check below can tell whether a failed action swapped in another library.
    const QString libraryBefore = window->State().Library()->DBFile;
    ASSERT_NO_THROW(GetParam().act(*this, *ui));
    const auto shown = Messages(*ui);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(
        shown[0].value(0).startsWith(QString(GetParam().message).replace("<home>", home.path())))
        << shown[0].value(0).toStdString();
    EXPECT_EQ(shown[0].value(1), "Error");
    // Nothing was half replaced: the library shown is the one from before, and the window
    // still opens a library.
    ASSERT_NE(window->State().Library(), nullptr);
    EXPECT_EQ(window->State().Library()->DBFile, libraryBefore);
    ui->ClearCalls();
    // Opening the fixture's library again, with the file queued as the dialog's answer, must show
    // no message and load every dye: the window still works after the failure.
    ui->QueueAnswer(std::optional<QString>(LibraryFile()));
    Run(Command::OpenDb);
    EXPECT_TRUE(Messages(*ui).empty());
    ASSERT_NE(window->State().Library(), nullptr);
    EXPECT_EQ(window->State().Library()->Count(), int(app_test::kDyes.size()));
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, MainWindowErrorCase,
    ::testing::Values(
        WindowCase{"OpenDamagedLibrary",
                   [](MainWindowErrors& t, RecordingUiServices& ui) {
                       const QString file = t.home.path() + "/damaged.stream";
                       // Plain text in place of a library makes the open fail while reading the
                       // stream.
                       support::WriteFile(file, QByteArray("not a dye library at all"));
                       ui.QueueAnswer(std::optional<QString>(file));
                       t.Run(Command::OpenDb);
                   },
                   "\"<home>/damaged.stream\" is not a dye library, or it is damaged (Stream "
                   "Read Error"},
        WindowCase{"SaveIntoMissingFolder",
                   [](MainWindowErrors& t, RecordingUiServices& ui) {
                       // None of these folders exist, so creating the copy fails.
                       ui.QueueAnswer(
                           std::optional<QString>(t.home.path() + "/no/such/folder/copy.stream"));
                       t.Run(Command::SaveDb);
                   },
                   "Cannot create file"},
        WindowCase{"CheckListOfMissingFile",
                   [](MainWindowErrors& t, RecordingUiServices& ui) {
                       ui.QueueAnswer(std::optional<QString>(t.home.path() + "/missing.txt"));
                       // The table view's CheckList button asks for a file, answered here with one
                       // that does not exist.
                       auto* button = support::Child<lumora::app::DyeTableView>(*t.window)
                                          .findChild<QPushButton*>("CheckList");
                       ASSERT_NE(button, nullptr);
                       button->click();
                   },
                   "Cannot open file"},
        WindowCase{
            "SortOrderIntoUnwritableSettings",
            [](MainWindowErrors& t, RecordingUiServices&) {
                // A folder where the settings file was: it cannot be written.
                const QString ini = common::Folders().DefaultIni->FileName();
                // Removing the settings file and making a folder under its name makes any later
                // write to it fail.
                ASSERT_TRUE(QFile::remove(ini));
                ASSERT_TRUE(QDir().mkpath(ini));
                QHeaderView* header =
                    support::Child<QTableView>(support::Child<lumora::app::DyeTableView>(*t.window),
                                               "Grid")
                        .horizontalHeader();
                // Clicking the column that is already sorted reverses its order, which then has to
                // be stored in the unwritable settings.
                const int sorted =
                    support::Child<lumora::app::DyeTableView>(*t.window).Model().SortColumn();
                emit header->sectionClicked(sorted); // the other way round
            },
            "Cannot write file \""}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------ any bound command

TEST(CommandErrors, ABoundCommandThatFailsShowsItsErrorAndCanRunAgain) {
    support::RecordingUiScope ui;
    app::CommandSet commands;
    int runs = 0;
    // The handler throws a different kind of thing on each of its first three runs and returns
    // normally on the fourth.
    commands.Bind(Command::Export, [&] {
        ++runs;
        if (runs == 1)
            throw lumora::Error("Cannot create file \"a.csv\"");
        if (runs == 2)
            throw std::runtime_error("index out of range");
        if (runs == 3)
            throw 7; // not an exception class: said as such
    });
    QAction* action = commands.Action(Command::Export);
    // All four triggers run the handler; the fourth succeeds and so adds no message, which is why
    // three messages are expected.
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_THROW(action->trigger());
    EXPECT_EQ(runs, 4);
    // A thrown value that is not an exception class is shown as "Unknown error".
    EXPECT_EQ(Messages(*ui), (std::vector<QStringList>{{"Cannot create file \"a.csv\"", "Error"},
                                                       {"index out of range", "Error"},
                                                       {"Unknown error", "Error"}}));
}

// ------------------------------------------------------------------------ the panel editor

struct PanelCase {
    const char* name;
    const char* button;
    // The file the dialog answers with, below the test's folder.
    const char* file;
    QString message;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelEditorErrors : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelEditorErrors, ShowsTheErrorOnceAndTheEditorGoesOn) {
    support::RecordingUiScope ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The library and device folder live in a temporary folder, and the editor is opened on them
    // with an empty last argument.
    app_test::MakeLibrary(app_test::kDyes)->SaveToFile(dir.filePath("LumoraDB.stream"));
    spectra::TDevices devices(dir.filePath("Devices"));
    app::TPanelEdit edit(&devices, dir.filePath("LumoraDB.stream"), QString());
    // A title is set first so that a failed action which reset or reloaded the editor would be
    // seen in it.
    edit.TitleEdit()->setText("Kept");
    QPushButton* button = ButtonCaptioned(edit, GetParam().button);
    ASSERT_NE(button, nullptr);

    // The queued path is the file dialog's answer to the button under test.
    ui->QueueAnswer(std::optional<QString>(dir.filePath(GetParam().file)));
    ASSERT_NO_THROW(button->click());
    const auto shown = Messages(*ui);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].value(0).startsWith(GetParam().message))
        << shown[0].value(0).toStdString();
    EXPECT_EQ(shown[0].value(1), "Error");
    EXPECT_EQ(edit.TitleEdit()->text(), "Kept");

    // The editor still exports and imports.
    ui->ClearCalls();
    // One good file serves both ways: export writes it, then import reads it back.
    const QString good = dir.filePath("panel.csv");
    ui->QueueAnswer(std::optional<QString>(good));
    ButtonCaptioned(edit, "Export")->click();
    ui->QueueAnswer(std::optional<QString>(good));
    ButtonCaptioned(edit, "Import")->click();
    // Only the export reports; the import of a sound file shows nothing.
    EXPECT_EQ(Messages(*ui),
              (std::vector<QStringList>{{"The panel was written to " + good, "Information"}}));
    EXPECT_TRUE(QFileInfo::exists(good));
    // The imported panel carries the title it was exported with, so the title is unchanged.
    EXPECT_EQ(edit.TitleEdit()->text(), "Kept");
}

// One import that cannot open its file and one export that cannot create its file.
INSTANTIATE_TEST_SUITE_P(Buttons, PanelEditorErrors,
                         ::testing::Values(PanelCase{"ImportMissingFile", "Import", "missing.csv",
                                                     "Cannot open file"},
                                           PanelCase{"ExportIntoMissingFolder", "Export",
                                                     "no/such/panel.csv", "Cannot create file"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
