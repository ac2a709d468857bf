#pragma once
// A table of texts with a header text per column: the rows of a string grid held in a model, so
// that views, the CSV routines and the printer all read and write the same cells. Rows and
// columns are inserted and removed through the standard model calls (the view and the grid
// tools use those), cells addressed column first as in the rest of the program. The fixed-column
// grid's table (string_grid_model.h) is this table with title columns and colours.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumora::common {

class TStringTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringTableModel(const QStringList& headers, int rowCount = 0,
                               QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

    // The text of a cell; empty outside the table.
    QString Cells(int col, int row) const;
    // Writes a cell (ignored outside the table) and tells the views when the text changed.
    void SetCells(int col, int row, const QString& text);
    QString ColumnHeader(int col) const;
    // Grows or shrinks the table at its end.
    void SetRowCount(int count);

protected:
    // insertColumns with every cell of the new columns set to text.
    bool InsertFilledColumns(int column, int count, const QString& text);

private:
    bool Inside(int col, int row) const;

    QStringList headers_;
    // Each row holds its texts up to its last non-empty one (the cells after it are empty), so
    // a wide table of short rows, as a file with one long line makes it, takes little memory.
    std::vector<QStringList> rows_;
};

} // namespace lumora::common
