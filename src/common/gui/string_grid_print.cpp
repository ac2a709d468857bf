/*
 * Lays out printed pages in device dots. PaintStringGridPages sets fixed margins in millimetres
 * and scales the on-screen column widths to the width between the margins. It fills each page with
 * the title, a grey header row and as many non-blank rows as fit, and asks the device for another
 * page until the rows run out. PrintStringGrid sets up the printer through the dialog, collects
 * the view's column widths and brackets the painting with QPainter begin and end, ending the
 * painter before any error passes on.
 */
#include "common/gui/string_grid_print.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/gui/ui_services.h"
#include "common/rounding.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <cmath>
#include <numeric>

namespace lumora::common {

namespace {

// Read through the model index, so whatever display text the model gives is what gets printed.
QString CellText(const QAbstractItemModel& grid, int col, int row) {
    return grid.index(row, col).data(Qt::DisplayRole).toString();
}

// Single line: a text too long for its cell is cut at the cell's edge, not wrapped.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

} // namespace

bool RowIsEmpty(const QAbstractItemModel& grid, int row, bool trimCells) {
    for (int col = 0; col < grid.columnCount(); ++col) {
        const QString text = CellText(grid, col, row);
        if (!(trimCells ? common::TrimControl(text) : text).isEmpty())
            return false;
    }
    return true;
}

int MillimetresToDots(float millimetres, int dpi) {
    // There are 25.4 mm to the inch. For example, 15 mm at 600 dpi is 15 / 25.4 * 600 = 354.33,
    // which rounds to 354 dots.
    return common::Round(double(millimetres) / 25.4 * dpi);
}

int PaintStringGridPages(QPainter& painter, QPagedPaintDevice& device,
                         const QAbstractItemModel& grid, const std::vector<double>& columnWidths,
                         const QString& title) {
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    // Margins of 15 mm at top and bottom and 10 mm at the sides, measured from the paper's corner.
    const double top = MillimetresToDots(15, dpiY);
    const double bottom = device.height() - MillimetresToDots(15, dpiY);
    const double left = MillimetresToDots(10, dpiX);
    const double right = device.width() - MillimetresToDots(10, dpiX);
    const double contentWidth = right - left;

    QFont bodyFont = painter.font();
    bodyFont.setBold(false);
    QFont titleFont = bodyFont;
    titleFont.setPixelSize(std::max(1, common::Round(0.19444444444444445 * dpiY)));
    titleFont.setBold(true);
    const QColor black(0, 0, 0);
    painter.setPen(QPen(black, 1));

    const int cols = grid.columnCount();
    std::vector<double> widths(size_t(cols), 0.0);
    // Each column gets its share of the summed screen widths. Screen widths 100 and 300 on 1800
    // dots of content give 450 and 1350. Columns with no screen width given, and every column when
    // the sum is 0, get width 0.
    const double screenSum = std::accumulate(columnWidths.begin(), columnWidths.end(), 0.0);
    for (int i = 0; i < cols && i < int(columnWidths.size()); ++i)
        widths[size_t(i)] = screenSum > 0 ? columnWidths[size_t(i)] / screenSum * contentWidth : 0;

    // 9 points of 1/72 inch, whatever the texts: a text wider than its column is cut there.
    bodyFont.setPixelSize(std::max(1, common::Round(0.125 * dpiY)));
    QFont boldFont = bodyFont;
    boldFont.setBold(true);

    // Row height is the font's line height, rounded, plus 8 dots of padding.
    const double h = common::Round(QFontMetricsF(bodyFont, &device).height()) + 8;
    const double titleHeight = QFontMetricsF(titleFont, &device).height();
    const int rows = grid.rowCount();

    // Blank rows are skipped everywhere; a page is begun only for a row that will be printed.
    auto nextFilled = [&](int row) {
        while (row < rows && RowIsEmpty(grid, row, true))
            ++row;
        return row;
    };

    int row = 0;
    int page = 1;
    while (true) {
        // The first page exists once the painter has begun; every later one must be asked for.
        if (page > 1 && !device.newPage())
            throw lumora::Error(QStringLiteral("The printer could not begin a new page"));
        double y = top;
        painter.setFont(titleFont);
        const QRectF titleRect(left, y, contentWidth, titleHeight + 10);
        painter.setPen(black);
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         title);
        // The header row starts 10 dots below the title's box.
        y = titleRect.bottom() + 10;

        const double tableTop = y;
        const QRectF header(left, y, contentWidth, h);
        painter.fillRect(header, QColor(0xD3, 0xD3, 0xD3));
        painter.setPen(QPen(black, 1));
        painter.drawRect(header);
        painter.setFont(boldFont);
        double x = left;
        for (int c = 0; c < cols; ++c) {
            const QString text = QStringLiteral(" ") +
                                 grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            painter.drawText(QRectF(x, y, widths[size_t(c)], h), kTextFlags, text);
            x += widths[size_t(c)];
        }
        y = header.bottom();

        painter.setFont(bodyFont);
        const int firstRow = row;
        // A row is drawn only when its bottom stays above the bottom margin. Blank rows are
        // skipped inside the loop and take no space.
        while (row < rows && bottom > y + h) {
            if (RowIsEmpty(grid, row, true)) {
                ++row;
                continue;
            }
            x = left;
            for (int c = 0; c < cols; ++c) {
                const double w = widths[size_t(c)];
                painter.drawText(QRectF(x, y, w, h), kTextFlags,
                                 QStringLiteral(" ") + CellText(grid, c, row));
                // A rule at each column's right edge. The table's left edge and outer frame come
                // from the drawRect after the loop.
                painter.drawLine(QPointF(x + w, y), QPointF(x + w, y + h));
                x += w;
            }
            painter.drawLine(QPointF(left, y + h), QPointF(right, y + h));
            y += h;
            ++row;
        }
        // Frames the header and the rows drawn on this page, from tableTop down to the last row's
        // bottom.
        painter.drawRect(QRectF(left, tableTop, contentWidth, y - tableTop));

        row = nextFilled(row);
        // Done when nothing is left to print, or when not even one row fits below the header.
        if (row >= rows || row == firstRow)
            return page;
        ++page;
    }
}

void PrintStringGrid(QTableView* grid, const QString& title) {
    if (grid == nullptr || grid->model() == nullptr)
        return;
    // HighResolution lets the printer's dots be used as the layout's units.
    QPrinter printer(QPrinter::HighResolution);
    if (!common::Ui().PrintDialog(printer))
        return;
    // The device's first resolution: the dot sizes of the layout (padding, gaps, lines) are
    // meant for it, not for the finest one.
    if (const QList<int> resolutions = printer.supportedResolutions(); !resolutions.isEmpty())
        printer.setResolution(resolutions.first());
    printer.setFullPage(true);
    printer.setDocName(title);
    std::vector<double> widths;
    // Screen pixels from the view. Only their proportions reach the paper.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        widths.push_back(grid->columnWidth(c));
    QPainter painter;
    if (!painter.begin(&printer))
        throw lumora::Error(QStringLiteral("The printer could not start the document"));
    // On any error the painter is ended so the print job is closed. end's own result is ignored
    // there, and the first error is the one passed on.
    try {
        PaintStringGridPages(painter, printer, *grid->model(), widths, title);
    } catch (...) {
        painter.end();
        throw;
    }
    if (!painter.end())
        throw lumora::Error(QStringLiteral("The printer could not finish the document"));
    // Reached only when the painter has ended without error.
    common::Ui().ShowMessage(QStringLiteral("Print job has been sent to the printer."),
                             common::MessageKind::Information);
}

} // namespace lumora::common
