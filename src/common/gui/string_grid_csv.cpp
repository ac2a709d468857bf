/*
 * Saves a grid model to a CSV file and loads it back. The file holds a quoted title record, then
 * an instrument line written as it stands, then one CSV record per non-blank row, each line ending
 * in CR LF. SaveGridToCsv writes that layout, and LoadGridFromCsv reads it back in the same order
 * with NextCsvRecord and NextTextLine. Loading parses the whole text before touching the grid,
 * then widens the grid to the longest row, sizes it to the row count and writes every cell. Short
 * rows are padded with empty text. A row whose cells are all empty after TrimControl is skipped on
 * both save and load.
 */
#include "common/gui/string_grid_csv.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/csv_fields.h"
#include "common/error.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <vector>

namespace lumora::common {

using common::TrimControl;

namespace {

QString CellText(const QAbstractItemModel& grid, int col, int row) {
    return grid.index(row, col).data(Qt::DisplayRole).toString();
}

// Undoes CsvQuote on a whole record.
QString UnquoteLine(const QString& line) {
    // Only a line that starts and ends with a quote is unquoted: the record "say ""hi""" becomes
    // say "hi". Any other line is returned as it is.
    if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
        return line.mid(1, line.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return line;
}

} // namespace

bool IsBlankRow(const QAbstractItemModel& grid, int row) {
    for (int col = 0; col < grid.columnCount(); ++col)
        if (!TrimControl(CellText(grid, col, row)).isEmpty())
            return false;
    return true;
}

// Columns are added one at a time at the end and headed by their 1-based number: padding 2 columns
// to 4 adds "Col 3" and "Col 4". Existing columns are never removed.
void PadGridColumns(QAbstractItemModel& grid, int n) {
    while (grid.columnCount() < n) {
        const int col = grid.columnCount();
        if (!grid.insertColumns(col, 1))
            throw lumora::Error(QStringLiteral("The grid cannot take more columns"));
        grid.setHeaderData(col, Qt::Horizontal, QStringLiteral("Col %1").arg(col + 1));
    }
}

void SaveGridToCsv(const QAbstractItemModel& grid, const QString& fileName, const QString& title,
                   const QString& instrumentLine) {
    const QString crlf = QStringLiteral("\r\n");
    QString text = common::CsvQuote(TrimControl(title)) + crlf;
    text += TrimControl(instrumentLine) + crlf;
    // Each kept row writes every column, so trailing empty cells still produce empty fields and
    // all rows have the same field count.
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (IsBlankRow(grid, row))
            continue;
        QStringList fields;
        for (int col = 0; col < grid.columnCount(); ++col)
            fields << common::CsvQuote(TrimControl(CellText(grid, col, row)));
        text += fields.join(u',') + crlf;
    }
    common::WriteWholeFile(fileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void LoadGridFromCsv(QAbstractItemModel& grid, const QString& fileName, QString& title,
                     QString& instrumentLine) {
    // ReadTextFile drops the byte-order mark and also reads a file saved in the ANSI code page.
    // The title and the rows are CSV records, which a quoted line break continues; the
    // instrument line, written as it stands, is one line.
    const QString text = common::ReadTextFile(fileName);
    // The position is shared by NextCsvRecord and NextTextLine, and each call moves it past what
    // it returned, so the title, the instrument line and the rows are read in file order.
    qsizetype at = 0;
    QString newTitle;
    QString newInstrument;
    std::vector<QStringList> rows;
    // Tracks the widest kept row; this becomes the column count the grid must reach.
    int n = 0;
    if (!text.isEmpty()) {
        newTitle = UnquoteLine(common::NextCsvRecord(text, at));
        newInstrument = common::NextTextLine(text, at);
        while (at < text.size()) {
            const QString record = common::NextCsvRecord(text, at);
            // Blank lines are skipped, and so are records whose fields are all blank; these are
            // the rows SaveGridToCsv leaves out.
            if (TrimControl(record).isEmpty())
                continue;
            QStringList fields = common::SplitCsvLine(record);
            const bool any = std::any_of(fields.begin(), fields.end(), [](const QString& f) {
                return !TrimControl(f).isEmpty();
            });
            if (!any)
                continue;
            n = std::max(n, int(fields.size()));
            rows.push_back(std::move(fields));
        }
    }
    // Parsing into locals first means the out parameters and the grid change only after the whole
    // text has been read.
    title = newTitle;
    instrumentLine = newInstrument;
    // An empty file empties the grid of rows but leaves its columns as they are.
    if (text.isEmpty()) {
        if (grid.rowCount() > 0)
            grid.removeRows(0, grid.rowCount());
        return;
    }
    PadGridColumns(grid, n);
    const int count = int(rows.size());
    // Surplus rows are removed from the end and missing ones appended, so the rows already there
    // are reused and overwritten below.
    if (grid.rowCount() > count)
        grid.removeRows(count, grid.rowCount() - count);
    else if (grid.rowCount() < count)
        grid.insertRows(grid.rowCount(), count - grid.rowCount());
    for (int r = 0; r < count; ++r) {
        const QStringList& fields = rows[size_t(r)];
        // A row of 2 fields in a 4-column load gets empty text in columns 2 and 3.
        for (int c = 0; c < n; ++c)
            grid.setData(grid.index(r, c), c < fields.size() ? fields[c] : QString(), Qt::EditRole);
    }
}

} // namespace lumora::common
