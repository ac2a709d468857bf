#pragma once
// A text kept with each column of a table, beside its header: the main window keeps a column's
// plain header there while the shown header carries a sort arrow. The text lives in the column's
// header item, so it moves with the column when columns are inserted or removed.
#include <QString>

class QTableWidget;

namespace lumora::common {

// Empty for a column without one (or outside the table).
QString ColumnTagString(const QTableWidget& grid, int col);
// Ignored outside the table; the shown header does not change.
void SetColumnTagString(QTableWidget& grid, int col, const QString& text);
// Every column's tag text becomes its header text.
void HeadersToTagStrings(QTableWidget& grid);

} // namespace lumora::common
