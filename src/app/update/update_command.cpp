#include "app/update/update_command.h"

#include "app/update/https_client.h"
#include "app/update/update_dialog.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"

#include <QApplication>
#include <QLabel>
#include <atomic>
#include <memory>
#include <thread>

namespace lumora::app {

namespace {

std::thread checkThread;
std::atomic<bool> checkCancel{false};
bool checkRunning = false; // main thread: from the start until the findings were handled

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

void StartUpdateCheck(const QString& baseURL, const QString& product, const QString& subDir) {
    if (checkRunning)
        return;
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
    checkThread = std::thread([options, listURL = ListURL(baseURL, product, subDir), product,
                               current = state.CurrentVersion] {
        const HttpsClient client(options);
        const UpdateFindings found =
            CheckForUpdate(listURL, product, current,
                           [&client](const QString& url) { return client.GetText(url); });
        QMetaObject::invokeMethod(
            qApp, [found] { UpdateDownload(found); }, Qt::QueuedConnection);
    });
}

void UpdateDownload(const UpdateFindings& found) {
    UpdateState& state = Updates();
    state.Found = found;
    struct Done {
        ~Done() { checkRunning = false; }
    } done;
    if (found.DownloadURL.isEmpty()) {
        if (!state.QuietCheck)
            common::Ui().ShowMessage(QStringLiteral("No new updates"));
        state.QuietCheck = false;
        return;
    }
    if (found.DownloadURL.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0)
        return;
    TUpdateForm dialog(QApplication::activeWindow());
    dialog.Label1()->setText(QStringLiteral("New version ") + found.SetupFile +
                             QStringLiteral(" is available\nWould you like to install it?"));
    dialog.Label1()->adjustSize();
    dialog.resize(std::max(dialog.width(), dialog.Label1()->width() + 32), dialog.height());
    dialog.Execute();
}

void DoneUpdateCheck() {
    checkCancel = true;
    if (checkThread.joinable())
        checkThread.join();
    checkRunning = false;
    TUpdateForm::ResetDownloadStarted();
    Updates() = UpdateState{};
}

} // namespace lumora::app
