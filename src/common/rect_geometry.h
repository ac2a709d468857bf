#pragma once
// Integer-rectangle geometry for line drawing: point in rectangle, rectangle overlap, segment
// intersection and the clipping of a segment to a rectangle. Y grows downwards. A segment is
// carried in a QRect built with setCoords: first end (left, top), second end (right, bottom);
// such a rectangle is not normalised.
#include <QPoint>
#include <QPointF>
#include <QRect>

namespace lumora::common {

// A segment from p1 to p2 in the QRect form used below.
QRect SegmentRect(QPoint p1, QPoint p2);

// Edges belong to the rectangle; r is normalised first.
bool RectContainsPoint(const QRect& r, QPoint p);
// Rectangles that only touch overlap.
bool RectsOverlap(const QRect& r1, const QRect& r2);
QPoint RectBottomLeft(const QRect& r);
QPoint RectTopRight(const QRect& r);

// True when the segments cross or touch (end points included); p is then the crossing in
// single precision. Parallel or degenerate segments give false; p is written only on true.
bool SegmentIntersection(const QRect& a, const QRect& b, QPointF& p);

// Cuts segment s down to its part inside c (edges tried left, top, right, bottom). False when
// nothing of s lies in c (q1 may already be written when the segment touches only one edge).
bool ClipSegmentToRect(const QRect& s, const QRect& c, QPoint& q1, QPoint& q2);

} // namespace lumora::common
