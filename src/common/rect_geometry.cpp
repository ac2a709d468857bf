#include "common/rect_geometry.h"

#include "common/rounding.h"

#include <array>
#include <cstdint>
#include <utility>

namespace lumora::common {

namespace {

struct Box {
    int left, top, right, bottom;
};

Box Normalised(const QRect& r) {
    Box b{r.left(), r.top(), r.right(), r.bottom()};
    if (b.left > b.right)
        std::swap(b.left, b.right);
    if (b.top > b.bottom)
        std::swap(b.top, b.bottom);
    return b;
}

QPoint Rounded(const QPointF& p) {
    // The crossing lies on the segment, so both coordinates are finite and in range.
    return QPoint(int(RoundHalfEven(p.x())), int(RoundHalfEven(p.y())));
}

} // namespace

QRect SegmentRect(QPoint p1, QPoint p2) {
    QRect r;
    r.setCoords(p1.x(), p1.y(), p2.x(), p2.y());
    return r;
}

bool RectContainsPoint(const QRect& r, QPoint p) {
    const Box b = Normalised(r);
    return b.left <= p.x() && p.x() <= b.right && b.top <= p.y() && p.y() <= b.bottom;
}

bool RectsOverlap(const QRect& r1, const QRect& r2) {
    const Box a = Normalised(r1), b = Normalised(r2);
    return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

QPoint RectBottomLeft(const QRect& r) {
    return QPoint(r.left(), r.bottom());
}

QPoint RectTopRight(const QRect& r) {
    return QPoint(r.right(), r.top());
}

bool SegmentIntersection(const QRect& a, const QRect& b, QPointF& p) {
    // 128-bit products: differences of Int32 coordinates need 33 bits, their products 66.
    using Wide = __int128;
    const Wide a1x = a.left(), a1y = a.top(), a2x = a.right(), a2y = a.bottom();
    const Wide b1x = b.left(), b1y = b.top(), b2x = b.right(), b2y = b.bottom();
    const float d = float((a2y - a1y) * (b2x - b1x) - (a2x - a1x) * (b2y - b1y));
    if (d == 0)
        return false;
    const float t =
        float(double((b1y - a1y) * (b2x - b1x) - (b1x - a1x) * (b2y - b1y)) / double(d));
    const float u =
        float(double((a2x - a1x) * (b1y - a1y) - (a2y - a1y) * (b1x - a1x)) / double(d));
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1))
        return false;
    const float x = float(a1x) + float(a2x - a1x) * t;
    const float y = float(a1y) + float(a2y - a1y) * t;
    p = QPointF(x, y);
    return true;
}

bool ClipSegmentToRect(const QRect& s, const QRect& c, QPoint& q1, QPoint& q2) {
    const QPoint p1(s.left(), s.top()), p2(s.right(), s.bottom());
    if (!RectsOverlap(SegmentRect(p1, p2), c))
        return false;
    const bool in1 = RectContainsPoint(c, p1);
    const bool in2 = RectContainsPoint(c, p2);
    if (in1)
        q1 = p1;
    if (in2)
        q2 = p2;
    if (in1 && in2)
        return true;

    const QPoint tl(c.left(), c.top()), tr(c.right(), c.top());
    const QPoint bl(c.left(), c.bottom()), br(c.right(), c.bottom());
    const std::array<QRect, 4> edges{SegmentRect(tl, bl), SegmentRect(tl, tr), SegmentRect(tr, br),
                                     SegmentRect(bl, br)};
    std::array<QPoint, 4> crossing;
    std::array<bool, 4> crossed{};
    for (size_t i = 0; i < edges.size(); ++i) {
        QPointF p;
        crossed[i] = SegmentIntersection(s, edges[i], p);
        if (crossed[i])
            crossing[i] = Rounded(p);
    }
    // The first crossing (in edge order) after `from` that differs from `other`; failing that,
    // the first crossing after `from` at all. A crossing equal to the known end would collapse
    // the visible part to a point when the known end lies on an earlier edge or the segment
    // passes through a corner.
    auto pick = [&](size_t from, QPoint other, size_t& found) {
        for (size_t i = from; i < edges.size(); ++i)
            if (crossed[i] && crossing[i] != other) {
                found = i;
                return true;
            }
        for (size_t i = from; i < edges.size(); ++i)
            if (crossed[i]) {
                found = i;
                return true;
            }
        return false;
    };

    size_t i = 0;
    if (in1 || in2) {
        const QPoint inside = in1 ? p1 : p2;
        if (!pick(0, inside, i))
            return false;
        (in1 ? q2 : q1) = crossing[i];
        return true;
    }
    size_t first = 0;
    for (; first < edges.size() && !crossed[first]; ++first) {
    }
    if (first == edges.size())
        return false;
    q1 = crossing[first];
    if (!pick(first + 1, q1, i))
        return false;
    q2 = crossing[i];
    return true;
}

} // namespace lumora::common
