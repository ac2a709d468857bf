/*
 * A Qt table model of dye names, their cosine and angle matrices and their dependencies, coloured
 * through three scales. SetMatrix and SetBasicMatrix check the sizes and store the data without
 * resetting the model. ShowView must follow them: it resets the model, chooses the view and sets
 * each scale's range from the data. data and headerData then serve the text, and background
 * colours worked out from that same text. The basic flag decides whether the angle matrix, the
 * colours and the dependency column exist at all.
 */
#include "app/spillover/spillover_matrix_model.h"

#include "common/colour_tools.h"
#include "common/error.h"
#include "common/math_tools.h"
#include "common/number_text.h"
#include "common/rounding.h"

#include <QColor>

namespace lumora::app {

using common::DoubleMatrix;
using common::DoubleVector;
using common::kOpaqueWhite;
using common::TAlphaColor;

namespace {
// The fill for a diagonal cell whose text is exactly "0".
constexpr TAlphaColor kOpaqueRed = 0xFFFF0000u;
constexpr TAlphaColor kSimilarityTop = 0xFFFF961Fu;
const QString kDependency = QStringLiteral("Dependency");

// For example, two names need two rows of two numbers each; rows of lengths 2 and 1 fail the
// square check. No names with an empty matrix passes.
void CheckSquare(const QStringList& pars, const DoubleMatrix& m) {
    if (m.size() != size_t(pars.size()))
        throw lumora::Error(QStringLiteral("The matrix needs one row per name"));
    for (const auto& row : m)
        if (row.size() != m.size())
            throw lumora::Error(QStringLiteral("The matrix must be square"));
}
} // namespace

SpilloverMatrixModel::SpilloverMatrixModel(QObject* parent)
    : QAbstractTableModel(parent), ssmScale_(false) {
    // The gamma scale runs from white at the low end, and it colours only the plain matrix.
    ssmScale_.SetMinColor(kOpaqueWhite);
    ssmScale_.SetMaxColor(kSimilarityTop);
}

QString SpilloverMatrixModel::NumberText(double value) {
    // RoundTo with -4 keeps four decimals: 0.123456 becomes "0.1235", written with the user's
    // decimal separator.
    return common::FloatToStr(common::RoundTo(value, -4));
}

void SpilloverMatrixModel::SetMatrix(const QStringList& pars,
                                     const std::vector<TAlphaColor>& colors,
                                     const common::SignatureSimilarity& figures) {
    // All checks run before any member changes, so a failing call leaves the old data in place.
    CheckSquare(pars, figures.Cosine);
    CheckSquare(pars, figures.Angle);
    if (colors.size() != size_t(pars.size()) || figures.Dependency.size() != size_t(pars.size()))
        throw lumora::Error(QStringLiteral("One colour and one dependency per name are needed"));
    pars_ = pars;
    colors_ = colors;
    cosine_ = figures.Cosine;
    angle_ = figures.Angle;
    linDep_ = figures.Dependency;
    // Nothing is reset or signalled here; the table changes only at the next ShowView.
    basic_ = false;
}

void SpilloverMatrixModel::SetBasicMatrix(const QStringList& pars, const DoubleMatrix& matrix) {
    CheckSquare(pars, matrix);
    pars_ = pars;
    colors_.clear();
    // The plain matrix is kept in cosine_, so Shown and CellText read it whichever view is set.
    cosine_ = matrix;
    angle_.clear();
    linDep_.clear();
    basic_ = true;
}

QString SpilloverMatrixModel::ShowView(SpilloverView view) {
    beginResetModel();
    view_ = view;
    QString label;
    if (basic_) {
        // In basic mode only the off-diagonal range sets the scale, and the label always reports
        // the maximum.
        const auto range = common::OffDiagonalRange(cosine_);
        ssmScale_.SetMinMax(range.Min, range.Max);
        label = QStringLiteral("Max = ") + NumberText(range.Max);
    } else {
        const auto dep = common::DoubleRange(linDep_, false);
        depScale_.SetMinMax(dep.Min, dep.Max);
        const auto range = common::OffDiagonalRange(Shown());
        if (view_ == SpilloverView::Angle) {
            // Reversed, so that a small angle gets the colour a large cosine gets.
            colorScale_.SetMinMax(range.Max, range.Min);
            // For angles the label reports the smallest off-diagonal angle, the closest pair: for
            // example "Min = 12.5".
            label = QStringLiteral("Min = ") + NumberText(range.Min);
        } else {
            colorScale_.SetMinMax(range.Min, range.Max);
            label = QStringLiteral("Max = ") + NumberText(range.Max);
        }
    }
    // The reset ends only after every scale has its new range, so views repaint with the new
    // colours.
    endResetModel();
    return label;
}

const DoubleMatrix& SpilloverMatrixModel::Shown() const {
    // The angle matrix is shown only with full data and the angle view; otherwise cosine_ is
    // shown.
    return !basic_ && view_ == SpilloverView::Angle ? angle_ : cosine_;
}

int SpilloverMatrixModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DyeCount();
}

int SpilloverMatrixModel::columnCount(const QModelIndex& parent) const {
    // With no names, the top level still has the names column. Three dyes give 5 columns with full
    // data and 4 in basic mode.
    if (parent.isValid() || pars_.isEmpty())
        return parent.isValid() ? 0 : 1;
    return 1 + DyeCount() + (basic_ ? 0 : 1);
}

QString SpilloverMatrixModel::CellText(int row, int column) const {
    if (column == 0)
        return pars_[row];
    const int j = column - 1;
    // Columns past the dye columns can only be the dependency column, which exists only with full
    // data.
    if (j < DyeCount())
        return NumberText(Shown()[size_t(row)][size_t(j)]);
    return NumberText(linDep_[size_t(row)]);
}

TAlphaColor SpilloverMatrixModel::DyeColor(int i) const {
    // In basic mode colors_ is empty, so every dye gets white.
    return i >= 0 && size_t(i) < colors_.size() ? colors_[size_t(i)] : kOpaqueWhite;
}

TAlphaColor SpilloverMatrixModel::CellColor(int row, int column) const {
    // Column 0 and anything out of range get white here; data fills column 0 with the dye colour
    // itself.
    if (row < 0 || row >= DyeCount() || column < 1 || column >= columnCount())
        return kOpaqueWhite;
    // For example, values 0.12344 and 0.12341 both show as "0.1234" and so get the same colour.
    const QString text = CellText(row, column);
    // Coloured from the number as shown, read back as the user's locale writes it.
    double value = 0;
    common::TryStrToFloat(text, value);
    const int j = column - 1;
    // The diagonal is never taken from a scale: it is red when its text is exactly "0" and white
    // otherwise.
    if (row == j)
        return text == QStringLiteral("0") ? kOpaqueRed : kOpaqueWhite;
    if (basic_)
        return ssmScale_.GetColor(value);
    // j equals DyeCount only for the dependency column, so basic mode never reaches this line.
    if (j == DyeCount())
        return depScale_.GetColor(value);
    return colorScale_.GetColor(value);
}

QVariant SpilloverMatrixModel::data(const QModelIndex& index, int role) const {
    // Cells outside the current rows or columns return an empty QVariant for every role.
    if (!index.isValid() || index.row() >= DyeCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::BackgroundRole:
        return QColor::fromRgba(index.column() == 0 ? DyeColor(index.row())
                                                    : CellColor(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SpilloverMatrixModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation == Qt::Vertical) {
        // Row headers carry only the dye's colour and no text.
        if (role == Qt::BackgroundRole && section >= 0 && section < DyeCount())
            return QColor::fromRgba(DyeColor(section));
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const int j = section - 1;
    if (role == Qt::DisplayRole) {
        // The column 0 header is free text, stored through setHeaderData.
        if (section == 0)
            return titleHeader_;
        return j < DyeCount() ? pars_[j] : kDependency;
    }
    if (role == Qt::BackgroundRole && section > 0)
        return QColor::fromRgba(j < DyeCount() ? DyeColor(j) : kOpaqueWhite);
    return {};
}

bool SpilloverMatrixModel::setHeaderData(int section, Qt::Orientation orientation,
                                         const QVariant& value, int role) {
    // Only the text of horizontal section 0 can be set; anything else returns false and changes
    // nothing.
    if (orientation != Qt::Horizontal || section != 0 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    titleHeader_ = value.toString();
    emit headerDataChanged(orientation, 0, 0);
    return true;
}

Qt::ItemFlags SpilloverMatrixModel::flags(const QModelIndex& index) const {
    // No item is marked editable, so views can select cells but not edit them.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lumora::app
