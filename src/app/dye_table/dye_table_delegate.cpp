/*
 * Paints the dye table's cells and its horizontal header from the model's roles. Check cells get a
 * centred check box drawn by hand instead of the default indicator. The hue cell, and the dye cell
 * of an unusable dye, are painted over the default rendering. The header draws an X over the check
 * column's section.
 */
#include "app/dye_table/dye_table_delegate.h"

#include "app/dye_table/dye_table_model.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace lumora::app {

void DyeTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    const int col = index.column();
    if (col == DyeTableModel::kCheckColumn) {
        // The panel is drawn from a copy with its text and check indicator removed, so only the
        // background and selection appear before the box is drawn on its own.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, opt.widget);
        QStyleOptionButton box;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The box carries only the enabled and on/off states, so it never shows a hover or pressed
        // look.
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        const QSize ind(style->pixelMetric(QStyle::PM_IndicatorWidth),
                        style->pixelMetric(QStyle::PM_IndicatorHeight));
        box.rect = QRect(QPoint(0, 0), ind);
        // The box is centred on the cell rect. For example, a 13-pixel indicator in a
        // 23-pixel-wide cell starts 5 pixels in.
        box.rect.moveCenter(option.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, opt.widget);
        return;
    }
    // Other columns get the default painting first, and the hue and unusable-dye branches then
    // paint over it. A missing colour leaves the default cell as it is.
    QStyledItemDelegate::paint(p, option, index);
    if (col == DyeTableModel::kHueColumn) {
        const QVariant colour = index.data(DyeTableModel::DyeColorRole);
        if (!colour.isValid())
            return;
        p->save();
        p->fillRect(option.rect, colour.value<QColor>());
        QFont f = option.font;
        f.setPixelSize(12);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::black);
        // Shows the 1-based row position, so row 0 reads 1. After a re-sort the numbers follow the
        // rows, not the dyes.
        p->drawText(option.rect, Qt::AlignCenter | Qt::TextWordWrap, QString::number(row + 1));
        p->restore();
    } else if (col == DyeTableModel::kDyeColumn &&
               index.data(DyeTableModel::UnusableRole).toBool()) {
        p->save();
        // The red fill hides the default text, so the dye's text is drawn again in white, 2 pixels
        // in from each side and on one line.
        p->fillRect(option.rect, QColor(255, 0, 0));
        QFont f = option.font;
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(option.rect.adjusted(2, 0, -2, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        p->restore();
    }
}

DyeTableHeader::DyeTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void DyeTableHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(p, rect, logicalIndex);
    if (logicalIndex != DyeTableModel::kCheckColumn)
        return;
    // The X fills the middle 60% of the section. In a 23-pixel-wide section dx is 4.6, which
    // leaves 13.8 pixels across.
    const double dx = rect.width() * 0.2;
    const double dy = rect.height() * 0.2;
    const QRectF r = QRectF(rect).adjusted(dx, dy, -dx, -dy);
    p->save();
    p->setClipRect(rect); // the style may leave a narrower clip behind
    // Turning antialiasing off and using full opacity keeps the 1-pixel lines solid, whatever
    // state the base painting left.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setOpacity(1);
    p->setPen(QPen(Qt::black, 1));
    p->drawLine(r.topLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomLeft());
    p->restore();
}

} // namespace lumora::app
