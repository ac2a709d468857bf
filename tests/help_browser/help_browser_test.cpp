// The help window with its embedded browser, on a real (virtual) display.
#include "app/help/help_window.h"
#include "app/help/manual_lookup.h"
#include "app/services/manual_server.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace lumora;
using lumora::common::RecordingUiServices;

namespace {

// TempHome puts the home folder and a fake install path under a temporary folder. RecordingUiScope
// records the UI service calls instead of opening a browser or a message box.
class HelpBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        common::InitProgramFolders(tmp.path() + "/opt/bin/lumora");
    }
    // TearDown ends the help window, the manual server and the program folders, so the next test
    // starts without the earlier window or server.
    void TearDown() override {
        app::DoneHelpWindow();
        app::DoneManualServer();
        common::DoneProgramFolders();
    }
    // The trailing slash lets Page append a bare file name.
    QString Manual() const { return tmp.path() + "/Documents/Lumora/Manual/"; }
    void Page(const QString& name, const QByteArray& html) {
        ASSERT_TRUE(support::WriteFile(Manual() + name, html));
    }
    void WriteTwoPages() {
        Page("index.html", "<html><head><title>Front</title></head><body><h1>Front</h1>"
                           "<a id=next href=\"page2.html\">next</a></body></html>");
        Page("page2.html", "<html><head><title>Second</title></head><body>second</body></html>");
    }
    // Waits until the browser has loaded a page with the given title.
    bool WaitForTitle(const QString& title) {
        // The wait polls up to 400 × 50 ms = 20 s. On failure it reports the URL and title the
        // browser actually reached.
        auto* view = app::HelpWindow()->Browser();
        for (int i = 0; i < 400 && view->title() != title; ++i)
            QTest::qWait(50);
        QTest::qWait(100); // let the history and the buttons follow
        if (view->title() != title)
            ADD_FAILURE() << "at " << view->url().toString().toStdString() << " titled "
                          << view->title().toStdString();
        return view->title() == title;
    }

    support::TempHome tmp;
    support::RecordingUiScope ui;
};

TEST_F(HelpBrowserTest, ShowsTheServedManualWithWorkingNavigation) {
    ASSERT_TRUE(app::WebEngineAvailable());
    WriteTwoPages();
    app::ShowManual();
    // The manual opened in the embedded window, so no OpenUrl or other UI call may be recorded.
    EXPECT_TRUE(ui->Calls().empty()) << "the manual must not go to the default browser";
    app::THelpWindow* window = app::HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Lumora User Manual");
    // With WA_QuitOnClose off, closing the help window does not count toward quitting the
    // application.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    const QString home = app::ManualServerURL("index.html");
    EXPECT_EQ(window->Home(), home);
    ASSERT_TRUE(WaitForTitle("Front"));
    // On the first page there is no history, so both Back and Forward are disabled.
    EXPECT_FALSE(window->BackBtn()->isEnabled());
    EXPECT_FALSE(window->FwdBtn()->isEnabled());

    // (A link clicked by a script, without a user's gesture, would not count for Back.)
    window->NavigateTo(app::ManualServerURL("page2.html"));
    ASSERT_TRUE(WaitForTitle("Second"));
    EXPECT_TRUE(window->BackBtn()->isEnabled());
    EXPECT_FALSE(window->FwdBtn()->isEnabled());

    QTest::mouseClick(window->BackBtn(), Qt::LeftButton);
    ASSERT_TRUE(WaitForTitle("Front"));
    EXPECT_FALSE(window->BackBtn()->isEnabled());
    EXPECT_TRUE(window->FwdBtn()->isEnabled());

    QTest::mouseClick(window->FwdBtn(), Qt::LeftButton);
    ASSERT_TRUE(WaitForTitle("Second"));
    QTest::mouseClick(window->HomeBtn(), Qt::LeftButton);
    ASSERT_TRUE(WaitForTitle("Front"));
    EXPECT_EQ(window->Browser()->url().toString(), home);

    // The external button sends the current page, here the home URL, to OpenUrl.
    QTest::mouseClick(window->ExtBtn(), Qt::LeftButton);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0], (RecordingUiServices::Call{"OpenUrl", {home}}));

    // A machine without a web browser: the button says so.
    ui->SetUrlResult(false);
    QTest::mouseClick(window->ExtBtn(), Qt::LeftButton);
    ASSERT_EQ(ui->Calls().size(), 3u);
    EXPECT_EQ(ui->Calls()[2],
              (RecordingUiServices::Call{"ShowMessage",
                                         {"No web browser could open " + home, "Warning"}}));
}

TEST_F(HelpBrowserTest, HelpAgainReusesTheWindowAndItsHistory) {
    WriteTwoPages();
    app::ShowManual();
    app::THelpWindow* window = app::HelpWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForTitle("Front"));
    window->NavigateTo(app::ManualServerURL("page2.html"));
    ASSERT_TRUE(WaitForTitle("Second"));

    // Closing only hides the window, so the next ShowManual shows the same object again.
    window->close();
    EXPECT_FALSE(window->isVisible());
    app::ShowManual();
    EXPECT_EQ(app::HelpWindow(), window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(WaitForTitle("Front"));
    // Loading home again after Second leaves the history as Front, Second, Front, so Back stays
    // enabled.
    EXPECT_TRUE(window->BackBtn()->isEnabled());
    EXPECT_EQ(window->Home(), app::ManualServerURL("index.html"));
    // A new caption makes the next page the new home.
    ASSERT_TRUE(app::ShowHelpPage(app::ManualServerURL("page2.html"), "Other"));
    EXPECT_EQ(window->Home(), app::ManualServerURL("page2.html"));
}

// A browser whose page process dies sends the page to the default browser, and later pages go
// there directly for the rest of the run.
TEST_F(HelpBrowserTest, ACrashedBrowserFallsBackToTheDefaultBrowser) {
    WriteTwoPages();
    app::ShowManual();
    ASSERT_NE(app::HelpWindow(), nullptr);
    ASSERT_TRUE(WaitForTitle("Front"));
    const qint64 pid = app::HelpWindow()->Browser()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    for (int i = 0; i < 400 && ui->Calls().empty(); ++i)
        QTest::qWait(50);
    ASSERT_FALSE(ui->Calls().empty()) << "the page process did not end";
    EXPECT_EQ(ui->Calls()[0].name, "OpenUrl");
    EXPECT_FALSE(app::HelpWindow()->isVisible());
    // ShowHelpPage now returns false with no call recorded, because exactly one call is present
    // before ShowManual adds the second.
    EXPECT_FALSE(app::ShowHelpPage(app::ManualServerURL("page2.html"), "Lumora User Manual"));
    app::ShowManual();
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{"OpenUrl", {app::ManualServerURL("index.html")}}));
}

// The real manual of the repository in the help window; the picture is kept for a look when
// LUMORA_SCREENSHOT_DIR names a folder.
TEST_F(HelpBrowserTest, ShowsTheShippedManual) {
    // The page is opened as a local file URL, not through the manual server. The test is skipped
    // when LUMORA_SOURCE_DIR holds no manual.
    const QString source = qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/docs/manual";
    if (!QFileInfo::exists(source + "/index.html"))
        GTEST_SKIP() << "no manual in " << source.toStdString();
    ASSERT_TRUE(app::ShowHelpPage(QUrl::fromLocalFile(source + "/index.html").toString(),
                                  "Lumora User Manual"));
    ASSERT_TRUE(WaitForTitle("Lumora User Manual"));
    // A further 500 ms gives the page time to render before the screen grab.
    QTest::qWait(500);
    const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QScreen* screen = app::HelpWindow()->screen();
        screen->grabWindow(app::HelpWindow()->winId()).save(dir + "/help_window.png");
    }
}

} // namespace
