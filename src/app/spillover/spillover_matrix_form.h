#pragma once
// The spillover matrix window: how similar the per-channel signatures of the plotted dyes are,
// as a coloured matrix of cosines or angles with each dye's dependency on the others, and its
// export as a CSV file. A modeless window; the main window fills it whenever it plots the
// signals of two or more dyes.
#include "app/spillover/spillover_matrix_model.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumora::common {
class TFCStringGrid;
} // namespace lumora::common

namespace lumora::app {

class TSpillOverMatrixForm : public QWidget {
    Q_OBJECT
public:
    explicit TSpillOverMatrixForm(QWidget* parent = nullptr);

    // cosine: the square matrix of cosine similarities, one row per name; linDep and colors one
    // entry per name. Shows the view chosen in the box. Raises lumora::Error on sizes that do
    // not agree.
    void FillGrid(const QStringList& pars, const std::vector<common::TAlphaColor>& colors,
                  const common::DoubleMatrix& cosine, const common::DoubleVector& linDep,
                  const QString& title, const QString& exportDirectory);
    // The plain matrix without colours, dependencies or view choice.
    void FillGrid(const QStringList& pars, const common::DoubleMatrix& matrix, const QString& title,
                  const QString& exportDirectory);
    // The figures of the signatures (see common/signature_similarity.h): the cosine matrix, the
    // dependencies and "E-RANK = " with the effective rank in the names column's header.
    void ShowSimilarity(const QStringList& names, const std::vector<common::TAlphaColor>& colors,
                        const common::SignatureSimilarity& figures, const QString& title);
    // ShowSimilarity of the signatures' figures (one row per dye, any scale).
    void ShowSignatures(const QStringList& names, const std::vector<common::TAlphaColor>& colors,
                        const common::DoubleMatrix& signatures, const QString& title);
    // "E-RANK = " and the rank rounded to two decimals, in the user's locale.
    void SetEffectiveRank(double rank);

    void ShowMatrix();
    void ViewChange();
    void ExportBtnClick();

    const QString& ExportDir() const { return exportDir_; }

private:
    void ShowFigures(const QStringList& pars, const std::vector<common::TAlphaColor>& colors,
                     const common::SignatureSimilarity& figures, const QString& title,
                     const QString& exportDirectory);

    QLabel* showLabel_ = nullptr;
    QComboBox* viewBox_ = nullptr;
    QLabel* maxLabel_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    common::TFCStringGrid* grid_ = nullptr;
    SpilloverMatrixModel* model_ = nullptr;
    QString exportDir_;
};

} // namespace lumora::app
