#pragma once
// The dye table's drawing: the check cells as check boxes (from the model's check state), the
// colour cell with the row number, the red cell of a dye with unusable spectra and the X mark of
// the check column's header. Reads only the model's data (DyeTableModel roles).
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace lumora::app {

class DyeTableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class DyeTableHeader : public QHeaderView {
public:
    explicit DyeTableHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace lumora::app
