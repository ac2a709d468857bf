/*
 * Arranges its items in rows that wrap at the layout's width and keeps them in the order they were
 * added; the layout owns the items and deletes them with itself. DoLayout does all the arithmetic:
 * heightForWidth and RowCount run it only to measure, and setGeometry runs it to place the items.
 * minimumSize and sizeHint do not wrap: one gives the widest item, the other a single row. Items
 * that report empty, such as hidden widgets, take no room anywhere.
 */
#include "common/gui/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace lumora::common {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

FlowLayout::~FlowLayout() {
    // takeAt(0) returns null once the list is empty, which ends the loop; each item is freed here
    // because the layout owns it.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Null for any index outside the list, which is what QLayout expects past its last item.
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::spacing() const {
    return spacing_;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // The height of the rect is never read; only its origin and width matter when measuring.
    return DoLayout(QRect(0, 0, width, 0), false);
}

int FlowLayout::RowCount(int width) const {
    int rows = 0;
    DoLayout(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row of everything.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing_;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int FlowLayout::DoLayout(const QRect& rect, bool apply, int* rows) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // The items of each row first, so that the row's height is known before any is placed.
    struct Row {
        int first = 0;
        int end = 0;
        int height = 0;
    };
    QList<Row> rowList;
    int x = area.x();
    for (int i = 0; i < items_.size(); ++i) {
        const QLayoutItem* item = items_[i];
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A new row starts only when the current one already holds an item, so an item wider than
        // the area stands alone in its row rather than leaving an empty row. area.right() + 1 is
        // the first pixel past the area. Example at width 100, spacing 4, no margins, widths 40,
        // 40, 40: x is 44 after the first, and 44 + 40 = 84 fits; x is then 88, and 88 + 40 = 128
        // does not, so the third item opens row two.
        if (rowList.isEmpty() || (x > area.x() && x + hint.width() > area.right() + 1)) {
            rowList.append(Row{i, i, 0});
            x = area.x();
        }
        Row& row = rowList.last();
        row.end = i + 1;
        row.height = std::max(row.height, hint.height());
        x += hint.width() + spacing_;
    }
    int y = area.y();
    for (const Row& row : rowList) {
        if (apply) {
            int left = area.x();
            for (int i = row.first; i < row.end; ++i) {
                QLayoutItem* item = items_[i];
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                // Integer halving centres the item and rounds down: an item 10 high in a row 15
                // high sits 2 below the row's top.
                item->setGeometry(QRect(QPoint(left, y + (row.height - hint.height()) / 2), hint));
                left += hint.width() + spacing_;
            }
        }
        y += row.height + spacing_;
    }
    if (rows)
        *rows = int(rowList.size());
    // The loop added one spacing too many after the last row; with no rows no height is used,
    // leaving only the margins.
    const int used = rowList.isEmpty() ? 0 : y - spacing_ - area.y();
    return used + m.top() + m.bottom();
}

} // namespace lumora::common
