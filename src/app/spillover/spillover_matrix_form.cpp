#include "app/spillover/spillover_matrix_form.h"

#include "common/gui/dialog_start.h"
#include "common/gui/error_report.h"
#include "common/gui/fixed_column_grid.h"
#include "common/gui/ui_services.h"
#include "common/gui/update_block.h"
#include "common/number_text.h"
#include "common/rounding.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace lumora::app {

TSpillOverMatrixForm::TSpillOverMatrixForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Spillover"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(25);
    label1_ = new QLabel(QStringLiteral("Show"), panel);
    label1_->setObjectName(QStringLiteral("ShowLabel"));
    label1_->setGeometry(111, 4, 41, 17);
    comboBox_ = new QComboBox(panel);
    comboBox_->setObjectName(QStringLiteral("ViewBox"));
    comboBox_->addItems({QStringLiteral("Cosine matrix"), QStringLiteral("Angle matrix")});
    comboBox_->setCurrentIndex(0);
    comboBox_->move(160, 1);
    comboBox_->resize(comboBox_->sizeHint().width(), 23);
    maxLbl_ = new QLabel(panel);
    maxLbl_->setObjectName(QStringLiteral("MaxLabel"));
    maxLbl_->setGeometry(272, 4, 120, 17);
    exportBtn_ = new QPushButton(QStringLiteral("Export"), panel);
    exportBtn_->setObjectName(QStringLiteral("ExportButton"));
    exportBtn_->setGeometry(400, 2, 80, 21);
    exportBtn_->setToolTip(QStringLiteral("Write the matrix out as a CSV file"));
    layout->addWidget(panel);

    grid_ = new common::TFCStringGrid(this);
    model_ = new SpilloverMatrixModel(this);
    grid_->SetModel(model_, 1);
    layout->addWidget(grid_, 1);

    connect(comboBox_, &QComboBox::currentIndexChanged, this,
            common::Guarded([this] { ComboBoxChange(); }));
    connect(exportBtn_, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
}

void TSpillOverMatrixForm::FillGrid(const QStringList& pars,
                                    const std::vector<common::TAlphaColor>& colors,
                                    const common::DoubleMatrix& cosine,
                                    const common::DoubleVector& linDep, const QString& title,
                                    const QString& exportDirectory) {
    ShowFigures(pars, colors, common::SimilarityOfCosines(cosine, linDep), title, exportDirectory);
}

void TSpillOverMatrixForm::ShowFigures(const QStringList& pars,
                                       const std::vector<common::TAlphaColor>& colors,
                                       const common::SignatureSimilarity& figures,
                                       const QString& title, const QString& exportDirectory) {
    model_->SetMatrix(pars, colors, figures);
    setWindowTitle(title);
    exportDir_ = exportDirectory;
    label1_->setVisible(true);
    comboBox_->setVisible(true);
    ShowMatrix();
}

void TSpillOverMatrixForm::FillGrid(const QStringList& pars, const common::DoubleMatrix& matrix,
                                    const QString& title, const QString& exportDirectory) {
    model_->SetBasicMatrix(pars, matrix);
    setWindowTitle(title);
    exportDir_ = exportDirectory;
    label1_->setVisible(false);
    comboBox_->setVisible(false);
    ShowMatrix();
}

void TSpillOverMatrixForm::ShowSimilarity(const QStringList& names,
                                          const std::vector<common::TAlphaColor>& colors,
                                          const common::SignatureSimilarity& figures,
                                          const QString& title) {
    ShowFigures(names, colors, figures, title, QString());
    SetEffectiveRank(figures.EffectiveRank);
}

void TSpillOverMatrixForm::ShowSignatures(const QStringList& names,
                                          const std::vector<common::TAlphaColor>& colors,
                                          const common::DoubleMatrix& signatures,
                                          const QString& title) {
    ShowSimilarity(names, colors, common::CompareSignatures(signatures), title);
}

void TSpillOverMatrixForm::SetEffectiveRank(double rank) {
    grid_->SetHeads(-1,
                    QStringLiteral("E-RANK = ") + common::FloatToStr(common::RoundTo(rank, -2)));
}

void TSpillOverMatrixForm::ShowMatrix() {
    const auto view = comboBox_->currentIndex() == 1 ? SpilloverView::Angle : SpilloverView::Cosine;
    {
        common::UpdateBlock block(*grid_);
        maxLbl_->setText(model_->ShowView(view));
    }
    grid_->Tune(10, 0);
}

void TSpillOverMatrixForm::ComboBoxChange() {
    ShowMatrix();
}

void TSpillOverMatrixForm::ExportBtnClick() {
    const QString proposed =
        common::DialogStartPath(QDir(exportDir_).filePath(comboBox_->currentText() + ".csv"));
    const std::optional<QString> chosen =
        common::Ui().SaveFileName(QStringLiteral("Export"), proposed,
                                  QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (!chosen || chosen->isEmpty())
        return;
    const QString fileName = *chosen;
    common::ReportErrors([&] {
        grid_->ExportToCSV(fileName);
        common::Ui().ShowMessage(QStringLiteral("The matrix was written to ") +
                                     QDir::toNativeSeparators(fileName),
                                 common::MessageKind::Information);
    });
}

} // namespace lumora::app
