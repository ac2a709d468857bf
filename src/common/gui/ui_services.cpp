/*
 * Implements the UiServices contract twice: QtUiServices shows real modal Qt dialogs parented to
 * the active window and titled with the application's display name, while RecordingUiServices
 * stores each call as a name plus its argument strings and answers from a queue filled in advance.
 * Both inherit OpenUrl, which checks the link before either implementation's DoOpenUrl runs. One
 * program-wide instance sits in an anonymous-namespace pointer; Ui() creates the Qt dialogs there
 * on first use unless SetUiServices has installed another object.
 */
#include "common/gui/ui_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace lumora::common {

namespace {

// The installed services; empty until Ui() or SetUiServices fills it, and emptied again when
// SetUiServices is given nullptr.
std::unique_ptr<UiServices> services;

// Qt returns null when none of the program's windows is active; the dialog is then a top-level
// window with no parent.
QWidget* DialogParent() {
    return QApplication::activeWindow();
}

QString Title() {
    return QGuiApplication::applicationDisplayName();
}

// Qt's file dialogs return an empty string on cancel, so an empty path becomes nothing and a
// returned path is never empty.
std::optional<QString> Chosen(const QString& path) {
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

// Needs a valid URL, a non-empty host and a scheme of exactly http or https: "mailto:a@b" fails on
// the scheme, "http:page" fails for lack of a host.
bool IsWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UiServices::OpenUrl(const QUrl& url) {
    // The short-circuit keeps DoOpenUrl from ever seeing a refused link, so the double records no
    // "OpenUrl" call for it.
    return IsWebUrl(url) && DoOpenUrl(url);
}

QString MessageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Error:
        return QStringLiteral("Error");
    }
    // Reached only for a value outside the enum; the names above are what the double records as
    // ShowMessage's second argument.
    return QString();
}

// --- real dialogs ---

void QtUiServices::ShowMessage(const QString& text, MessageKind kind) {
    // Error maps to Critical, Warning to Warning, and any other kind to Information.
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, Title(), text, QMessageBox::Ok, DialogParent());
    box.exec();
}

DialogAnswer QtUiServices::Question(const QString& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, Title(), text, buttons, DialogParent());
    // Escape or closing the box then gives Cancel when it is offered and No otherwise, as the base
    // contract promises.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::Cancel:
        return DialogAnswer::Cancel;
    // Takes No and also any other result exec might return.
    default:
        return DialogAnswer::No;
    }
}

std::optional<QString> QtUiServices::InputBox(const QString& caption, const QString& prompt,
                                              const QString& defaultValue) {
    bool ok = false;
    const QString text = QInputDialog::getText(DialogParent(), caption, prompt, QLineEdit::Normal,
                                               defaultValue, &ok);
    // Only a cancel yields nothing; an accepted empty text comes back as an empty string.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> QtUiServices::OpenFileName(const QString& caption, const QString& startPath,
                                                  const QString& filter) {
    return Chosen(QFileDialog::getOpenFileName(DialogParent(), caption, startPath, filter));
}

std::optional<QStringList> QtUiServices::OpenFileNames(const QString& caption,
                                                       const QString& startPath,
                                                       const QString& filter) {
    const QStringList files =
        QFileDialog::getOpenFileNames(DialogParent(), caption, startPath, filter);
    // Cancelling gives an empty list, reported as nothing.
    return files.isEmpty() ? std::nullopt : std::optional<QStringList>(files);
}

std::optional<QString> QtUiServices::SaveFileName(const QString& caption, const QString& startPath,
                                                  const QString& filter,
                                                  const QString& defaultSuffix) {
    // Without a suffix there is nothing to add before the replace question, so the static dialog
    // is enough.
    if (defaultSuffix.isEmpty())
        return Chosen(QFileDialog::getSaveFileName(DialogParent(), caption, startPath, filter));
    QFileDialog dialog(DialogParent(), caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A native dialog asks about replacing a file before Qt adds the suffix, so typing "MyLib"
    // where "MyLib.stream" exists would replace it unasked; Qt's own dialog adds it first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // value(0) gives an empty string when no file is selected, which Chosen turns into nothing.
    return Chosen(dialog.selectedFiles().value(0));
}

std::optional<QString> QtUiServices::ChooseFolder(const QString& caption,
                                                  const QString& startFolder) {
    return Chosen(QFileDialog::getExistingDirectory(DialogParent(), caption, startFolder));
}

bool QtUiServices::PrintDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::DoOpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtUiServices::OpenLocalPath(const QString& path) {
    // An empty path is refused before it becomes a URL.
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// --- test double ---

std::optional<QString> RecordingUiServices::NextText() {
    // An empty queue answers as a user who closes the window.
    if (answers_.empty())
        return std::nullopt;
    // get_if inspects the head without removing it, so a wrong-typed answer throws and stays
    // queued.
    auto* text = std::get_if<std::optional<QString>>(&answers_.front());
    if (!text)
        throw std::logic_error("RecordingUiServices: the next queued answer is not a text");
    // The value is copied out before pop_front, because popping destroys the element that text
    // points into.
    const bool given = text->has_value();
    const QString value = given ? **text : QString();
    answers_.pop_front();
    return given ? std::optional<QString>(value) : std::nullopt;
}

void RecordingUiServices::ShowMessage(const QString& text, MessageKind kind) {
    calls_.push_back({QStringLiteral("ShowMessage"), {text, MessageKindName(kind)}});
}

DialogAnswer RecordingUiServices::Question(const QString& text, bool withCancel) {
    calls_.push_back(
        {QStringLiteral("Question"),
         {text, withCancel ? QStringLiteral("YesNoCancel") : QStringLiteral("YesNo")}});
    // No queued answer: Cancel when offered, otherwise No.
    if (answers_.empty())
        return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
    const auto* answer = std::get_if<DialogAnswer>(&answers_.front());
    // A queued Cancel for a plain Yes/No question is rejected like an answer of the wrong type,
    // since that box has no Cancel button.
    if (!answer || (*answer == DialogAnswer::Cancel && !withCancel))
        throw std::logic_error(
            "RecordingUiServices: the next queued answer does not fit a question");
    const DialogAnswer result = *answer;
    answers_.pop_front();
    return result;
}

std::optional<QString> RecordingUiServices::InputBox(const QString& caption, const QString& prompt,
                                                     const QString& defaultValue) {
    calls_.push_back({QStringLiteral("InputBox"), {caption, prompt, defaultValue}});
    return NextText();
}

std::optional<QString> RecordingUiServices::OpenFileName(const QString& caption,
                                                         const QString& startPath,
                                                         const QString& filter) {
    calls_.push_back({QStringLiteral("OpenFileName"), {caption, startPath, filter}});
    return NextText();
}

std::optional<QStringList> RecordingUiServices::OpenFileNames(const QString& caption,
                                                              const QString& startPath,
                                                              const QString& filter) {
    calls_.push_back({QStringLiteral("OpenFileNames"), {caption, startPath, filter}});
    const std::optional<QString> text = NextText();
    // An empty text counts as choosing no file; "a.csv\nb.csv" gives two names.
    if (!text || text->isEmpty())
        return std::nullopt;
    return text->split(u'\n');
}

std::optional<QString> RecordingUiServices::SaveFileName(const QString& caption,
                                                         const QString& startPath,
                                                         const QString& filter,
                                                         const QString& defaultSuffix) {
    calls_.push_back({QStringLiteral("SaveFileName"), {caption, startPath, filter, defaultSuffix}});
    std::optional<QString> chosen = NextText();
    // Nothing, or an empty name, is returned unchanged, with no suffix added and no question
    // asked.
    if (!chosen || chosen->isEmpty())
        return chosen;
    // As QFileDialog: the suffix goes to a name without any dot, then comes the question.
    if (!defaultSuffix.isEmpty() && !QFileInfo(*chosen).fileName().contains(u'.'))
        *chosen += u'.' + defaultSuffix;
    const QFileInfo info(*chosen);
    // The question goes through this object's own Question, so it is recorded as a call and takes
    // the next queued answer; with the queue empty it answers No and the save is cancelled.
    if (info.exists() &&
        Question(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
            false) != DialogAnswer::Yes)
        return std::nullopt;
    return chosen;
}

std::optional<QString> RecordingUiServices::ChooseFolder(const QString& caption,
                                                         const QString& startFolder) {
    calls_.push_back({QStringLiteral("ChooseFolder"), {caption, startFolder}});
    return NextText();
}

bool RecordingUiServices::PrintDialog(QPrinter& printer) {
    calls_.push_back({QStringLiteral("PrintDialog"), {}});
    // The text answer is the PDF file name; nothing means cancel and leaves the printer untouched.
    const std::optional<QString> pdf = NextText();
    if (!pdf)
        return false;
    // Printing then writes a PDF file that a test can inspect instead of reaching a real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*pdf);
    return true;
}

bool RecordingUiServices::OpenLocalPath(const QString& path) {
    calls_.push_back({QStringLiteral("OpenLocalPath"), {path}});
    return urlResult_;
}

bool RecordingUiServices::DoOpenUrl(const QUrl& url) {
    calls_.push_back({QStringLiteral("OpenUrl"), {url.toString()}});
    return urlResult_;
}

// --- program-wide services ---

std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> next) {
    // The new services go in and the previous ones come back to the caller, who now owns them;
    // installing nullptr makes the next Ui() call create the Qt dialogs again.
    std::swap(services, next);
    return next;
}

UiServices& Ui() {
    // Created lazily, so code that never installs services gets the real dialogs.
    if (!services)
        services = std::make_unique<QtUiServices>();
    return *services;
}

} // namespace lumora::common
