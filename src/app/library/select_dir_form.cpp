/*
 * A modal folder picker: a directory tree on the left and, on the right, a read-only list of the
 * files in the folder the tree last reported, with Ok and Cancel below. The tree's OnPathSelected
 * callback drives ShowFiles and FillFileList. Execute stores InitialDir, showEvent hands it to the
 * tree, and on Ok Execute reads the tree's selected folder. SelectDirectory reuses one dialog per
 * owner, or builds one for a single call when there is no owner.
 */
#include "app/library/select_dir_form.h"

#include "app/panels/dir_tree_frame.h"
#include "common/gui/update_block.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>

namespace lumora::app {

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kTreeWidth = 320;
constexpr int kButtonRowHeight = 24;
// Item data role that holds each file's absolute path, while the item text is the bare file name.
constexpr int kPathRole = Qt::UserRole;
} // namespace

void FillFileList(QListWidget* listBox, const QString& path) {
    if (!listBox)
        return;
    common::UpdateBlock block(*listBox);
    listBox->clear();
    // An empty path lists nothing, because QDir with an empty path would list the working
    // directory instead. Hidden and system files are included, in the file system's order.
    const QFileInfoList files =
        path.isEmpty()
            ? QFileInfoList()
            : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& fi : files) {
        // Created with listBox as parent, so the list owns each item and deletes it on the next
        // clear.
        auto* item = new QListWidgetItem(fi.fileName(), listBox);
        item->setData(kPathRole, fi.absoluteFilePath());
    }
}

TSelDirForm::TSelDirForm(QWidget* parent) : QDialog(parent) {
    resize(kClientWidth, kClientHeight);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(9);
    Splitter->setChildrenCollapsible(false);

    Tree = new TDirTreeFrame(Splitter);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setMinimumWidth(20);
    Tree->SetOpenDlg(true);

    auto* filePanel = new QWidget(Splitter);
    filePanel->setObjectName(QStringLiteral("FilePanel"));
    filePanel->setMinimumWidth(20);
    FileList = new QListWidget(filePanel);
    FileList->setObjectName(QStringLiteral("FileList"));
    // A list to look at, not to pick from.
    FileList->setSelectionMode(QAbstractItemView::NoSelection);
    FileList->setFocusPolicy(Qt::NoFocus);
    auto* buttonRow = new QWidget(filePanel);
    buttonRow->setObjectName(QStringLiteral("ButtonRow"));
    buttonRow->setFixedHeight(kButtonRowHeight + 8);
    OkBtn = new QPushButton(QStringLiteral("Ok"), buttonRow);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), buttonRow);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(4, 4, 4, 0);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* right = new QVBoxLayout(filePanel);
    right->setContentsMargins(0, 0, 0, 4);
    right->addWidget(FileList, 1);
    right->addWidget(buttonRow);

    Splitter->addWidget(Tree);
    Splitter->addWidget(filePanel);
    // The tree and the file panel start at 320 pixels each, half of the 640-pixel client width,
    // and extra width goes to the file panel.
    Splitter->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
    Splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The tree reports each chosen folder through this callback, and the file list follows it.
    Tree->OnPathSelected = [this](const QString& path) { ShowFiles(path); };
}

void TSelDirForm::ShowFiles(const QString& path) {
    FillFileList(FileList, path);
}

void TSelDirForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The roots and the start folder are set on every show, after the base class has handled the
    // event, so each Execute opens at its own root.
    Tree->LoadRoots();
    Tree->SetInitialDir(InitialDir);
}

bool TSelDirForm::Execute(const QString& caption, const QString& root, QString& directory) {
    setWindowTitle(caption);
    // Stored before exec, because exec shows the dialog and showEvent reads InitialDir.
    InitialDir = root;
    if (exec() != QDialog::Accepted)
        return false;
    directory = Tree->SelectedDirText();
    return true;
}

bool SelectDirectory(QWidget* owner, const QString& caption, const QString& root,
                     QString& directory) {
    TSelDirForm* dialog =
        owner ? owner->findChild<TSelDirForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog) {
        dialog = new TSelDirForm(owner); // owned by owner, reused
        if (!owner) {
            // Without an owner the dialog lives for this one call.
            std::unique_ptr<TSelDirForm> once(dialog);
            // The unique_ptr deletes the dialog when Execute returns or throws.
            return once->Execute(caption, root, directory);
        }
    }
    return dialog->Execute(caption, root, directory);
}

} // namespace lumora::app
