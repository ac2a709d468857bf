/*
 * Presents a chart's points to a table view by reading each cell only when the view asks, either
 * live from the chart or, after Detach, from the model's own copy. Refill takes the table's shape
 * in a model reset: the row count of the longest series, the series count, their names and the X
 * labels. data and Point then look each point up by column and row against that shape. Detach
 * copies the points of those series so the rows stay after the chart is gone, and SetChart drops
 * that copy again.
 */
#include "chart/gui/chart_data_model.h"

#include "chart/chart_core.h"
#include "common/number_text.h"
#include "common/rounding.h"

namespace lumora::chart {

TKwChartDataModel::TKwChartDataModel(QObject* parent) : QAbstractTableModel(parent) {}

void TKwChartDataModel::SetChart(const ChartCore* chart) {
    chart_ = chart;
    detached_ = false;
    copied_.clear();
    Refill();
}

void TKwChartDataModel::SetDigits(int digits) {
    digits_ = digits;
    Refill();
}

// Copies the series counted by the last Refill, so the chart must still hold that many; the copy
// is laid out as X of series 0, Y of series 0, X of series 1 and so on.
void TKwChartDataModel::Detach() {
    if (chart_ == nullptr)
        return;
    std::vector<std::vector<float>> copied;
    copied.reserve(size_t(2 * series_));
    for (int s = 0; s < series_; ++s) {
        const TKwSeries* series = chart_->Series[s];
        std::vector<float> x(size_t(series->Count())), y(size_t(series->Count()));
        for (int i = 0; i < series->Count(); ++i) {
            x[size_t(i)] = series->GetXValue(i);
            y[size_t(i)] = series->GetYValue(i);
        }
        copied.push_back(std::move(x));
        copied.push_back(std::move(y));
    }
    // Same rows, columns and texts as before: no reset.
    copied_ = std::move(copied);
    chart_ = nullptr;
    detached_ = true;
}

bool TKwChartDataModel::Point(int s, int row, float& x, float& y) const {
    if (detached_) {
        // A series shorter than the longest one ends early: rows past its copied X column give
        // false and show as empty cells.
        if (size_t(2 * s + 1) >= copied_.size() || size_t(row) >= copied_[size_t(2 * s)].size())
            return false;
        x = copied_[size_t(2 * s)][size_t(row)];
        y = copied_[size_t(2 * s + 1)][size_t(row)];
        return true;
    }
    if (chart_ == nullptr || s >= chart_->Series.Count())
        return false;
    const TKwSeries* series = chart_->Series[s];
    if (row >= series->Count())
        return false;
    x = series->GetXValue(row);
    y = series->GetYValue(row);
    return true;
}

void TKwChartDataModel::Refill() {
    beginResetModel();
    if (detached_) {
        // A reset with the same shape still makes the view ask for every cell again, which is how
        // a new Digits shows.
        endResetModel(); // the copy stays; only the texts change
        return;
    }
    rows_ = series_ = 0;
    names_.clear();
    xLabels_.clear();
    if (chart_ != nullptr) {
        // Rows follow the longest series; a series without a caption is named "Ser" plus its
        // index, so an unnamed third series is "Ser2".
        rows_ = chart_->Series.MaxCount();
        series_ = chart_->Series.Count();
        for (int s = 0; s < series_; ++s) {
            const QString& caption = chart_->Series[s]->Caption;
            names_.push_back(caption.isEmpty() ? QStringLiteral("Ser%1").arg(s) : caption);
        }
        xLabels_ = chart_->XAxes->XLabels();
    }
    endResetModel();
}

int TKwChartDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TKwChartDataModel::columnCount(const QModelIndex& parent) const {
    // Column 0 holds the row number, then two columns per series, so two series give five columns.
    return parent.isValid() || (chart_ == nullptr && !detached_) ? 0 : 2 * series_ + 1;
}

QString TKwChartDataModel::Number(float value) const {
    return common::FloatToStr(common::RoundTo(double(value), digits_));
}

QVariant TKwChartDataModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || (chart_ == nullptr && !detached_) || !index.isValid())
        return {};
    const int row = index.row(), column = index.column();
    if (column == 0)
        return QString::number(row);
    // Column 3 gives series (3-1)/2 = 1 and, as (3-1)%2 is 0, its X value.
    const int s = (column - 1) / 2;
    if (s >= series_)
        return {};
    float x = 0, y = 0;
    if (!Point(s, row, x, y))
        return QString();
    if ((column - 1) % 2 == 0) {
        // An X label for the row replaces the X number in the X column of every series.
        if (row < int(xLabels_.size()))
            return xLabels_[size_t(row)];
        return Number(x);
    }
    return Number(y);
}

QVariant TKwChartDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section);
    // Section 0, the row-number column, and any section past the last series get an empty header.
    if (section <= 0 || section > 2 * int(names_.size()))
        return QString();
    const QString& name = names_[size_t((section - 1) / 2)];
    return name + ((section - 1) % 2 == 0 ? QStringLiteral(" X") : QStringLiteral(" Y"));
}

} // namespace lumora::chart
