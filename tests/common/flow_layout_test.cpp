// The wrapping layout: items in their order, a new row where the next one would not fit.
#include "common/gui/flow_layout.h"
#include "gtest_qt.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace lumora::common;

namespace {

// A parent with fixed-size children: widths 100, 200, 150, 50, all 30 high; spacing 4, margins
// 4 left and right, 2 top and bottom.
struct Bar {
    QWidget parent;
    FlowLayout* layout = new FlowLayout(&parent, 4);
    std::vector<QWidget*> items;
    Bar() {
        layout->setContentsMargins(4, 2, 4, 2);
        for (int w : {100, 200, 150, 50}) {
            auto* item = new QWidget(&parent);
            item->setFixedSize(w, 30);
            layout->addWidget(item);
            items.push_back(item);
        }
    }
    void LayOut(int width) {
        parent.resize(width, layout->heightForWidth(width));
        layout->setGeometry(QRect(0, 0, width, parent.height()));
    }
};

TEST(FlowLayout, OneRowWhenEverythingFits) {
    Bar bar;
    // 4 + 100 + 4 + 200 + 4 + 150 + 4 + 50 + 4 = 520
    EXPECT_EQ(bar.layout->sizeHint(), QSize(520, 34));
    EXPECT_EQ(bar.layout->RowCount(520), 1);
    EXPECT_EQ(bar.layout->heightForWidth(520), 34);
    bar.LayOut(520);
    EXPECT_EQ(bar.items[0]->geometry(), QRect(4, 2, 100, 30));
    EXPECT_EQ(bar.items[3]->geometry(), QRect(466, 2, 50, 30));
}

TEST(FlowLayout, WrapsInOrderWhenNarrower) {
    Bar bar;
    // 519 leaves no room for the last item on the first row.
    EXPECT_EQ(bar.layout->RowCount(519), 2);
    EXPECT_EQ(bar.layout->heightForWidth(519), 2 + 30 + 4 + 30 + 2);
    bar.LayOut(519);
    EXPECT_EQ(bar.items[2]->geometry(), QRect(312, 2, 150, 30));
    EXPECT_EQ(bar.items[3]->geometry(), QRect(4, 36, 50, 30));
    // As narrow as the widest item: one item per row, still in order.
    EXPECT_EQ(bar.layout->minimumSize(), QSize(208, 34));
    EXPECT_EQ(bar.layout->RowCount(208), 4);
    bar.LayOut(208);
    for (size_t i = 1; i < bar.items.size(); ++i)
        EXPECT_GT(bar.items[i]->y(), bar.items[i - 1]->y()) << i;
}

TEST(FlowLayout, HiddenItemsTakeNoRoom) {
    Bar bar;
    bar.items[1]->hide();
    EXPECT_EQ(bar.layout->sizeHint().width(), 520 - 204);
    bar.LayOut(316);
    EXPECT_EQ(bar.layout->RowCount(316), 1);
    EXPECT_EQ(bar.items[2]->geometry(), QRect(108, 2, 150, 30));
}

} // namespace
