#pragma once
// The spillover matrix as a table: column 0 the dye names, then one column per dye with the
// pairwise cosine similarity of their signatures (or the angle between them in degrees), then,
// unless only the plain matrix was given, the "Dependency" column. Numbers are shown rounded to
// four decimals in the user's locale; every cell is coloured from the number it shows.
#include "common/alpha_color.h"
#include "common/colour_scale.h"
#include "common/numeric_arrays.h"
#include "common/signature_similarity.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace lumora::app {

enum class SpilloverView { Cosine = 0, Angle = 1 };

class SpilloverMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpilloverMatrixModel(QObject* parent = nullptr);

    // The full matrix with colours and dependencies. Raises lumora::Error when the sizes do not
    // agree.
    void SetMatrix(const QStringList& pars, const std::vector<common::TAlphaColor>& colors,
                   const common::SignatureSimilarity& figures);
    // The plain matrix alone (no view choice, no colours, no dependency column).
    void SetBasicMatrix(const QStringList& pars, const common::DoubleMatrix& matrix);
    // Recomputes the colour ranges for the view and shows it; returns the label text ("Max = "
    // or "Min = " and the number).
    QString ShowView(SpilloverView view);

    bool Basic() const { return basic_; }
    SpilloverView View() const { return view_; }
    const common::DoubleMatrix& Cosine() const { return cosine_; }
    const common::DoubleMatrix& Angle() const { return angle_; }
    const common::DoubleVector& LinDep() const { return linDep_; }
    const QStringList& Pars() const { return pars_; }
    int DyeCount() const { return int(pars_.size()); }
    // Fill colour of a matrix cell (column 1 is dye 0) from its shown text.
    common::TAlphaColor CellColor(int row, int column) const;

    // The number as shown: rounded to four decimals, the user's decimal separator.
    static QString NumberText(double value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Header of column 0 is free text (the effective rank); the others are the dye names and
    // "Dependency", with the dye colours as fill.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const common::DoubleMatrix& Shown() const;
    QString CellText(int row, int column) const;
    common::TAlphaColor DyeColor(int i) const;

    QStringList pars_;
    std::vector<common::TAlphaColor> colors_;
    common::DoubleMatrix cosine_;
    common::DoubleMatrix angle_;
    common::DoubleVector linDep_;
    bool basic_ = false;
    SpilloverView view_ = SpilloverView::Cosine;
    QString titleHeader_;

    common::TColorScale colorScale_;
    common::TGammaScale ssmScale_;
    common::TColorScale depScale_;
};

} // namespace lumora::app
