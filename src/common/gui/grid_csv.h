#pragma once
// String grids and CSV files, and the routine grid chores: column widths from their texts,
// clearing a block of cells, numbering rows.
#include <QString>
#include <vector>

class QAbstractItemModel;
class QTableView;
class QTableWidget;

namespace lumora::common {

// Writes the header texts and then the cell texts of the columns from acol and the rows from
// arow, each field CSV-quoted, with CR LF line ends, in Windows-1252 (UTF-8 with a byte-order
// mark when Windows-1252 would not read back as the same text, see EncodeTextFile). A row whose
// rowMask entry is false (or that the mask, when given, does not reach) is written as an empty
// line; an empty mask writes every row. The file is replaced whole or not at all; the errors are
// those of WriteWholeFile (the file's name and the system's reason).
void GridToCsvFile(const QTableWidget& grid, const QString& fileName, int acol, int arow,
                   const std::vector<bool>& rowMask);
// The same for any table model (its horizontal header and display texts from column acol), but
// only the listed rows, in the order listed: no empty lines for rows left out.
void ModelRowsToCsvFile(const QAbstractItemModel& model, const QString& fileName, int acol,
                        const std::vector<int>& rows);
// Each column (check-box columns apart) gets the width of its widest trimmed text, header
// included, kept within minWidth and maxWidth where these are above 0, plus one and a half
// digit widths; a column without text keeps its width.
void AutoSizeGridColumns(QTableWidget& grid, int minWidth, int maxWidth);
// The same for a view over any model: the header texts are the model's horizontal header data
// (measured in the model's header font, else the header's, with the style's header margins),
// the cell texts its display data.
void AutoSizeGridColumns(QTableView& view, int minWidth, int maxWidth);
// Every cell from column acol and row arow to the last gets the empty text and no object.
// Nothing happens without a grid.
void ClearGridCells(QTableWidget* grid, int acol, int arow);
// Column 0 of row r shows r + 1.
void NumberGridRows(QTableWidget& grid);

} // namespace lumora::common
