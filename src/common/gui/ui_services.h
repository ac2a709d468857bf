#pragma once
// Every modal interaction with the user (message boxes, questions, input boxes, file and folder
// dialogs) and the opening of web links goes through one replaceable object, so that tests can
// answer in advance and no test ever waits on a modal window.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPrinter;

namespace lumora::common {

enum class MessageKind { Information, Warning, Error };
enum class DialogAnswer { Yes, No, Cancel };

class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const QString& text, MessageKind kind = MessageKind::Information) = 0;
    // Yes/No, or Yes/No/Cancel; closing the box answers No (Cancel when offered).
    virtual DialogAnswer Question(const QString& text, bool withCancel = false) = 0;
    // A one-line text; nothing when the user cancels.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultValue) = 0;
    // File dialogs; filter in Qt's form ("CSV files (*.csv);;All files (*)"). Nothing when the
    // user cancels.
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& startPath,
                                                const QString& filter) = 0;
    // Several files at once; nothing when the user cancels or chooses none.
    virtual std::optional<QStringList>
    OpenFileNames(const QString& caption, const QString& startPath, const QString& filter) = 0;
    // The save dialog asks before it replaces an existing file. defaultSuffix (without the dot)
    // is added to a chosen name that has none before that question, so the question is asked
    // for the file that will be written.
    virtual std::optional<QString> SaveFileName(const QString& caption, const QString& startPath,
                                                const QString& filter,
                                                const QString& defaultSuffix = {}) = 0;
    virtual std::optional<QString> ChooseFolder(const QString& caption,
                                                const QString& startFolder) = 0;
    // The print dialog for printer; true when the user chose to print, the printer then set up
    // as chosen.
    virtual bool PrintDialog(QPrinter& printer) = 0;

    // Opens an http or https link in the user's browser; any other link is refused (false).
    bool OpenUrl(const QUrl& url);
    // Opens a file or folder of the program's own (the manual, a downloaded update's folder)
    // with the desktop's default program for it; false when that failed.
    virtual bool OpenLocalPath(const QString& path) = 0;

protected:
    virtual bool DoOpenUrl(const QUrl& url) = 0;
};

bool IsWebUrl(const QUrl& url);

// The real dialogs, modal to the active window.
class QtUiServices : public UiServices {
public:
    void ShowMessage(const QString& text, MessageKind kind) override;
    DialogAnswer Question(const QString& text, bool withCancel) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultValue) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& startPath,
                                        const QString& filter) override;
    std::optional<QStringList> OpenFileNames(const QString& caption, const QString& startPath,
                                             const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& startPath,
                                        const QString& filter,
                                        const QString& defaultSuffix = {}) override;
    std::optional<QString> ChooseFolder(const QString& caption,
                                        const QString& startFolder) override;
    bool PrintDialog(QPrinter& printer) override;
    bool OpenLocalPath(const QString& path) override;

protected:
    bool DoOpenUrl(const QUrl& url) override;
};

// Test double: answers from a queue filled in advance and records every call. A call that
// needs an answer takes the next queued one; with the queue empty it answers like a user who
// closes the window (No, or Cancel when offered; nothing for texts and file names). The print
// dialog takes a text answer: a PDF file name the printer then writes to, or nothing to cancel.
// The save dialog does what the real one does with the answered name: adds the default suffix
// to a name without a dot, and when that file exists asks "<name> already exists.\nDo you want
// to replace it?" as a Question that takes the next answer (anything but Yes cancels the
// dialog). An answer of the wrong type at the head of the queue raises std::logic_error, so a
// test that expected another dialog fails loudly.
class RecordingUiServices : public UiServices {
public:
    struct Call {
        QString name; // "ShowMessage", "Question", "InputBox", "OpenFileName", ...
        QStringList args;
        bool operator==(const Call&) const = default;
    };
    using Answer = std::variant<DialogAnswer, std::optional<QString>>;

    void QueueAnswer(DialogAnswer answer) { answers_.emplace_back(answer); }
    void QueueAnswer(std::optional<QString> answer) { answers_.emplace_back(std::move(answer)); }
    void SetUrlResult(bool result) { urlResult_ = result; }

    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    bool AllAnswersUsed() const { return answers_.empty(); }

    void ShowMessage(const QString& text, MessageKind kind) override;
    DialogAnswer Question(const QString& text, bool withCancel) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultValue) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& startPath,
                                        const QString& filter) override;
    // Takes a text answer: the file names, one per line.
    std::optional<QStringList> OpenFileNames(const QString& caption, const QString& startPath,
                                             const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& startPath,
                                        const QString& filter,
                                        const QString& defaultSuffix = {}) override;
    std::optional<QString> ChooseFolder(const QString& caption,
                                        const QString& startFolder) override;
    bool PrintDialog(QPrinter& printer) override;
    // Recorded as "OpenLocalPath" with the path; answers as SetUrlResult says.
    bool OpenLocalPath(const QString& path) override;

protected:
    bool DoOpenUrl(const QUrl& url) override;

private:
    std::optional<QString> NextText();

    std::deque<Answer> answers_;
    std::vector<Call> calls_;
    bool urlResult_ = true;
};

QString MessageKindName(MessageKind kind);

// Installs the services for the whole program and returns the previous ones. Ui() gives the
// installed services, the real dialogs when none were installed.
std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services);
UiServices& Ui();

} // namespace lumora::common
