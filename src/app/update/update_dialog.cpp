/*
 * Builds the update dialog and downloads the setup file on a worker thread. Execute shows the
 * dialog modally. Yes checks that the setup folder and file can be written, then starts a thread
 * that calls the current transport's Download with the dialog's cancel flag and a progress
 * callback. Progress and the end of the download are posted to the dialog as queued calls, so only
 * the main thread touches the widgets. DownloadFinished joins the worker, then either reports the
 * error or shows the saved file and its folder and closes the dialog. A file-wide flag lets Yes
 * take effect only once until ResetDownloadStarted.
 */
#include "app/update/update_dialog.h"

#include "app/services/update_check.h"
#include "app/services/update_transport.h"
#include "app/update/update_command.h"
#include "common/error.h"
#include "common/gui/error_report.h"
#include "common/gui/ui_services.h"
#include "common/whole_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::app {

namespace {
// Shared by every dialog. The first Yes sets it and only ResetDownloadStarted clears it, so a
// later Yes, in this dialog or a new one, does nothing. This holds even when that first Yes
// failed.
bool downloadStarted = false;
}

TUpdateForm::TUpdateForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Update Form"));
    resize(565, 291);
    auto* layout = new QVBoxLayout(this);
    versionLabel_ = new QLabel(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    versionLabel_->setFont(font);
    versionLabel_->setWordWrap(false);
    layout->addWidget(versionLabel_);

    auto* buttons = new QHBoxLayout;
    yesButton_ = new QPushButton(QStringLiteral("Yes"), this);
    noButton_ = new QPushButton(QStringLiteral("No"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel is enabled only from YesBtnClick until DownloadFinished; Execute disables it again.
    cancelButton_->setEnabled(false);
    yesButton_->setDefault(true);
    buttons->addWidget(yesButton_);
    buttons->addWidget(noButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    downloadBar_ = new QProgressBar(this);
    downloadBar_->setRange(0, 100);
    downloadBar_->setValue(0);
    downloadBar_->setTextVisible(false);
    layout->addWidget(downloadBar_);
    notesLabel_ = new QLabel(QStringLiteral("Release Notes"), this);
    layout->addWidget(notesLabel_);
    releaseNotes_ = new QPlainTextEdit(this);
    releaseNotes_->setReadOnly(true);
    layout->addWidget(releaseNotes_, 1);

    connect(yesButton_, &QPushButton::clicked, this, common::Guarded([this] { YesBtnClick(); }));
    connect(noButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel only raises the flag; the transport sees it through options.cancel, and the worker
    // ends by posting DownloadFinished as usual.
    connect(cancelButton_, &QPushButton::clicked, this, &TUpdateForm::CancelBtnClick);
}

TUpdateForm::~TUpdateForm() {
    // The worker thread captures this, so it is cancelled and joined before the widgets go away.
    StopWorker();
}

void TUpdateForm::StopWorker() {
    cancelDownload_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool TUpdateForm::Execute() {
    cancelButton_->setEnabled(false);
    cancelDownload_ = false;
    exec();
    // Once the dialog closes, a later check that finds nothing says "No new updates", because
    // UpdateDownload stays quiet only while QuietCheck is set.
    Updates().QuietCheck = false;
    return true;
}

void TUpdateForm::showEvent(QShowEvent* event) {
    // The notes are shown only when the findings name a notes URL.
    if (!Updates().Found.NotesURL.isEmpty())
        releaseNotes_->setPlainText(Updates().Found.ReleaseNotes);
    QDialog::showEvent(event);
}

void TUpdateForm::CancelBtnClick() {
    cancelDownload_ = true;
}

QString TUpdateForm::SetupFolder() {
    QString folder = qEnvironmentVariable("HOME");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        throw Error("Cannot find TEMP directory");
    // HOME "/home/u" and "/home/u/" both give "/home/u/setup".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("setup");
}

bool TUpdateForm::DownloadStarted() {
    return downloadStarted;
}

void TUpdateForm::ResetDownloadStarted() {
    downloadStarted = false;
}

void TUpdateForm::YesBtnClick() {
    if (downloadStarted)
        return;
    downloadStarted = true;
    const UpdateFindings found = Updates().Found;
    QString folder;
    try {
        folder = SetupFolder();
    } catch (const Error& e) {
        common::Ui().ShowMessage(e.message(), common::MessageKind::Error);
        return;
    }
    const QString file = folder + u'/' + found.SetupFile;
    // An earlier copy of the file stays until the new one is complete: the download replaces it
    // in one step, so a failed download loses nothing.
    bool ready = IsBareFileName(found.SetupFile);
    if (ready && !QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        ready = false;
    cancelButton_->setEnabled(true);
    if (ready) {
        try {
            common::WholeFileWriter probe(file); // dropped unwritten
            probe.Open();
        } catch (const Error&) {
            ready = false;
        }
    }
    // On any of these failures the cancel flag is raised before the dialog is rejected.
    // downloadStarted stays true.
    if (!ready) {
        common::Ui().ShowMessage(QStringLiteral("The Update is Already Running maybe..."));
        cancelDownload_ = true;
        reject();
        return;
    }

    HttpsOptions options;
    options.caFile = UpdateCAFile();
    options.cancel = &cancelDownload_;
    // This runs on the worker thread and posts only when the whole percent changes. For example,
    // 512 of 2048 bytes gives 25. A total of 0 or less, meaning unknown, gives 0. Because last
    // starts at -1, the first call always posts.
    options.progress = [this, last = -1](int64_t received, int64_t total) mutable {
        const int percent = total > 0 ? int(received * 100 / total) : 0;
        if (percent == last)
            return;
        last = percent;
        QMetaObject::invokeMethod(
            this, [this, percent] { downloadBar_->setValue(percent); }, Qt::QueuedConnection);
    };
    // Downloading() is true from the thread's start until DownloadFinished sets this flag.
    workerDone_ = false;
    const std::shared_ptr<const UpdateTransport> transport = CurrentUpdateTransport();
    // Every exception becomes error text, and an empty text means success. The worker's last act
    // is to post DownloadFinished to the main thread.
    worker_ = std::thread([this, options, transport, url = found.DownloadURL, file] {
        QString error;
        try {
            transport->Download(url, file, options);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("The download failed");
        }
        QMetaObject::invokeMethod(
            this,
            [this, file, error] { common::ReportErrors([&] { DownloadFinished(file, error); }); },
            Qt::QueuedConnection);
    });
}

void TUpdateForm::DownloadFinished(const QString& file, const QString& error) {
    // The worker has already posted this call, so the join waits only for its last steps.
    if (worker_.joinable())
        worker_.join();
    workerDone_ = true;
    cancelButton_->setEnabled(false);
    if (!error.isEmpty()) {
        // An error after Cancel was pressed is not shown.
        if (!cancelDownload_)
            common::Ui().ShowMessage(error, common::MessageKind::Error);
        return;
    }
    downloadBar_->setValue(100);
    // The program never starts a downloaded file: the user installs it.
    const QString folder = QFileInfo(file).path();
    common::Ui().ShowMessage(QStringLiteral("The new version was saved as\n") + file +
                             QStringLiteral("\n\nClose Lumora, then run this file to install "
                                            "the new version."));
    common::Ui().OpenLocalPath(folder);
    accept();
}

} // namespace lumora::app
