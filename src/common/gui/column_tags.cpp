/*
 * Keeps a text per table column under a private data role of the column's horizontal header item.
 * The item is created on first write and holds the model's current label, so the shown header
 * stays the same. Reads of a missing item or an out-of-range column give an empty string.
 */
#include "common/gui/column_tags.h"

#include <QTableWidget>

namespace lumora::common {

namespace {
constexpr int kTagStringRole = Qt::UserRole + 0x7461; // private to this module
}

QString ColumnTagString(const QTableWidget& grid, int col) {
    if (col < 0 || col >= grid.columnCount())
        return QString();
    const QTableWidgetItem* item = grid.horizontalHeaderItem(col);
    return item ? item->data(kTagStringRole).toString() : QString();
}

void SetColumnTagString(QTableWidget& grid, int col, const QString& text) {
    if (col < 0 || col >= grid.columnCount())
        return;
    QTableWidgetItem* item = grid.horizontalHeaderItem(col);
    if (!item) {
        // Keep showing what the column showed without an item of its own.
        item = new QTableWidgetItem(
            grid.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
        grid.setHorizontalHeaderItem(col, item);
    }
    item->setData(kTagStringRole, text);
}

// Reads the model's display header, which also covers columns without a header item, and copies it
// into each column's tag.
void HeadersToTagStrings(QTableWidget& grid) {
    for (int col = 0; col < grid.columnCount(); ++col)
        SetColumnTagString(
            grid, col, grid.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
}

} // namespace lumora::common
