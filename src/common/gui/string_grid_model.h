#pragma once
// The fixed-column grid's own table of texts: the string table (string_table_model.h) with title
// columns and colours. The first FixedColCount() columns are row titles, the others data
// columns; data columns have a header colour, rows a title colour. Every new column, title or
// data, is filled with "NA"; new rows are empty. Cells are read-only to the views (the grid
// writes them); title columns come and go only through SetFixedColCount.
#include "common/alpha_color.h"
#include "common/gui/string_table_model.h"

#include <vector>

namespace lumora::common {

class TStringGridModel : public TStringTableModel {
    Q_OBJECT
public:
    explicit TStringGridModel(QObject* parent = nullptr);

    int FixedColCount() const { return fixedCols_; }
    // Title columns are added or removed at the right end of the title part.
    void SetFixedColCount(int count);
    int DataColCount() const { return columnCount() - fixedCols_; }
    // Data columns are added or removed at the right end.
    void SetDataColCount(int count);
    // SetRowCount, and every row colour that is fully transparent becomes opaque white.
    void SetRows(int count);

    // Header colour of data column col (counted from 0); opaque white outside.
    common::TAlphaColor DataColor(int col) const;
    void SetDataColor(int col, common::TAlphaColor color);
    common::TAlphaColor RowColor(int row) const;
    void SetRowColor(int row, common::TAlphaColor color);

    // Display/Edit: the text; Background: the row colour in title columns; TextAlignment:
    // centred titles, data left-aligned.
    QVariant data(const QModelIndex& index, int role) const override;
    // Horizontal: Display the header text, Background the data column colour. Vertical:
    // Background the row colour.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The colours move with the rows and columns; new columns are filled with "NA".
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    int fixedCols_ = 0;
    std::vector<common::TAlphaColor> colors_; // per model column; used for data columns
    std::vector<common::TAlphaColor> rowColors_;
};

} // namespace lumora::common
