/*
 * Tests the tags kept for each column of a QTableWidget. Tags are separate from the header text
 * the user sees, and they follow their columns when others are inserted.
 */
#include "common/gui/column_tags.h"
#include "gtest_qt.h"

#include <QTableWidget>
#include <gtest/gtest.h>

using namespace lumora::common;

TEST(ColumnTags, HeadersBecomeTagsAndMoveWithTheirColumns) {
    QTableWidget grid(2, 3);
    grid.setHorizontalHeaderLabels({"Name", "Ex", "Em"});
    EXPECT_EQ(ColumnTagString(grid, 1), "");
    // Copies each header's text into its column's tag; before this call a column's tag is empty.
    HeadersToTagStrings(grid);
    EXPECT_EQ(ColumnTagString(grid, 0), "Name");
    EXPECT_EQ(ColumnTagString(grid, 2), "Em");

    // The shown header can carry an arrow while the tag keeps the plain text.
    grid.horizontalHeaderItem(1)->setText(QString::fromUtf8("\u2191 Ex"));
    EXPECT_EQ(ColumnTagString(grid, 1), "Ex");
    // The tag moves with its column: after inserting at 0, "Ex" is at 2 and the new column has no
    // tag.
    grid.insertColumn(0);
    EXPECT_EQ(ColumnTagString(grid, 2), "Ex");
    EXPECT_EQ(ColumnTagString(grid, 0), "");

    // Setting past the last column does nothing, and reading any out-of-range index, negative
    // included, gives an empty string.
    SetColumnTagString(grid, 9, "ignored");
    EXPECT_EQ(ColumnTagString(grid, 9), "");
    EXPECT_EQ(ColumnTagString(grid, -1), "");
}

TEST(ColumnTags, ColumnWithoutHeaderItemKeepsItsShownHeader) {
    QTableWidget grid(1, 2);
    const QString shown = grid.model()->headerData(1, Qt::Horizontal).toString();
    // With no header item, setting a tag leaves the shown header unchanged.
    SetColumnTagString(grid, 1, "tag");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), shown);
    EXPECT_EQ(ColumnTagString(grid, 1), "tag");
}
