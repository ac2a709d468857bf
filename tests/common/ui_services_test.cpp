/*
 * Tests the UI-services layer: a recording double that answers dialogs from a queue and logs each
 * call, the global instance installed with SetUiServices and read through Ui(), and the Qt
 * implementation driven by timers that act on the modal window once it opens. Answers are taken in
 * the order queued, one per dialog call; an answer of the wrong kind for the dialog throws
 * std::logic_error, and an empty queue acts as the user closing the window. The double's save
 * dialog adds the default suffix and asks before replacing an existing file, and the last test
 * checks the real dialog for the same.
 */
#include "common/gui/ui_services.h"
#include "gtest_qt.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora::common;
using Call = RecordingUiServices::Call;

namespace {

TEST(RecordingUiServices, AnswersInQueueOrderAndRecordsEveryCall) {
    RecordingUiServices ui;
    // Four answers for four dialogs; ShowMessage takes none, so the queue lines up with Question,
    // InputBox, OpenFileName and ChooseFolder in turn.
    ui.QueueAnswer(DialogAnswer::Yes);
    ui.QueueAnswer(QString("My subset"));
    ui.QueueAnswer(std::optional<QString>()); // the user cancels the file dialog
    ui.QueueAnswer(QString("/tmp/out"));
    ui.ShowMessage("Saved", MessageKind::Information);
    EXPECT_EQ(ui.Question("Overwrite?", false), DialogAnswer::Yes);
    EXPECT_EQ(ui.InputBox("Subset", "Name:", "New"), std::optional<QString>("My subset"));
    EXPECT_EQ(ui.OpenFileName("Open", "/data", "CSV (*.csv)"), std::nullopt);
    EXPECT_EQ(ui.ChooseFolder("Export to", "/home"), std::optional<QString>("/tmp/out"));
    EXPECT_TRUE(ui.AllAnswersUsed());
    // Each call is logged as its name and its arguments as text, the message kind by name and a
    // two-button question as YesNo.
    const std::vector<Call> want = {
        {"ShowMessage", {"Saved", "Information"}},
        {"Question", {"Overwrite?", "YesNo"}},
        {"InputBox", {"Subset", "Name:", "New"}},
        {"OpenFileName", {"Open", "/data", "CSV (*.csv)"}},
        {"ChooseFolder", {"Export to", "/home"}},
    };
    EXPECT_EQ(ui.Calls(), want);
}

TEST(RecordingUiServices, WithoutAnswersTheUserClosesTheWindow) {
    RecordingUiServices ui;
    // With nothing queued, a question without a Cancel button answers No and one with it answers
    // Cancel.
    EXPECT_EQ(ui.Question("q", false), DialogAnswer::No);
    EXPECT_EQ(ui.Question("q", true), DialogAnswer::Cancel);
    EXPECT_EQ(ui.InputBox("c", "p", "d"), std::nullopt);
    EXPECT_EQ(ui.SaveFileName("c", "p", "f"), std::nullopt);
}

// The double's save dialog does what the real one does with the answered name: the default
// suffix goes to a name without a dot, then comes the question about replacing the file.
TEST(RecordingUiServices, TheSaveDialogAddsItsSuffixThenAsksBeforeReplacing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile existing(dir.filePath("MyLib.stream"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    RecordingUiServices ui;
    const Call question{"Question",
                        {"MyLib.stream already exists.\nDo you want to replace it?", "YesNo"}};

    // New has no dot, so the default suffix gives New.stream; no such file exists, so no question
    // is asked and one call is recorded.
    ui.QueueAnswer(dir.filePath("New"));
    EXPECT_EQ(ui.SaveFileName("Save", "/data", "Lumora (*.stream)", "stream"),
              dir.filePath("New.stream"));
    EXPECT_EQ(ui.Calls(), std::vector<Call>({{"SaveFileName",
                                              {"Save", "/data", "Lumora (*.stream)", "stream"}}}));

    ui.ClearCalls();
    // MyLib becomes MyLib.stream, which exists, so a Question naming the file follows; No makes
    // the save return nothing.
    ui.QueueAnswer(dir.filePath("MyLib"));
    ui.QueueAnswer(DialogAnswer::No);
    EXPECT_EQ(ui.SaveFileName("Save", "", "", "stream"), std::nullopt);
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[1], question);

    ui.ClearCalls();
    ui.QueueAnswer(dir.filePath("MyLib"));
    ui.QueueAnswer(DialogAnswer::Yes);
    EXPECT_EQ(ui.SaveFileName("Save", "", "", "stream"), dir.filePath("MyLib.stream"));
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[1], question);

    // A name with a dot keeps it; without a suffix the name is taken as typed; either way an
    // existing file is asked about, and no answer is the user closing the question.
    ui.ClearCalls();
    ui.QueueAnswer(dir.filePath("MyLib.stream"));
    // The answered name already has a dot, so csv is not added; MyLib.stream exists and no answer
    // is queued, so the question gets No and nothing is returned.
    EXPECT_EQ(ui.SaveFileName("Save", "", "", "csv"), std::nullopt);
    ui.QueueAnswer(dir.filePath("my.lib"));
    EXPECT_EQ(ui.SaveFileName("Save", "", "", "stream"), dir.filePath("my.lib"));
    ui.QueueAnswer(dir.filePath("MyLib"));
    // Without a default suffix, MyLib stays as typed and passes without a question, as it does not
    // exist; the log then holds SaveFileName, Question, SaveFileName and SaveFileName.
    EXPECT_EQ(ui.SaveFileName("Save", "", ""), dir.filePath("MyLib"));
    EXPECT_EQ(ui.Calls().size(), 4u);
    EXPECT_EQ(ui.Calls()[1], question);
}

TEST(RecordingUiServices, AnAnswerForAnotherDialogFailsLoudly) {
    RecordingUiServices ui;
    ui.QueueAnswer(QString("text"));
    // A text answer cannot serve a question.
    EXPECT_THROW(ui.Question("q", false), std::logic_error);
    RecordingUiServices ui2;
    ui2.QueueAnswer(DialogAnswer::Cancel);
    EXPECT_THROW(ui2.Question("q", false), std::logic_error); // no Cancel button offered
    // InputBox throws here as well.
    EXPECT_THROW(ui2.InputBox("c", "p", "d"), std::logic_error);
}

TEST(RecordingUiServices, ThePrintDialogPrintsToTheAnsweredPdfFile) {
    RecordingUiServices ui;
    ui.QueueAnswer(QString("/tmp/out.pdf"));
    QPrinter printer;
    // A text answer is taken as the PDF file name, and the printer is switched to PDF output.
    EXPECT_TRUE(ui.PrintDialog(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), "/tmp/out.pdf");
    EXPECT_FALSE(ui.PrintDialog(printer)); // no answer: the user cancels
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[1].name, "PrintDialog");
    ui.QueueAnswer(DialogAnswer::Yes);
    // A button answer does not fit the print dialog.
    EXPECT_THROW(ui.PrintDialog(printer), std::logic_error);
}

TEST(UiServices, OpensOnlyWebLinks) {
    RecordingUiServices ui;
    const std::pair<const char*, bool> cases[] = {
        {"https://pubchem.ncbi.nlm.nih.gov/compound/1", true},
        {"http://example.org/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"relative/path", false},
    };
    for (const auto& [url, opens] : cases)
        EXPECT_EQ(ui.OpenUrl(QUrl(url)), opens) << url;
    const std::vector<Call> want = {{"OpenUrl", {"https://pubchem.ncbi.nlm.nih.gov/compound/1"}},
                                    {"OpenUrl", {"http://example.org/x"}}};
    EXPECT_EQ(ui.Calls(), want);
    ui.SetUrlResult(false); // no browser: reported, not hidden
    EXPECT_FALSE(ui.OpenUrl(QUrl("https://example.org")));
}

TEST(UiServices, InstalledServicesServeTheWholeProgram) {
    auto recording = std::make_unique<RecordingUiServices>();
    RecordingUiServices* raw = recording.get();
    // SetUiServices hands back the services it replaces, so putting previous back returns the
    // recording and leaves the program as it was.
    auto previous = SetUiServices(std::move(recording));
    Ui().ShowMessage("hello");
    EXPECT_EQ(raw->Calls(), std::vector<Call>({{"ShowMessage", {"hello", "Information"}}}));
    auto back = SetUiServices(std::move(previous));
    EXPECT_EQ(back.get(), raw);
}

// Presses a button of the message box once it is shown; nothing here can wait for ever, as
// the helper keeps looking until a box is there.
void WhenModal(std::function<void(QMessageBox*)> act) {
    // Scheduled before the blocking call: the dialog's own event loop runs the timer, which either
    // acts on the box or schedules itself again.
    QTimer::singleShot(0, [act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(box);
        else
            WhenModal(act);
    });
}

TEST(QtUiServices, QuestionReturnsTheButtonPressed) {
    QtUiServices ui;
    // Each handler is queued before the dialog opens, since Question does not return until a
    // button ends it.
    WhenModal([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(ui.Question("Delete?", true), DialogAnswer::Yes);
    // Escape picks Cancel when the box offers it, and No when it does not.
    WhenModal([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ui.Question("Delete?", true), DialogAnswer::Cancel);
    WhenModal([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ui.Question("Delete?", false), DialogAnswer::No);
    QString shown;
    WhenModal([&shown](QMessageBox* box) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ui.ShowMessage("Stream Read Error", MessageKind::Error);
    EXPECT_EQ(shown, "Stream Read Error");
}

} // namespace

namespace {

// Runs act on the next modal window of type W once it is up.
template <typename W> void WhenModalOf(std::function<void(W*)> act) {
    // Checks again every 5 ms until the active modal widget has type W.
    QTimer::singleShot(5, [act] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()))
            act(w);
        else
            WhenModalOf<W>(act);
    });
}

// The real save dialog: typing MyLib where MyLib.stream exists asks about MyLib.stream before
// the dialog closes; No keeps the dialog open, Yes gives the name with the suffix.
TEST(QtUiServices, TheSaveDialogAsksAboutTheFileWithItsDefaultSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile existing(dir.filePath("MyLib.stream"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtUiServices ui;
    // Runs once declining the replacement and once accepting it.
    for (const bool replace : {false, true}) {
        QString suffix, asked;
        bool openAfterNo = false;
        WhenModalOf<QFileDialog>([&](QFileDialog* dialog) {
            suffix = dialog->defaultSuffix();
            // fileNameEdit is the object name of the name field in Qt's widget-based file dialog;
            // typing MyLib without the suffix checks that the dialog adds it before looking for
            // the file.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText("MyLib");
            // Set up before accept, because accept opens the replace question in a nested modal
            // loop and does not return until it is answered.
            WhenModalOf<QMessageBox>([&, dialog](QMessageBox* box) {
                asked = box->text();
                if (replace) {
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                box->button(QMessageBox::No)->click();
                // After No the dialog stays open; the next event records that and rejects it so
                // SaveFileName returns.
                QTimer::singleShot(0, [&, dialog] {
                    openAfterNo = dialog->isVisible();
                    dialog->reject();
                });
            });
            // A direct call runs accept inside this timer callback, within the dialog's own loop.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        const std::optional<QString> chosen =
            ui.SaveFileName("Save", dir.path(), "Lumora (*.stream);;All (*)", "stream");
        EXPECT_EQ(suffix, "stream");
        EXPECT_TRUE(asked.contains("MyLib.stream")) << asked.toStdString();
        if (replace) {
            EXPECT_EQ(chosen, dir.filePath("MyLib.stream"));
        } else {
            EXPECT_TRUE(openAfterNo);
            EXPECT_EQ(chosen, std::nullopt);
        }
    }
}

} // namespace
