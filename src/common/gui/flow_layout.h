#pragma once
// A layout that places its items left to right in their order and begins a new row where the
// next item would not fit, so a bar of buttons wider than its window wraps instead of being cut
// or scrolled. Each row is as tall as its tallest item; items are centred in their row. The
// layout's height follows its width (height-for-width).
#include <QLayout>
#include <QList>

namespace lumora::common {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int spacing() const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The number of rows the items take at the given width of the layout.
    int RowCount(int width) const;

private:
    // Lays the items out in rect (only measures when apply is false); returns the height used
    // and the number of rows.
    int DoLayout(const QRect& rect, bool apply, int* rows = nullptr) const;

    QList<QLayoutItem*> items_;
    int spacing_;
};

} // namespace lumora::common
