#pragma once
// The directory dialog: the folder tree on the left, the files of the folder last chosen on the
// right; returns the chosen folder. Created once per owner and reused. Main thread only.
#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class QSplitter;

namespace lumora::app {

class TDirTreeFrame;

class TSelDirForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelDirForm(QWidget* parent = nullptr);

    // Shows the dialog modally, opened at root. Ok: directory := the path shown under the tree,
    // true. Cancel or closing: directory unchanged, false.
    bool Execute(const QString& caption, const QString& root, QString& directory);
    // Lists the files of path on the right.
    void ShowFiles(const QString& path);

    TDirTreeFrame* Tree = nullptr;
    QSplitter* Splitter = nullptr;
    QListWidget* FileList = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QString InitialDir;

protected:
    void showEvent(QShowEvent* event) override;
};

// Fills the list with one item per file of path (file name as text, full path as data), in the
// order the system lists them; nothing without a list.
void FillFileList(QListWidget* listBox, const QString& path);

// The directory dialog of owner (created on first use as its child, then reused), executed.
bool SelectDirectory(QWidget* owner, const QString& caption, const QString& root,
                     QString& directory);

} // namespace lumora::app
