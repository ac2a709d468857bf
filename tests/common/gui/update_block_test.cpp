/*
 * Tests UpdateBlock, a scoped guard that turns a widget's updates off while it lives. When it ends
 * it turns updates back on only if it was the one that turned them off, so a widget that was
 * already off, or an inner guard on the same widget, leaves the state alone. The last test checks
 * that a child blocked inside its parent's block follows the parent again once both blocks end.
 */
#include "common/gui/update_block.h"
#include "gtest_qt.h"

#include <QWidget>
#include <gtest/gtest.h>

using lumora::common::UpdateBlock;

namespace {

TEST(UpdateBlock, HoldsUpdatesAndGivesThemBack) {
    QWidget w;
    {
        UpdateBlock block(w);
        EXPECT_FALSE(w.updatesEnabled());
    }
    EXPECT_TRUE(w.updatesEnabled());
}

TEST(UpdateBlock, KeepsAWidgetItsOwnerHadTurnedOff) {
    QWidget w;
    w.setUpdatesEnabled(false);
    { UpdateBlock block(w); }
    EXPECT_FALSE(w.updatesEnabled());
    // The same on the same widget, nested.
    QWidget v;
    {
        UpdateBlock outer(v);
        { UpdateBlock inner(v); }
        EXPECT_FALSE(v.updatesEnabled());
    }
    EXPECT_TRUE(v.updatesEnabled());
}

TEST(UpdateBlock, AChildBlockedInsideItsParentsBlockFollowsTheParentAgain) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    auto* grandChild = new QWidget(child);
    {
        UpdateBlock outer(parent);
        // Turning updates off on the parent also shows as off on its children.
        EXPECT_FALSE(child->updatesEnabled());
        { UpdateBlock inner(*child); }
        // Still held by the parent's block.
        EXPECT_FALSE(child->updatesEnabled());
        EXPECT_FALSE(grandChild->updatesEnabled());
    }
    EXPECT_TRUE(parent.updatesEnabled());
    EXPECT_TRUE(child->updatesEnabled());
    EXPECT_TRUE(grandChild->updatesEnabled());
}

} // namespace
