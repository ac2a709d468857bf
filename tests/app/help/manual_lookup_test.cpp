/*
 * Tests where the user manual is looked for and how Help opens it, with the program folders placed
 * under a temporary home. FindManualDir checks the data folder's Manual before the program's
 * manual folder and accepts a folder only if it contains index.html. ShowManual either reports
 * that the manual is missing or starts a local server and opens that server's address.
 * OpenManualAddress sends each address to a local file, a browser or a warning. Every effect is
 * recorded by RecordingUiScope instead of being shown. TearDown stops the server and the help
 * window before releasing the program folders.
 */
#include "app/help/help_window.h"
#include "app/help/manual_lookup.h"
#include "app/services/manual_server.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::common::RecordingUiServices;

namespace {

// The program file lies in <tmp>/opt/bin/lumora, so the second manual folder is
// <tmp>/qzmanual/site; the data folder is <tmp>/Documents/Lumora.
class ManualLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        common::InitProgramFolders(tmp.path() + "/opt/bin/lumora");
    }
    void TearDown() override {
        app::DoneManualServer();
        app::DoneHelpWindow();
        common::DoneProgramFolders();
    }
    // Both folder paths end with a slash, the form FindManualDir returns.
    QString DataManual() const { return tmp.path() + "/Documents/Lumora/Manual/"; }
    QString ProgramManual() const { return tmp.path() + "/qzmanual/site/"; }
    // Writes a minimal page; an ASSERT inside this helper returns only from the helper, not from
    // the test.
    static void Page(const QString& file) {
        ASSERT_TRUE(support::WriteFile(file, "<html>manual</html>"));
    }

    support::TempHome tmp;
    support::RecordingUiScope ui;
};

TEST_F(ManualLookupTest, TheDataFoldersManualWins) {
    Page(DataManual() + "index.html");
    Page(ProgramManual() + "index.html");
    // When both folders have an index page, the data folder's manual is chosen.
    EXPECT_EQ(app::FindManualDir(), DataManual());
}

TEST_F(ManualLookupTest, AFolderWithoutIndexIsSkipped) {
    Page(DataManual() + "other.html");
    Page(ProgramManual() + "index.html");
    EXPECT_EQ(app::FindManualDir(), ProgramManual());
    // Once the program folder's index is removed, neither folder qualifies, and the result is an
    // empty string.
    QFile::remove(ProgramManual() + "index.html");
    EXPECT_EQ(app::FindManualDir(), "");
}

TEST_F(ManualLookupTest, AMissingManualSaysWhereItBelongs) {
    // No page exists, so ShowManual reports where the manual belongs and does not start the
    // server.
    app::ShowManual();
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    EXPECT_EQ(ui->Calls()[0].args[0], "The Lumora user manual was not found. It is installed in\n" +
                                          tmp.path() + "/Documents/Lumora/Manual");
    EXPECT_FALSE(app::ManualServerRunning());
}

// Offscreen there is no embedded browser: the served front page opens in the default browser,
// and the server answers on it.
TEST_F(ManualLookupTest, WithoutTheEmbeddedBrowserTheServedPageOpensOutside) {
    Page(DataManual() + "index.html");
    ASSERT_FALSE(app::WebEngineAvailable());
    app::ShowManual();
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "OpenUrl");
    EXPECT_EQ(ui->Calls()[0].args[0], app::ManualServerURL("index.html"));
    EXPECT_TRUE(app::ManualServerRunning());
    // Pressing Help again keeps the same server.
    const QString first = app::ManualServerURL("index.html");
    app::ShowManual();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].args[0], first);
}

TEST_F(ManualLookupTest, FileAddressesOpenAsLocalFiles) {
    // A file URL opens as a local path, an http address opens in the browser, and the ftp address
    // ends in a warning.
    app::OpenManualAddress(QUrl::fromLocalFile(DataManual() + "index.html").toString());
    app::OpenManualAddress("http://127.0.0.1:1234/index.html");
    app::OpenManualAddress("ftp://example.org/index.html");
    ASSERT_EQ(ui->Calls().size(), 3u);
    EXPECT_EQ(ui->Calls()[0],
              (RecordingUiServices::Call{"OpenLocalPath", {DataManual() + "index.html"}}));
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{"OpenUrl", {"http://127.0.0.1:1234/index.html"}}));
    // A link that no browser takes is not dropped in silence.
    EXPECT_EQ(
        ui->Calls()[2],
        (RecordingUiServices::Call{
            "ShowMessage", {"No web browser could open ftp://example.org/index.html", "Warning"}}));
}

// No default browser on the machine: the Help command says so instead of doing nothing.
TEST_F(ManualLookupTest, WithoutAnyBrowserHelpSaysSo) {
    Page(DataManual() + "index.html");
    // The recorder now reports every OpenUrl as failed, so ShowManual must follow the attempt with
    // a warning.
    ui->SetUrlResult(false);
    app::ShowManual();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0].name, "OpenUrl");
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{
                  "ShowMessage",
                  {"No web browser could open " + app::ManualServerURL("index.html"), "Warning"}}));
}

} // namespace
