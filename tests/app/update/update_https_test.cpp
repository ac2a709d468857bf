// The update check against a loopback HTTPS server whose certificate comes from a test
// certificate authority (tests/app/data/update_tls).
#include "app/services/https_client.h"
#include "app/services/update_check.h"
#include "app/services/update_transport.h"
#include "app/update/update_command.h"
#include "app/update/update_dialog.h"
#include "common/error.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/offline_update_transport.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace lumora;
using namespace lumora::app;
using lumora::common::RecordingUiServices;

namespace {

// Reads the test certificate, key and authority from the source tree, so LUMORA_SOURCE_DIR must
// point at it.
QString TlsFile(const char* name) {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/app/data/update_tls/" + name;
}

// One canned answer; a non-empty location is sent as a Location header, so status 302 with a
// location acts as a redirect.
struct Page {
    int status = 200;
    std::string body;
    std::string type = "text/html";
    std::string location;
};

// An HTTPS server on 127.0.0.1 answering from a table of pages.
class TestServer {
public:
    TestServer()
        : server_(TlsFile("server.pem").toLocal8Bit().constData(),
                  TlsFile("server.key").toLocal8Bit().constData()) {
        // The pre-routing handler answers every request itself and returns Handled, so no routes
        // are registered and unknown paths get 404. It runs on the server's threads, hence the
        // lock around the page table and the request count.
        server_.set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex_);
                ++requests_;
                const auto it = pages_.find(req.path);
                if (it == pages_.end()) {
                    res.status = 404;
                    res.set_content("missing", "text/plain");
                } else {
                    res.status = it->second.status;
                    if (!it->second.location.empty())
                        res.set_header("Location", it->second.location);
                    res.set_content(it->second.body, it->second.type.c_str());
                }
                return httplib::Server::HandlerResponse::Handled;
            });
        // Binds a free port on loopback only; a port below 1 makes Valid false.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks, so it runs on its own thread, and the loop waits until the
        // server accepts so no test connects too early.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop ends listen_after_bind; it must come before join, or the join would wait forever.
    ~TestServer() {
        server_.stop();
        thread_.join();
    }
    void Set(const std::string& path, Page page) {
        std::lock_guard lock(mutex_);
        pages_[path] = std::move(page);
    }
    int Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    QString Url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    bool Valid() const { return server_.is_valid() && port_ > 0; }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    int requests_ = 0;
};

// Trusts the authority that signed server.pem; the default options do not.
HttpsOptions TrustTestCa() {
    HttpsOptions o;
    o.caFile = TlsFile("ca.pem");
    return o;
}

TEST(HttpsClient, VerifiesTheServerAndTakesOnly2xx) {
    TestServer server;
    ASSERT_TRUE(server.Valid());
    // Both bodies must read as the same text: one declares ISO-8859-1 in its content type, the
    // other carries UTF-8 with no charset.
    server.Set("/a", {200, "caf\xe9", "text/plain; charset=iso-8859-1"});
    server.Set("/u", {200, "caf\xc3\xa9", "text/plain"});
    // A redirect is followed only to https; the http target below must throw.
    server.Set("/to-https", {302, "", "text/plain", server.Url("/a").toStdString()});
    server.Set("/to-http",
               {302, "", "text/plain", server.Url("/a").replace("https:", "http:").toStdString()});
    server.Set("/gone", {410, "gone"});
    const HttpsClient client(TrustTestCa());
    EXPECT_EQ(client.GetText(server.Url("/a")), QString::fromUtf8("café"));
    EXPECT_EQ(client.GetText(server.Url("/u")), QString::fromUtf8("café"));
    EXPECT_EQ(client.GetText(server.Url("/to-https")), QString::fromUtf8("café"));
    EXPECT_THROW(client.GetText(server.Url("/to-http")), Error);
    EXPECT_THROW(client.GetText(server.Url("/gone")), Error);
    EXPECT_THROW(client.GetText(server.Url("/nothing")), Error);

    // Without the test authority the certificate is not trusted.
    EXPECT_THROW(HttpsClient().GetText(server.Url("/a")), Error);
    // Plain http is refused before any connection.
    const int before = server.Requests();
    EXPECT_THROW(client.GetText(server.Url("/a").replace("https:", "http:")), Error);
    // ftp is refused in the same way, and the unchanged count shows neither request reached the
    // server.
    EXPECT_THROW(client.GetText("ftp://127.0.0.1/a"), Error);
    EXPECT_EQ(server.Requests(), before);
}

// libcurl refuses a text option longer than its input limit (8,000,000 bytes): the request
// fails with the option's name and never runs without it.
TEST(HttpsClient, ARefusedOptionFailsTheRequestBeforeAnyConnection) {
    TestServer server;
    ASSERT_TRUE(server.Valid());
    server.Set("/a", {200, "text"});
    HttpsOptions options;
    // A leading slash plus 8,000,001 characters makes 8,000,002, just past the limit, so setting
    // the option itself fails.
    options.caFile = "/" + QString(8000001, u'c');
    const int before = server.Requests();
    try {
        HttpsClient(options).GetText(server.Url("/a"));
        ADD_FAILURE() << "the request ran";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("The HTTPS library refused the option CAINFO: "))
            << e.message().toStdString();
    }
    // No request reached the server, so the client did not go on without the authority file.
    EXPECT_EQ(server.Requests(), before);
}

TEST(HttpsClient, DownloadsWholeFilesOnlyOn2xx) {
    TestServer server;
    ASSERT_TRUE(server.Valid());
    // 300,000 bytes cycling a to z, so a truncated or reordered file differs from the original.
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    server.Set("/setup.bin", {200, big, "application/octet-stream"});
    server.Set("/denied.bin", {403, "denied"});
    QTemporaryDir dir;
    const QString file = dir.path() + "/setup.bin";
    const HttpsClient client(TrustTestCa());
    client.Download(server.Url("/setup.bin"), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), big);
    f.close();

    // Both 403 and 404 throw. The earlier file must then survive whole, with no partial or
    // temporary file left beside it.
    EXPECT_THROW(client.Download(server.Url("/denied.bin"), file), Error);
    EXPECT_THROW(client.Download(server.Url("/missing.bin"), file), Error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), qint64(big.size())) << "a failed download must leave the old file";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"setup.bin"}));

    // The cancel flag is already set when the download starts, so it throws and no target file is
    // created.
    std::atomic<bool> cancel{true};
    HttpsOptions cancelled = TrustTestCa();
    cancelled.cancel = &cancel;
    EXPECT_THROW(HttpsClient(cancelled).Download(server.Url("/setup.bin"), dir.path() + "/c"),
                 Error);
    EXPECT_FALSE(QFile::exists(dir.path() + "/c"));
}

// The whole road: the check on its thread, the dialog on the main thread, the download.
class UpdateFlowTest : public ::testing::Test {
protected:
    // Program folders are based on a fake binary path inside the temporary home. The CA file
    // written into the default ini points the update settings at the test authority that the
    // loopback certificate needs.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(server.Valid());
        common::InitProgramFolders(tmp.path() + "/opt/bin/lumora");
        ASSERT_TRUE(common::Folders().DefaultIni);
        common::Folders().DefaultIni->WriteString(u"Update", u"CAFile", TlsFile("ca.pem"));
        // The recorder replaces the current UI services, which are kept in previous for TearDown.
        // ui is a plain pointer to the recorder the services now own.
        auto recorder = std::make_unique<RecordingUiServices>();
        ui = recorder.get();
        previous = common::SetUiServices(std::move(recorder));
        Updates().CurrentVersion = "2.26";
    }
    void TearDown() override {
        // The check is stopped first, while the recorder and folders it may still use still exist.
        DoneUpdateCheck();
        common::SetUiServices(std::move(previous));
        common::DoneProgramFolders();
    }
    // Served at /Lumora//, the path ListURL builds from server.Url("") and the name Lumora with an
    // empty third part.
    void List(const std::vector<std::string>& files) {
        std::string html = "<html><body><pre>\n";
        for (const std::string& f : files)
            html += "<a href=\"" + f + "\">" + f + "</a>\n";
        server.Set("/Lumora//", {200, html + "</pre></body></html>"});
    }
    // Runs a check; whenever the update dialog shows, act on it once.
    void RunCheck(const std::function<void(TUpdateForm&)>& act = {}, bool userAsked = false) {
        RunCheckAt(server.Url(""), act, userAsked);
    }
    // A 10 ms timer polls for the dialog as the active modal widget and calls act once, from
    // inside the dialog's own event loop. The wait then allows up to 1500 steps of 10 ms, about 15
    // seconds, for the check to finish.
    void RunCheckAt(const QString& baseURL, const std::function<void(TUpdateForm&)>& act,
                    bool userAsked = false) {
        bool acted = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TUpdateForm*>(QApplication::activeModalWidget());
            if (dialog && !acted && act) {
                acted = true;
                act(*dialog);
            }
        });
        driver.start(10);
        StartUpdateCheck(baseURL, "Lumora", "", userAsked);
        for (int i = 0; i < 1500 && UpdateCheckRunning(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(UpdateCheckRunning());
    }
    // Polls done while processing events, giving up after about 15 seconds as RunCheckAt does.
    static void WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i)
            QTest::qWait(10);
    }

    support::TempHome tmp;
    EnvGuard env; // changes of one test, undone before the home goes
    TestServer server;
    // Real HTTPS, to the loopback server only.
    support::UpdateTransportScope https{std::make_shared<HttpsTransport>()};
    RecordingUiServices* ui = nullptr;
    std::unique_ptr<common::UiServices> previous;
};

// The first check is quiet, so finding nothing shows nothing; the second check then reports No new
// updates.
TEST_F(UpdateFlowTest, NothingNewIsSilentFirstThenSaidSo) {
    List({"Lumora_Setup.2.25.exe", "Lumora_Setup.2.26.exe"});
    RunCheck();
    EXPECT_TRUE(ui->Calls().empty());
    RunCheck();
    EXPECT_EQ(ui->Calls(), std::vector<RecordingUiServices::Call>(
                               {{"ShowMessage", {"No new updates", "Information"}}}));
}

// A failed check records Error but keeps checks quiet, so the next check, finding only an older
// version, still shows nothing.
TEST_F(UpdateFlowTest, AFailedCheckSaysNothingAndKeepsTheNextQuiet) {
    RunCheck(); // no listing on the server
    EXPECT_EQ(Updates().Found.DownloadURL, "Error");
    List({"Lumora_Setup.2.20.exe"});
    RunCheck();
    EXPECT_TRUE(ui->Calls().empty());
}

// A check the user asked for answers in every case: a failure with its reason, and "No new
// updates" even while the checks are still quiet.
TEST_F(UpdateFlowTest, ACheckTheUserAskedForAlwaysAnswers) {
    RunCheck({}, true); // no listing on the server
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(1), "Warning");
    // The warning carries the transport's 404 message with the full listing URL.
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              "Cannot check for update: The server answered 404 (" + server.Url("") + "/Lumora//)");
    // Even after answering the user, a failed check leaves QuietCheck on.
    EXPECT_TRUE(Updates().QuietCheck);
    List({"Lumora_Setup.2.20.exe"});
    RunCheck({}, true);
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{"ShowMessage", {"No new updates", "Information"}}));
}

TEST_F(UpdateFlowTest, YesDownloadsTheSetupFileAndShowsItsFolder) {
    List({"Lumora_Setup.2.25.exe", "Lumora_Setup.2.28.exe", "Lumora_Setup.2.27.exe",
          "Lumora_Notes.txt"});
    server.Set("/Lumora//Lumora_Notes.txt", {200, "Faster plots", "text/plain"});
    server.Set("/Lumora//Lumora_Setup.2.28.exe", {200, "INSTALLER", "application/octet-stream"});
    // An older copy already in the setup folder must be overwritten by the new download.
    ASSERT_TRUE(support::WriteFile(tmp.path() + "/setup/Lumora_Setup.2.28.exe", "OLD"));
    QString label, notes;
    RunCheck([&](TUpdateForm& dialog) {
        label = dialog.VersionLabel()->text();
        notes = dialog.ReleaseNotes()->toPlainText();
        // Cancel starts disabled when the dialog appears.
        EXPECT_FALSE(dialog.CancelBtn()->isEnabled());
        dialog.YesBtn()->click();
    });
    EXPECT_EQ(label,
              "New version Lumora_Setup.2.28.exe is available\nWould you like to install it?");
    EXPECT_EQ(notes, "Faster plots");
    const QString folder = tmp.path() + "/setup";
    const QString file = folder + "/Lumora_Setup.2.28.exe";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "INSTALLER");
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    // After saving, the user is told the saved path first and the folder is opened second.
    EXPECT_TRUE(ui->Calls()[0].args[0].startsWith("The new version was saved as\n" + file + "\n"));
    EXPECT_EQ(ui->Calls()[1], (RecordingUiServices::Call{"OpenLocalPath", {folder}}));
    EXPECT_TRUE(TUpdateForm::DownloadStarted());
    // A download that started ends the quiet phase.
    EXPECT_FALSE(Updates().QuietCheck);
}

// A transport answering from memory; a download writes the page as the file.
class MemoryTransport final : public UpdateTransport {
public:
    // Answers from a fixed map and records each URL asked. The check runs on its own thread, so
    // the record is guarded by a mutex, while the const map is read without one.
    explicit MemoryTransport(std::map<QString, QByteArray> pages) : pages_(std::move(pages)) {}
    QString GetText(const QString& url, const HttpsOptions&) const override {
        return QString::fromUtf8(Page(url));
    }
    void Download(const QString& url, const QString& fileName, const HttpsOptions&) const override {
        if (!support::WriteFile(fileName, Page(url)))
            throw Error("cannot write " + fileName);
    }
    QStringList Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    // The URL is recorded before the lookup, so failed requests are recorded too; an unknown URL
    // throws with 404 and the URL.
    QByteArray Page(const QString& url) const {
        {
            std::lock_guard lock(mutex_);
            asked_ << url;
        }
        const auto it = pages_.find(url);
        if (it == pages_.end())
            throw Error("404 " + url);
        return it->second;
    }
    const std::map<QString, QByteArray> pages_;
    mutable std::mutex mutex_;
    mutable QStringList asked_;
};

TEST_F(UpdateFlowTest, TheCheckAndTheDownloadGoThroughTheInstalledTransport) {
    // The .invalid name can never resolve, so success shows the installed transport answered.
    const QString list = "https://updates.invalid/Lumora//";
    const auto transport = std::make_shared<MemoryTransport>(
        std::map<QString, QByteArray>{{list, "<a href=\"Lumora_Setup.2.28.exe\">"},
                                      {list + "Lumora_Setup.2.28.exe", "INSTALLER"}});
    // Installs the memory transport over the fixture's HTTPS one for the rest of this test.
    const support::UpdateTransportScope scope(transport);
    RunCheckAt("https://updates.invalid", [](TUpdateForm& dialog) { dialog.YesBtn()->click(); });
    // Exactly two requests, in order: the listing, then the setup file. No notes are asked for,
    // because the listing names none.
    EXPECT_EQ(transport->Asked(), QStringList({list, list + "Lumora_Setup.2.28.exe"}));
    QFile f(tmp.path() + "/setup/Lumora_Setup.2.28.exe");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "INSTALLER");
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpdateFlowTest, AFailedDownloadIsShownAndKeepsTheDialogOpen) {
    List({"Lumora_Setup.2.28.exe"});
    // A copy from an earlier run stays when the new download fails.
    ASSERT_TRUE(support::WriteFile(tmp.path() + "/setup/Lumora_Setup.2.28.exe", "OLD"));
    bool stillOpen = false;
    // The setup file is not on the server, so the download fails with 404.
    RunCheck([&](TUpdateForm& dialog) {
        EXPECT_TRUE(dialog.ReleaseNotes()->toPlainText().isEmpty());
        dialog.YesBtn()->click();
        // Waits for the error message while the dialog's loop still runs, then records whether the
        // dialog is still shown.
        WaitUntil([&] { return !ui->Calls().empty(); });
        stillOpen = dialog.isVisible();
        dialog.YesBtn()->click(); // nothing more in this run
        dialog.NoBtn()->click();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args[1], "Error");
    // The failed download leaves only the old copy, unchanged.
    EXPECT_EQ(QDir(tmp.path() + "/setup").entryList(QDir::Files),
              QStringList({"Lumora_Setup.2.28.exe"}));
    QFile old(tmp.path() + "/setup/Lumora_Setup.2.28.exe");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "OLD");
}

// With HOME empty the setup folder moves under TMPDIR; with both empty there is nowhere to save,
// and SetupFolder throws.
TEST_F(UpdateFlowTest, WithoutAHomeTheTemporaryFolderIsUsed) {
    env.Set("HOME", "");
    env.Set("TMPDIR", (tmp.path() + "/temp").toUtf8());
    EXPECT_EQ(TUpdateForm::SetupFolder(), tmp.path() + "/temp/setup");
    env.Set("TMPDIR", "");
    EXPECT_THROW(TUpdateForm::SetupFolder(), Error);
    // An unusable folder: the dialog closes with its message.
    env.Set("HOME", (tmp.path() + "/no/such/profile").toUtf8());
    List({"Lumora_Setup.2.28.exe"});
    server.Set("/Lumora//Lumora_Setup.2.28.exe", {200, "INSTALLER", "application/octet-stream"});
    RunCheck([&](TUpdateForm& dialog) { dialog.YesBtn()->click(); });
    ASSERT_EQ(ui->Calls().size(), 1u);
    // This text is the only UI call of the run when the setup folder is unusable.
    EXPECT_EQ(ui->Calls()[0].args[0], "The Update is Already Running maybe...");
}

// A start request while the dialog is open must not open a second dialog, and no check may be left
// running once the first closes.
TEST_F(UpdateFlowTest, ASecondRequestDuringACheckIsLeftAlone) {
    List({"Lumora_Setup.2.28.exe"});
    int dialogs = 0;
    RunCheck([&](TUpdateForm& dialog) {
        ++dialogs;
        StartUpdateCheck(server.Url(""), "Lumora", "");
        // Gives a second check time to show its own dialog, had it started one.
        QTest::qWait(200);
        dialog.NoBtn()->click();
    });
    QTest::qWait(200);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(UpdateCheckRunning());
}

} // namespace
