#include "app/update/update_command.h"

#include "app/services/update_transport.h"
#include "app/update/update_dialog.h"
#include "common/gui/error_report.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"

#include <QApplication>
#include <QLabel>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace lumora::app {

namespace {

std::atomic<bool> checkCancel{false};

// A check still running at program end (when DoneUpdateCheck was never called) is abandoned and
// waited for, never left joinable.
struct CheckThread {
    std::thread thread;
    ~CheckThread() {
        checkCancel = true;
        if (thread.joinable())
            thread.join();
    }
    bool joinable() const { return thread.joinable(); }
    void join() { thread.join(); }
    CheckThread& operator=(std::thread&& t) {
        thread = std::move(t);
        return *this;
    }
} checkThread;
bool checkRunning = false; // main thread: from the start until the findings were handled
bool checkAsked = false;   // main thread: the user asked for the running check
// Main thread: counts the checks started and abandoned; findings of an abandoned check, still on
// their way to the main thread, are dropped.
int checkGeneration = 0;

QString Setting(const QString& key, const QString& fallback) {
    const common::IniFile* ini = common::Folders().DefaultIni.get();
    return ini ? ini->ReadString(QStringLiteral("Update"), key, fallback) : fallback;
}

} // namespace

QString UpdateServerURL() {
    return Setting(QStringLiteral("URL"), QStringLiteral("https://download.lumora.example"));
}

QString UpdateCAFile() {
    return Setting(QStringLiteral("CAFile"), QString());
}

bool UpdateCheckRunning() {
    return checkRunning;
}

void StartUpdateCheck(const QString& baseURL, const QString& product, const QString& subDir,
                      bool userAsked) {
    if (checkRunning) {
        checkAsked = checkAsked || userAsked;
        return;
    }
    checkAsked = userAsked;
    if (checkThread.joinable())
        checkThread.join(); // the last check's thread has posted its findings and ends
    UpdateState& state = Updates();
    state.BaseURL = baseURL;
    state.Product = product;
    state.SubDir = subDir;
    checkRunning = true;
    checkCancel = false;
    HttpsOptions options;
    options.caFile = UpdateCAFile();
    options.cancel = &checkCancel;
    const int generation = ++checkGeneration;
    checkThread = std::thread([options, transport = CurrentUpdateTransport(),
                               listURL = ListURL(baseURL, product, subDir), product,
                               current = state.CurrentVersion, generation] {
        const UpdateFindings found =
            CheckForUpdate(listURL, product, current,
                           [&](const QString& url) { return transport->GetText(url, options); });
        QMetaObject::invokeMethod(
            qApp,
            [found, generation] {
                if (generation == checkGeneration)
                    common::ReportErrors(
                        [&] { UpdateDownload(found, std::exchange(checkAsked, false)); });
            },
            Qt::QueuedConnection);
    });
}

void UpdateDownload(const UpdateFindings& found, bool userAsked) {
    UpdateState& state = Updates();
    state.Found = found;
    struct Done {
        ~Done() { checkRunning = false; }
    } done;
    if (found.DownloadURL.isEmpty()) {
        if (!state.QuietCheck || userAsked)
            common::Ui().ShowMessage(QStringLiteral("No new updates"));
        state.QuietCheck = false;
        return;
    }
    if (found.DownloadURL.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0) {
        // The check at start-up stays silent; a press of the button deserves an answer.
        if (userAsked)
            common::Ui().ShowMessage(
                QStringLiteral("Cannot check for update: ") +
                    (found.ErrorText.isEmpty()
                         ? QStringLiteral("the update server cannot be reached")
                         : found.ErrorText),
                common::MessageKind::Warning);
        return;
    }
    TUpdateForm dialog(QApplication::activeWindow());
    dialog.VersionLabel()->setText(QStringLiteral("New version ") + found.SetupFile +
                                   QStringLiteral(" is available\nWould you like to install it?"));
    dialog.VersionLabel()->adjustSize();
    dialog.resize(std::max(dialog.width(), dialog.VersionLabel()->width() + 32), dialog.height());
    dialog.Execute();
}

void DoneUpdateCheck() {
    ++checkGeneration;
    checkCancel = true;
    if (checkThread.joinable())
        checkThread.join();
    checkRunning = false;
    TUpdateForm::ResetDownloadStarted();
    Updates() = UpdateState{};
}

} // namespace lumora::app
