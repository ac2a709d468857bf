#pragma once
// The fixed-column grid's own table of texts: the first FixedColCount() columns are row titles,
// the others data columns, each with a header text; data columns have a header colour, rows a
// title colour. New data columns are filled with "NA", as are the data rows of new title columns.
#include "common/alpha_color.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace lumora::common {

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringGridModel(QObject* parent = nullptr);

    int FixedColCount() const { return fixedCols_; }
    // Title columns are added or removed at the right end of the title part.
    void SetFixedColCount(int count);
    int DataColCount() const { return int(heads_.size()) - fixedCols_; }
    // Data columns are added or removed at the right end.
    void SetDataColCount(int count);
    int Rows() const { return rows_; }
    // Row colours that are fully transparent (new ones among them) become opaque white.
    void SetRows(int count);

    // Model columns: titles first, then data. Outside the table reads give the empty text.
    QString Cell(int modelCol, int row) const;
    void SetCell(int modelCol, int row, const QString& text);
    QString Head(int modelCol) const;
    void SetHead(int modelCol, const QString& text);
    // Header colour of data column col (counted from 0); opaque white outside.
    common::TAlphaColor DataColor(int col) const;
    void SetDataColor(int col, common::TAlphaColor color);
    common::TAlphaColor RowColor(int row) const;
    void SetRowColor(int row, common::TAlphaColor color);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display/Edit: the text; Background: the row colour in title columns; TextAlignment:
    // centred titles, data left-aligned.
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Horizontal: Display the header text, Background the data column colour. Vertical:
    // Background the row colour.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int rows_ = 0;
    int fixedCols_ = 0;
    std::vector<std::vector<QString>> cells_; // [model column][row]
    std::vector<QString> heads_;
    std::vector<common::TAlphaColor> colors_; // per data column
    std::vector<common::TAlphaColor> rowColors_;
};

} // namespace lumora::common
