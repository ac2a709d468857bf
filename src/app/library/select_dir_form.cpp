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
constexpr int kPathRole = Qt::UserRole;
} // namespace

void FillFileList(QListWidget* listBox, const QString& path) {
    if (!listBox)
        return;
    common::UpdateBlock block(*listBox);
    listBox->clear();
    const QFileInfoList files =
        path.isEmpty()
            ? QFileInfoList()
            : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& fi : files) {
        auto* item = new QListWidgetItem(fi.fileName(), listBox);
        item->setData(kPathRole, fi.absoluteFilePath());
    }
}

TSelDirForm::TSelDirForm(QWidget* parent) : QDialog(parent) {
    resize(kClientWidth, kClientHeight);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(9);
    Splitter1->setChildrenCollapsible(false);

    Tree = new TDirTreeFrame(Splitter1);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setMinimumWidth(20);
    Tree->SetOpenDlg(true);

    auto* panel2 = new QWidget(Splitter1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setMinimumWidth(20);
    ListBox1 = new QListWidget(panel2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // A list to look at, not to pick from.
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setFocusPolicy(Qt::NoFocus);
    auto* panel1 = new QWidget(panel2);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(kButtonRowHeight + 8);
    Button1 = new QPushButton(QStringLiteral("Ok"), panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout(panel1);
    buttons->setContentsMargins(4, 4, 4, 0);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* right = new QVBoxLayout(panel2);
    right->setContentsMargins(0, 0, 0, 4);
    right->addWidget(ListBox1, 1);
    right->addWidget(panel1);

    Splitter1->addWidget(Tree);
    Splitter1->addWidget(panel2);
    Splitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
    Splitter1->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Tree->OnPathSelected = [this](const QString& path) { ShowFiles(path); };
}

void TSelDirForm::ShowFiles(const QString& path) {
    FillFileList(ListBox1, path);
}

void TSelDirForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Tree->LoadRoots();
    Tree->SetInitialDir(InitialDir);
}

bool TSelDirForm::Execute(const QString& caption, const QString& root, QString& directory) {
    setWindowTitle(caption);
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
            return once->Execute(caption, root, directory);
        }
    }
    return dialog->Execute(caption, root, directory);
}

} // namespace lumora::app
