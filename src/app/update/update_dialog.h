#pragma once
// The update dialog: offers the new version with its release notes; Yes downloads the setup
// file into the "setup" folder of the user's home (or of the temporary folder) and shows that
// folder. The downloaded file is never started by the program: the user installs it.
#include <QDialog>
#include <atomic>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace lumora::app {

class TUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateForm(QWidget* parent = nullptr);
    ~TUpdateForm() override;

    // Shows the dialog modally; afterwards later checks report "No new updates". Always true.
    bool Execute();

    void YesBtnClick();
    void CancelBtnClick();

    QLabel* VersionLabel() const { return versionLabel_; }
    QPushButton* YesBtn() const { return yesButton_; }
    QPushButton* NoBtn() const { return noButton_; }
    QPushButton* CancelBtn() const { return cancelButton_; }
    QProgressBar* DownloadBar() const { return downloadBar_; }
    QPlainTextEdit* ReleaseNotes() const { return releaseNotes_; }
    bool CancelDownload() const { return cancelDownload_; }
    bool Downloading() const { return worker_.joinable() && !workerDone_; }

    // The folder the setup file goes to: $HOME/setup, else $TMPDIR/setup; raises lumora::Error
    // "Cannot find TEMP directory" when neither is set.
    static QString SetupFolder();
    // True once Yes was pressed in this run.
    static bool DownloadStarted();
    static void ResetDownloadStarted(); // program end

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DownloadFinished(const QString& file, const QString& error);
    void StopWorker();

    QLabel* versionLabel_ = nullptr;
    QPushButton* yesButton_ = nullptr;
    QPushButton* noButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QProgressBar* downloadBar_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QPlainTextEdit* releaseNotes_ = nullptr;
    std::atomic<bool> cancelDownload_{false};
    std::atomic<bool> workerDone_{false};
    std::thread worker_;
};

} // namespace lumora::app
