#include "common/rect_geometry.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace lumora::common;

namespace {
QRect Coords(int l, int t, int r, int b) {
    QRect rect;
    rect.setCoords(l, t, r, b);
    return rect;
}
} // namespace

TEST(RectGeometry, ContainsAndOverlapNormaliseAndCountEdges) {
    EXPECT_TRUE(RectContainsPoint(Coords(10, 10, 0, 0), QPoint(0, 5)));
    EXPECT_TRUE(RectContainsPoint(Coords(0, 0, 10, 10), QPoint(10, 10)));
    EXPECT_FALSE(RectContainsPoint(Coords(0, 0, 10, 10), QPoint(11, 5)));
    EXPECT_TRUE(RectsOverlap(Coords(0, 0, 5, 5), Coords(5, 5, 9, 9)));
    EXPECT_TRUE(RectsOverlap(Coords(5, 5, 0, 0), Coords(9, 9, 5, 5)));
    EXPECT_FALSE(RectsOverlap(Coords(0, 0, 5, 5), Coords(6, 0, 9, 5)));
    EXPECT_EQ(RectBottomLeft(Coords(1, 2, 3, 4)), QPoint(1, 4));
    EXPECT_EQ(RectTopRight(Coords(1, 2, 3, 4)), QPoint(3, 2));
}

TEST(RectGeometry, SegmentIntersection) {
    QPointF p(-1, -1);
    EXPECT_FALSE(SegmentIntersection(Coords(0, 0, 10, 10), Coords(2, 2, 8, 8), p)); // collinear
    EXPECT_EQ(p, QPointF(-1, -1));
    EXPECT_TRUE(SegmentIntersection(Coords(0, 0, 10, 10), Coords(0, 10, 10, 0), p));
    EXPECT_EQ(p, QPointF(5, 5));
    EXPECT_TRUE(SegmentIntersection(Coords(0, 0, 10, 0), Coords(10, 0, 10, 10), p)); // end points
    EXPECT_EQ(p, QPointF(10, 0));
    EXPECT_FALSE(SegmentIntersection(Coords(0, 0, 4, 4), Coords(0, 10, 10, 0), p));
    // Coordinates whose products leave the Int32 range.
    EXPECT_TRUE(SegmentIntersection(Coords(-2000000000, 0, 2000000000, 0),
                                    Coords(0, -2000000000, 0, 2000000000), p));
    EXPECT_EQ(p, QPointF(0, 0));
}

TEST(RectGeometry, ClipSegmentToRect) {
    const QRect c = Coords(0, 0, 10, 10);
    struct Case {
        QRect s;
        bool visible;
        QPoint q1, q2;
    };
    const Case cases[] = {
        {Coords(-5, 5, 15, 5), true, {0, 5}, {10, 5}}, // through left and right edges
        {Coords(5, 5, 15, 5), true, {5, 5}, {10, 5}},  // first end inside
        {Coords(15, 5, 5, 5), true, {10, 5}, {5, 5}},  // second end inside
        {Coords(2, 3, 8, 7), true, {2, 3}, {8, 7}},    // both inside
        {Coords(5, -5, 5, 15), true, {5, 0}, {5, 10}}, // through top and bottom
        // The inside end lies on the left edge and the segment leaves through the right one.
        {Coords(0, 5, 15, 5), true, {0, 5}, {10, 5}},
        // Inside end on the top edge, leaving through the bottom.
        {Coords(5, 0, 5, 20), true, {5, 0}, {5, 10}},
        // Through two opposite corners: crossings of left and top coincide.
        {Coords(-5, -5, 15, 15), true, {0, 0}, {10, 10}},
        // Only the corner is touched: the visible part is that point.
        {Coords(-5, 5, 5, -5), true, {0, 0}, {0, 0}},
        // The inside end on the left edge with the rest outside to the left.
        {Coords(0, 5, -10, 5), true, {0, 5}, {0, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "segment " << k.s.left() << "," << k.s.top() << " - "
                                        << k.s.right() << "," << k.s.bottom());
        QPoint q1(-99, -99), q2(-99, -99);
        EXPECT_EQ(ClipSegmentToRect(k.s, c, q1, q2), k.visible);
        EXPECT_EQ(q1, k.q1);
        EXPECT_EQ(q2, k.q2);
    }
    QPoint q1(-99, -99), q2(-99, -99);
    EXPECT_FALSE(ClipSegmentToRect(Coords(20, 20, 30, 30), c, q1, q2));
    EXPECT_EQ(q1, QPoint(-99, -99));
    // Bounding boxes overlap but the segment passes the corner outside.
    EXPECT_FALSE(ClipSegmentToRect(Coords(8, -5, 15, 2), c, q1, q2));
}
