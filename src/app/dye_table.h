#pragma once
// The dye table's drawing: the check cells, the colour cell with the row number, the warning cell
// of a dye with unusable spectra and the X mark of the check column's header.
#include <QHeaderView>
#include <QStyledItemDelegate>

class QTableWidget;

namespace lumora::app {

class MainWindow;

inline constexpr int kCheckColumnWidth = 23;
inline constexpr int kDyeTableColumns = 8;

// Gives the grid its options, its header and its cell drawing.
void SetUpDyeTable(QTableWidget& grid, MainWindow* window);

class DyeTableDelegate : public QStyledItemDelegate {
public:
    DyeTableDelegate(MainWindow* window, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    MainWindow* window_;
};

class DyeTableHeader : public QHeaderView {
public:
    explicit DyeTableHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace lumora::app
