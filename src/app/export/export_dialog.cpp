/*
 * Builds the export dialog and reads its choices back. The constructor lays out a splitter: the
 * folder tree on the left, and on the right the kind box, the table-name row, four number fields
 * and the Ok and Cancel buttons. Changing the kind shows or hides the table-name row. Execute
 * reloads the tree's drives while keeping the folder set before the call, then runs the dialog
 * modally. OkBtnClick accepts only when a folder exists and, for the table kinds, the name stays
 * usable after cleaning. The getters turn the fields into a file path, numbers with defaults and
 * an ExportKind.
 */
#include "app/export/export_dialog.h"

#include "app/panels/dir_tree_frame.h"
#include "common/ascii_text.h"
#include "common/gui/ui_services.h"
#include "common/number_text.h"
#include "common/text_helpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora::app {

namespace {
// Starting size in pixels; the tree takes kTreeWidth of the width and the options panel the
// remaining 207.
constexpr int kClientWidth = 527;
constexpr int kClientHeight = 480;
constexpr int kTreeWidth = 320;

// Any text that TryStrToFloat rejects, an empty field included, gives fallback; an accepted double
// is narrowed to float.
float NumberOr(const QLineEdit* edit, float fallback) {
    double value = 0;
    if (!common::TryStrToFloat(edit->text(), value))
        return fallback;
    return static_cast<float>(value);
}

// Gives each edit an object name, so it can be found with findChild.
QLineEdit* NamedEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

// The suffix is the text after the last dot of the file name, so "Table" becomes "Table.csv" while
// "Table.txt" stays as it is.
QString WithCsvExtension(const QString& name) {
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".csv") : name;
}

TExportDlg::TExportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export"));
    resize(kClientWidth, kClientHeight);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(4);
    // Together with the 20-pixel minimum widths, this keeps both panes visible: neither can be
    // dragged to zero width.
    Splitter->setChildrenCollapsible(false);
    Tree = new TDirTreeFrame(Splitter);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setMinimumWidth(20);

    OptionsPanel = new QWidget(Splitter);
    OptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
    OptionsPanel->setMinimumWidth(20);
    KindBox = new QComboBox(OptionsPanel);
    KindBox->setObjectName(QStringLiteral("KindBox"));
    KindBox->addItems({QStringLiteral("Table of All"), QStringLiteral("Table of Selected"),
                       QStringLiteral("All Raw Spectra"), QStringLiteral("Selected Raw Spectra")});
    // The signals are connected only at the end of the constructor, so filling and selecting items
    // here triggers no KindChange; Execute calls it instead.
    KindBox->setCurrentIndex(0);
    TableFileLabel = new QLabel(QStringLiteral("File Name for The Table"), OptionsPanel);
    TableFileLabel->setObjectName(QStringLiteral("TableFileLabel"));
    TableFile = NamedEdit("TableFile", QStringLiteral("Table.csv"), OptionsPanel);
    ShortWL = NamedEdit("ShortWL", QStringLiteral("300"), OptionsPanel);
    LongWL = NamedEdit("LongWL", QStringLiteral("900"), OptionsPanel);
    StepEdit = NamedEdit("StepEdit", QStringLiteral("1"), OptionsPanel);
    ScaleEdit = NamedEdit("ScaleEdit", QStringLiteral("1"), OptionsPanel);
    OkBtn = new QPushButton(QStringLiteral("Ok"), OptionsPanel);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), OptionsPanel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* numbers = new QFormLayout;
    numbers->setLabelAlignment(Qt::AlignRight);
    numbers->addRow(QStringLiteral("Shortest WL"), ShortWL);
    numbers->addRow(QStringLiteral("Longest WL"), LongWL);
    numbers->addRow(QStringLiteral("Step"), StepEdit);
    numbers->addRow(QStringLiteral("Scale To Max"), ScaleEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* panel = new QVBoxLayout(OptionsPanel);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->addWidget(KindBox);
    panel->addSpacing(8);
    panel->addWidget(TableFileLabel);
    panel->addWidget(TableFile);
    panel->addSpacing(8);
    panel->addLayout(numbers);
    panel->addStretch(1);
    panel->addLayout(buttons);

    Splitter->addWidget(Tree);
    Splitter->addWidget(OptionsPanel);
    // The tree starts at 320 pixels and the panel at 207; only the tree has a stretch factor, so
    // it takes the extra width when the dialog is widened.
    Splitter->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
    Splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter);

    // The index the signal carries is dropped, because KindChange reads the box itself.
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this] { KindChange(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Items 0 and 1 are the two table kinds; -1 (no current item) counts as neither.
bool TExportDlg::TableKind() const {
    const int k = KindBox->currentIndex();
    return k == 0 || k == 1;
}

void TExportDlg::KindChange() {
    TableFileLabel->setVisible(TableKind());
    TableFile->setVisible(TableKind());
}

bool TExportDlg::Execute() {
    Tree->SetOpenDlg(false);
    // Matches the table-name row's visibility to the kind kept from the last use, before the
    // dialog is shown.
    KindChange();
    // The folder the caller gave before this call survives the reload of the drive list.
    const QString initial = Tree->InitialDir();
    Tree->LoadRoots();
    if (SafeDirectoryExists(initial))
        Tree->SetInitialDir(initial);
    return exec() == QDialog::Accepted;
}

QString TExportDlg::SelectedDir() const {
    return Tree->SelectedPath();
}

QString TExportDlg::FileName() const {
    // Control characters are trimmed and the name is made valid with "_" as the replacement. A
    // name that cleans down to nothing yields a path ending in "/.csv"; OkBtnClick refuses that
    // case for the table kinds.
    const QString name = common::ValidFileName(common::TrimControl(TableFile->text()), u"_");
    return SelectedDir() + u'/' + WithCsvExtension(name);
}

float TExportDlg::MinWL() const {
    return NumberOr(ShortWL, 300);
}
float TExportDlg::MaxWL() const {
    return NumberOr(LongWL, 900);
}
float TExportDlg::Step() const {
    return NumberOr(StepEdit, 1);
}
float TExportDlg::Scale() const {
    return NumberOr(ScaleEdit, 1);
}
ExportKind TExportDlg::Kind() const {
    // An index of -1 (no item selected) is raised to 0, which is Table of All.
    return static_cast<ExportKind>(std::max(KindBox->currentIndex(), 0));
}

void TExportDlg::OkBtnClick() {
    // Uses the same cleaning as FileName, so a name that FileName would reduce to nothing is
    // refused here.
    if (TableKind() &&
        common::ValidFileName(common::TrimControl(TableFile->text()), u"_").isEmpty()) {
        common::Ui().ShowMessage(QStringLiteral("Enter the Name for The Table Export File"));
        TableFile->setFocus();
        return;
    }
    // Without a chosen folder the files would land at the file-system root.
    if (!SafeDirectoryExists(SelectedDir())) {
        common::Ui().ShowMessage(QStringLiteral("Select the Folder to Export to"));
        Tree->FolderTree->setFocus();
        return;
    }
    // accept makes exec in Execute return Accepted.
    accept();
}

} // namespace lumora::app
