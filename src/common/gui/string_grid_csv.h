#pragma once
// The panel file: a string grid saved as CSV under a title line and an instrument line, and read
// back. UTF-8 with a byte-order mark, CR LF after every line; the title and every cell go
// through CsvQuote, the instrument line is written as it is; blank rows leave no line and no
// line holds the column headers. The reader takes the file as CSV records (common/csv_fields.h),
// so a quoted title or cell with commas, quotes or line breaks reads back as written. The grid is
// any table model whose rows and columns can be inserted and removed (insertRows, removeRows,
// insertColumns, setHeaderData, setData).
#include <QString>
#include <QStringList>
#include <QStringView>

class QAbstractItemModel;

namespace lumora::common {

// True when every cell of the row is empty once trimmed (also for a model without columns).
bool IsBlankRow(const QAbstractItemModel& grid, int row);
// Adds columns at the end until the grid has n, each headed "Col <its 1-based number>".
void PadGridColumns(QAbstractItemModel& grid, int n);
// Writes the file whole (an existing one is replaced only when the new one is complete). The
// errors are those of WriteWholeFile (the file's name and the system's reason).
void SaveGridToCsv(const QAbstractItemModel& grid, const QString& fileName, const QString& title,
                   const QString& instrumentLine);
// Reads a panel file into the grid: its rows become the grid's rows (columns added as needed,
// cells of further columns kept), the title comes back unquoted and the instrument line as it
// stands. An empty file empties the grid. The file is read before the grid changes: a file that
// cannot be read raises lumora::Error and leaves grid, title and instrument line as they were.
void LoadGridFromCsv(QAbstractItemModel& grid, const QString& fileName, QString& title,
                     QString& instrumentLine);

} // namespace lumora::common
