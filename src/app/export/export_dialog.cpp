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
constexpr int kClientWidth = 527;
constexpr int kClientHeight = 480;
constexpr int kTreeWidth = 320;

float NumberOr(const QLineEdit* edit, float fallback) {
    double value = 0;
    if (!common::TryStrToFloat(edit->text(), value))
        return fallback;
    return static_cast<float>(value);
}

QLineEdit* NamedEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

QString WithCsvExtension(const QString& name) {
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".csv") : name;
}

TExportDlg::TExportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export"));
    resize(kClientWidth, kClientHeight);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    Tree = new TDirTreeFrame(Splitter1);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setMinimumWidth(20);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(20);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Table of All"), QStringLiteral("Table of Selected"),
                         QStringLiteral("All Raw Spectra"),
                         QStringLiteral("Selected Raw Spectra")});
    ComboBox1->setCurrentIndex(0);
    Label5 = new QLabel(QStringLiteral("File Name for The Table"), Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    TableFile = NamedEdit("TableFile", QStringLiteral("Table.csv"), Panel1);
    ShortWL = NamedEdit("ShortWL", QStringLiteral("300"), Panel1);
    LongWL = NamedEdit("LongWL", QStringLiteral("900"), Panel1);
    Stepedt = NamedEdit("Stepedt", QStringLiteral("1"), Panel1);
    Scaleedt = NamedEdit("Scaleedt", QStringLiteral("1"), Panel1);
    OkBtn = new QPushButton(QStringLiteral("Ok"), Panel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* numbers = new QFormLayout;
    numbers->setLabelAlignment(Qt::AlignRight);
    numbers->addRow(QStringLiteral("Shortest WL"), ShortWL);
    numbers->addRow(QStringLiteral("Longest WL"), LongWL);
    numbers->addRow(QStringLiteral("Step"), Stepedt);
    numbers->addRow(QStringLiteral("Scale To Max"), Scaleedt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->addWidget(ComboBox1);
    panel->addSpacing(8);
    panel->addWidget(Label5);
    panel->addWidget(TableFile);
    panel->addSpacing(8);
    panel->addLayout(numbers);
    panel->addStretch(1);
    panel->addLayout(buttons);

    Splitter1->addWidget(Tree);
    Splitter1->addWidget(Panel1);
    Splitter1->setSizes({kTreeWidth, kClientWidth - kTreeWidth});
    Splitter1->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TExportDlg::TableKind() const {
    const int k = ComboBox1->currentIndex();
    return k == 0 || k == 1;
}

void TExportDlg::ComboBox1Change() {
    Label5->setVisible(TableKind());
    TableFile->setVisible(TableKind());
}

bool TExportDlg::Execute() {
    Tree->SetOpenDlg(false);
    ComboBox1Change();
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
    return NumberOr(Stepedt, 1);
}
float TExportDlg::Scale() const {
    return NumberOr(Scaleedt, 1);
}
ExportKind TExportDlg::Kind() const {
    return static_cast<ExportKind>(std::max(ComboBox1->currentIndex(), 0));
}

void TExportDlg::OkBtnClick() {
    if (TableKind() &&
        common::ValidFileName(common::TrimControl(TableFile->text()), u"_").isEmpty()) {
        common::Ui().ShowMessage(QStringLiteral("Enter the Name for The Table Export File"));
        TableFile->setFocus();
        return;
    }
    // Without a chosen folder the files would land at the file-system root.
    if (!SafeDirectoryExists(SelectedDir())) {
        common::Ui().ShowMessage(QStringLiteral("Select the Folder to Export to"));
        Tree->FTree->setFocus();
        return;
    }
    accept();
}

} // namespace lumora::app
