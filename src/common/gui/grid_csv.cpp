/*
 * Turns string grids and table models into CSV text saved through one routine, and sizes grid
 * columns from their texts. Both CSV writers quote every field, put a comma between fields and end
 * each line with CR LF. Both column sizers measure trimmed texts in the widget's font, skip
 * check-box columns and pass the widest text through FittedWidth. Changes to many cells run inside
 * an UpdateBlock on the grid.
 */
#include "common/gui/grid_csv.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/gui/grid_helpers.h"
#include "common/gui/update_block.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

namespace lumora::common {

namespace {

// A column whose cells are all check boxes gets no width from texts.
bool IsCheckBoxColumn(const QTableWidget& grid, int col) {
    // Cells without an item are skipped. The first item without a check state makes this a text
    // column, and a column with no items at all is treated as text too.
    bool any = false;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QTableWidgetItem* item = grid.item(row, col);
        if (item == nullptr)
            continue;
        if (!item->data(Qt::CheckStateRole).isValid())
            return false;
        any = true;
    }
    return any;
}

// The file replaced whole or not at all, in the encoding ReadCsvMatrix reads back exactly.
void SaveCsvText(const QString& fileName, const QString& text) {
    WriteWholeFile(fileName, EncodeTextFile(text));
}

} // namespace

void GridToCsvFile(const QTableWidget& grid, const QString& fileName, int acol, int arow,
                   const std::vector<bool>& rowMask) {
    // The helper takes a non-const grid; only its reading calls are used here.
    TStringGridHelper cells(const_cast<QTableWidget&>(grid));
    const int firstCol = std::max(acol, 0);
    QString text;
    for (int col = firstCol; col < grid.columnCount(); ++col) {
        text += CsvQuote(cells.ColumnHeader(col));
        if (col < grid.columnCount() - 1)
            text += u',';
    }
    text += QStringLiteral("\r\n");
    for (int row = std::max(arow, 0); row < grid.rowCount(); ++row) {
        const bool wanted =
            rowMask.empty() || (size_t(row) < rowMask.size() && rowMask[size_t(row)]);
        if (wanted) {
            for (int col = firstCol; col < grid.columnCount(); ++col) {
                text += CsvQuote(cells.Cells(col, row));
                if (col < grid.columnCount() - 1)
                    text += u',';
            }
        }
        text += QStringLiteral("\r\n");
    }
    SaveCsvText(fileName, text);
}

void ModelRowsToCsvFile(const QAbstractItemModel& model, const QString& fileName, int acol,
                        const std::vector<int>& rows) {
    const int firstCol = std::max(acol, 0);
    const int columns = model.columnCount();
    // Builds one CSV line from a field getter; it is shared by the header line and every row line.
    auto line = [&](auto&& field) {
        QString s;
        for (int col = firstCol; col < columns; ++col) {
            s += CsvQuote(field(col));
            if (col < columns - 1)
                s += u',';
        }
        return s + QStringLiteral("\r\n");
    };
    QString text = line([&](int col) { return model.headerData(col, Qt::Horizontal).toString(); });
    // Rows outside the model are skipped; a row listed twice is written twice.
    for (int row : rows)
        if (row >= 0 && row < model.rowCount())
            text += line([&](int col) { return model.index(row, col).data().toString(); });
    SaveCsvText(fileName, text);
}

namespace {

// The fitted width of one column from its widest text, or 0 when it has no text.
int FittedWidth(double widest, double digit, int minWidth, int maxWidth) {
    double w = widest;
    if (minWidth > 0)
        w = std::max(double(minWidth), w);
    if (maxWidth > 0)
        w = std::min(double(maxWidth), w);
    // A positive minWidth lifts even a column without text above 0, so that column is resized too.
    // Example: widest 50, maxWidth 40, digit 6: w becomes 40 and the width is Round(40 + 9) = 49.
    return w > 0 ? Round(w + 1.5 * digit) : 0;
}

} // namespace

void AutoSizeGridColumns(QTableWidget& grid, int minWidth, int maxWidth) {
    UpdateBlock block(grid);
    TStringGridHelper cells(grid);
    const QFontMetricsF metrics(grid.font());
    // The padding of one and a half digits is measured in this font.
    const double digit = metrics.horizontalAdvance(QStringLiteral("0"));
    for (int col = 0; col < grid.columnCount(); ++col) {
        if (IsCheckBoxColumn(grid, col))
            continue;
        double w = metrics.horizontalAdvance(TrimControl(cells.ColumnHeader(col)));
        for (int row = 0; row < grid.rowCount(); ++row)
            w = std::max(w, metrics.horizontalAdvance(TrimControl(cells.Cells(col, row))));
        if (const int width = FittedWidth(w, digit, minWidth, maxWidth); width > 0)
            grid.setColumnWidth(col, width);
    }
}

void AutoSizeGridColumns(QTableView& view, int minWidth, int maxWidth) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return;
    UpdateBlock block(view);
    const QFontMetricsF metrics(view.font());
    QHeaderView* header = view.horizontalHeader();
    // A header text also needs the room the style leaves around it.
    const double headerMargin = 2.0 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
    const double digit = metrics.horizontalAdvance(QStringLiteral("0"));
    const int rows = model->rowCount();
    for (int col = 0; col < model->columnCount(); ++col) {
        // A column counts as check boxes only when it has rows and every cell has a check state;
        // an empty model is measured as text.
        bool checkColumn = rows > 0;
        for (int row = 0; row < rows && checkColumn; ++row)
            checkColumn = model->index(row, col).data(Qt::CheckStateRole).isValid();
        if (checkColumn)
            continue;
        const QVariant font = model->headerData(col, Qt::Horizontal, Qt::FontRole);
        const QFontMetricsF headerMetrics(font.canConvert<QFont>() ? font.value<QFont>()
                                                                   : header->font());
        const QString title = TrimControl(model->headerData(col, Qt::Horizontal).toString());
        // The header margin is added only for a non-empty title, so a column with no title and no
        // cells stays at 0 and keeps its width unless a bound lifts it.
        double w = title.isEmpty() ? 0 : headerMetrics.horizontalAdvance(title) + headerMargin;
        for (int row = 0; row < rows; ++row)
            w = std::max(w, metrics.horizontalAdvance(
                                TrimControl(model->index(row, col).data().toString())));
        if (const int width = FittedWidth(w, digit, minWidth, maxWidth); width > 0)
            view.setColumnWidth(col, width);
    }
}

void ClearGridCells(QTableWidget* grid, int acol, int arow) {
    if (grid == nullptr)
        return;
    UpdateBlock block(*grid);
    TStringGridHelper cells(*grid);
    for (int col = std::max(acol, 0); col < grid->columnCount(); ++col)
        for (int row = std::max(arow, 0); row < grid->rowCount(); ++row) {
            // Cells without an item are not created just to be emptied. SetObject still runs for
            // every cell in range, which creates the companion object grid when there is none.
            if (grid->item(row, col) != nullptr)
                cells.SetCells(col, row, QString());
            cells.SetObject(col, row, nullptr);
        }
}

void NumberGridRows(QTableWidget& grid) {
    TStringGridHelper cells(grid);
    // SetCells creates missing items; with no columns it writes nothing.
    for (int row = 0; row < grid.rowCount(); ++row)
        cells.SetCells(0, row, QString::number(row + 1));
}

} // namespace lumora::common
