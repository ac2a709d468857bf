/*
 * A window with a bar (view label, view box, range label, export button) above a fixed-column grid
 * backed by a SpilloverMatrixModel. Each fill method hands its data to the model, sets the title
 * and export folder, shows or hides the view choice, and then calls ShowMatrix. ShowMatrix asks
 * the model to reset for the view chosen in the box and puts the returned range text in the bar.
 * Changing the box calls ShowMatrix again. Export writes the grid out under a name proposed from
 * the export folder and the view text.
 */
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
    panel->setObjectName(QStringLiteral("ViewBar"));
    // The bar has no layout of its own, so its children sit at fixed pixel positions within this
    // 25-pixel height.
    panel->setFixedHeight(25);
    showLabel_ = new QLabel(QStringLiteral("Show"), panel);
    showLabel_->setObjectName(QStringLiteral("ShowLabel"));
    showLabel_->setGeometry(111, 4, 41, 17);
    viewBox_ = new QComboBox(panel);
    viewBox_->setObjectName(QStringLiteral("ViewBox"));
    // The order matters: ShowMatrix takes index 1 as the angle view and every other index as the
    // cosine view.
    viewBox_->addItems({QStringLiteral("Cosine matrix"), QStringLiteral("Angle matrix")});
    viewBox_->setCurrentIndex(0);
    viewBox_->move(160, 1);
    viewBox_->resize(viewBox_->sizeHint().width(), 23);
    maxLabel_ = new QLabel(panel);
    maxLabel_->setObjectName(QStringLiteral("MaxLabel"));
    maxLabel_->setGeometry(272, 4, 120, 17);
    exportButton_ = new QPushButton(QStringLiteral("Export"), panel);
    exportButton_->setObjectName(QStringLiteral("ExportButton"));
    exportButton_->setGeometry(400, 2, 80, 21);
    exportButton_->setToolTip(QStringLiteral("Write the matrix out as a CSV file"));
    layout->addWidget(panel);

    grid_ = new common::TFCStringGrid(this);
    grid_->setObjectName(QStringLiteral("Grid"));
    model_ = new SpilloverMatrixModel(this);
    model_->setObjectName(QStringLiteral("Matrix"));
    grid_->SetModel(model_, 1);
    layout->addWidget(grid_, 1);

    connect(viewBox_, &QComboBox::currentIndexChanged, this,
            common::Guarded([this] { ViewChange(); }));
    connect(exportButton_, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
}

void TSpillOverMatrixForm::FillGrid(const QStringList& pars,
                                    const std::vector<common::TAlphaColor>& colors,
                                    const common::DoubleMatrix& cosine,
                                    const common::DoubleVector& linDep, const QString& title,
                                    const QString& exportDirectory) {
    // The cosine matrix and dependencies are turned into full similarity figures first, so this
    // overload ends in the same path as ShowSimilarity.
    ShowFigures(pars, colors, common::SimilarityOfCosines(cosine, linDep), title, exportDirectory);
}

void TSpillOverMatrixForm::ShowFigures(const QStringList& pars,
                                       const std::vector<common::TAlphaColor>& colors,
                                       const common::SignatureSimilarity& figures,
                                       const QString& title, const QString& exportDirectory) {
    // SetMatrix throws on mismatched sizes before it stores anything, so on that error the title,
    // export folder and shown data stay as they were.
    model_->SetMatrix(pars, colors, figures);
    setWindowTitle(title);
    exportDir_ = exportDirectory;
    // Full figures carry both a cosine and an angle matrix, so the view choice is offered.
    showLabel_->setVisible(true);
    viewBox_->setVisible(true);
    ShowMatrix();
}

void TSpillOverMatrixForm::FillGrid(const QStringList& pars, const common::DoubleMatrix& matrix,
                                    const QString& title, const QString& exportDirectory) {
    model_->SetBasicMatrix(pars, matrix);
    setWindowTitle(title);
    exportDir_ = exportDirectory;
    // The plain matrix has no angle form, so the choice is hidden; ShowMatrix still reads the box,
    // but the model ignores the view in this mode.
    showLabel_->setVisible(false);
    viewBox_->setVisible(false);
    ShowMatrix();
}

void TSpillOverMatrixForm::ShowSimilarity(const QStringList& names,
                                          const std::vector<common::TAlphaColor>& colors,
                                          const common::SignatureSimilarity& figures,
                                          const QString& title) {
    // Similarity figures come with no export folder, so exportDir_ is emptied and the export
    // dialog proposes only the view name.
    ShowFigures(names, colors, figures, title, QString());
    // The rank header is set after the figures are shown, so it comes after this call's model
    // reset.
    SetEffectiveRank(figures.EffectiveRank);
}

void TSpillOverMatrixForm::ShowSignatures(const QStringList& names,
                                          const std::vector<common::TAlphaColor>& colors,
                                          const common::DoubleMatrix& signatures,
                                          const QString& title) {
    ShowSimilarity(names, colors, common::CompareSignatures(signatures), title);
}

void TSpillOverMatrixForm::SetEffectiveRank(double rank) {
    // RoundTo with -2 keeps two decimals: a rank of 2.3456 becomes "E-RANK = 2.35", written with
    // the separator that FloatToStr uses.
    grid_->SetHeads(-1,
                    QStringLiteral("E-RANK = ") + common::FloatToStr(common::RoundTo(rank, -2)));
}

void TSpillOverMatrixForm::ShowMatrix() {
    // With no selection the index is -1, which also gives the cosine view.
    const auto view = viewBox_->currentIndex() == 1 ? SpilloverView::Angle : SpilloverView::Cosine;
    {
        // The model reset and the label update happen inside an UpdateBlock on the grid. The block
        // is released before Tune lays out the columns for the new contents.
        common::UpdateBlock block(*grid_);
        maxLabel_->setText(model_->ShowView(view));
    }
    grid_->Tune(10, 0);
}

void TSpillOverMatrixForm::ViewChange() {
    ShowMatrix();
}

void TSpillOverMatrixForm::ExportBtnClick() {
    // For example, folder "/data" with "Angle matrix" chosen proposes "/data/Angle matrix.csv".
    // When the box is hidden, its current text is still used.
    const QString proposed =
        common::DialogStartPath(QDir(exportDir_).filePath(viewBox_->currentText() + ".csv"));
    const std::optional<QString> chosen =
        common::Ui().SaveFileName(QStringLiteral("Export"), proposed,
                                  QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    // A cancelled dialog or an empty name writes nothing and shows no message.
    if (!chosen || chosen->isEmpty())
        return;
    const QString fileName = *chosen;
    // The export and the success message run in one lambda, so a throw from ExportToCSV skips the
    // message and goes to ReportErrors.
    common::ReportErrors([&] {
        grid_->ExportToCSV(fileName);
        common::Ui().ShowMessage(QStringLiteral("The matrix was written to ") +
                                     QDir::toNativeSeparators(fileName),
                                 common::MessageKind::Information);
    });
}

} // namespace lumora::app
