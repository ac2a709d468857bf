#pragma once
// Prints a string grid as a ruled table: a bold title centred on top of every page, a grey
// header row with the column headers, then the rows that hold text, over as many pages as they
// need. The columns on paper keep the proportions of the grid's columns on screen; the grid's
// own fonts, colours and header height play no part.
#include <QString>
#include <vector>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QTableView;

namespace lumora::common {

// True when every cell of the row is empty, each trimmed of blanks and control characters first
// when trimCells (also for a grid without columns).
bool RowIsEmpty(const QAbstractItemModel& grid, int row, bool trimCells);
// Millimetres at a resolution in dots per inch, rounded half to even.
int MillimetresToDots(float millimetres, int dpi);

// Shows the print dialog, prints the grid under the title and says that the job was sent.
// Nothing happens for a null grid or when the dialog is cancelled. A failure of the printer
// ends the document and reaches the caller without the message.
void PrintStringGrid(QTableView* grid, const QString& title);

// The drawing of the pages on a device whose painter is active, with the grid's cells, its
// column widths on screen and the title; the origin is the paper's corner. Returns the number
// of pages drawn.
int PaintStringGridPages(QPainter& painter, QPagedPaintDevice& device,
                         const QAbstractItemModel& grid, const std::vector<double>& columnWidths,
                         const QString& title);

} // namespace lumora::common
