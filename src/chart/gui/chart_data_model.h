#pragma once
// The chart's points as a table, computed cell by cell when the view asks (a chart may hold a
// million points): column 0 the row number, then an X and a Y column per series. Numbers are
// rounded to the power of ten Digits gives (halves to even) and shown in the user's locale.
//
// The model reads the chart it was given until SetChart(nullptr) or Detach; the owner must let
// go of it before the chart goes away.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace lumora::chart {

class ChartCore;

class TKwChartDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKwChartDataModel(QObject* parent = nullptr);

    // Shows the chart's current points (a reset); nullptr empties the table.
    void SetChart(const ChartCore* chart);
    int Digits() const { return digits_; }
    void SetDigits(int digits);
    // Reads the chart's series again (a reset).
    void Refill();
    // Keeps showing what it shows now from a copy of the points, and lets go of the chart.
    void Detach();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString Number(float value) const;
    // X and Y of the point, false past the series' end.
    bool Point(int s, int row, float& x, float& y) const;

    const ChartCore* chart_ = nullptr;
    // The points of every series once detached (X and Y of a series in turn).
    std::vector<std::vector<float>> copied_;
    bool detached_ = false;
    int digits_ = -3;
    int rows_ = 0;
    int series_ = 0;
    std::vector<QString> names_;
    std::vector<QString> xLabels_;
};

} // namespace lumora::chart
