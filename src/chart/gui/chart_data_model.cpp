#include "chart/gui/chart_data_model.h"

#include "chart/chart_core.h"
#include "common/number_text.h"
#include "common/rounding.h"

namespace lumora::chart {

TKwChartDataModel::TKwChartDataModel(QObject* parent) : QAbstractTableModel(parent) {}

void TKwChartDataModel::SetChart(const ChartCore* chart) {
    chart_ = chart;
    Refill();
}

void TKwChartDataModel::SetDigits(int digits) {
    digits_ = digits;
    Refill();
}

void TKwChartDataModel::Refill() {
    beginResetModel();
    rows_ = series_ = 0;
    names_.clear();
    xLabels_.clear();
    if (chart_ != nullptr) {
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
    return parent.isValid() || chart_ == nullptr ? 0 : 2 * series_ + 1;
}

QString TKwChartDataModel::Number(float value) const {
    return common::FloatToStr(common::RoundTo(double(value), digits_));
}

QVariant TKwChartDataModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || chart_ == nullptr || !index.isValid())
        return {};
    const int row = index.row(), column = index.column();
    if (column == 0)
        return QString::number(row);
    const int s = (column - 1) / 2;
    if (s >= chart_->Series.Count())
        return {};
    const TKwSeries* series = chart_->Series[s];
    if (row >= series->Count())
        return QString();
    if ((column - 1) % 2 == 0) {
        if (row < int(xLabels_.size()))
            return xLabels_[size_t(row)];
        return Number(series->GetXValue(row));
    }
    return Number(series->GetYValue(row));
}

QVariant TKwChartDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section);
    if (section <= 0 || section > 2 * int(names_.size()))
        return QString();
    const QString& name = names_[size_t((section - 1) / 2)];
    return name + ((section - 1) % 2 == 0 ? QStringLiteral(" X") : QStringLiteral(" Y"));
}

} // namespace lumora::chart
