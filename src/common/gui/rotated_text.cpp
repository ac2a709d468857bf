/*
 * Measures and draws text turned by an angle. Every measure starts from PaddedTextRect, which is
 * the text's advance plus 4 by its height. RotatedTextBounds turns that box's corners about the
 * origin and takes their extent. The two FitAngle functions solve for the angle at which the
 * turned box's width or height equals a given size. FillTextRotated draws with the same padded
 * box, centred near the centre of the target rectangle.
 */
#include "common/gui/rotated_text.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {
// Converts the radian results of acos, asin and atan into degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
}

QRectF PaddedTextRect(const QFontMetricsF& metrics, const QString& text) {
    return QRectF(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
}

QRectF RotatedTextBounds(const QFontMetricsF& metrics, const QString& text, double angle) {
    const QRectF r = PaddedTextRect(metrics, text);
    QTransform turn;
    turn.rotate(angle);
    // Only the four corners need mapping, because the extremes of a turned rectangle lie at its
    // corners.
    const QPointF corners[] = {turn.map(QPointF(0, 0)), turn.map(QPointF(r.right(), r.top())),
                               turn.map(QPointF(r.right(), r.bottom())),
                               turn.map(QPointF(r.left(), r.bottom()))};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& p : corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left - 1, top - 1), QPointF(right, bottom));
}

double FitAngleToWidth(const QFontMetricsF& metrics, const QString& text, double width) {
    if (text.isEmpty())
        return 0;
    const QRectF r = PaddedTextRect(metrics, text);
    const double w = r.width(), h = r.height();
    // At 90 degrees the turned box is h wide, its narrowest, so a width below h cannot be met and
    // 90 is returned.
    if (h > width)
        return 90;
    if (width > w)
        return 0;
    // The turned width is w cos a + h sin a = hypot(w, h) cos(a - atan(h/w)); solving for width
    // gives this. With w 40, h 30 and width 40: acos(0.8) + atan(0.75) = 36.87 + 36.87 = 73.74
    // degrees.
    return (std::acos(width / std::hypot(w, h)) + std::atan(h / w)) * kDegreesPerRadian;
}

double FitAngleToHeight(const QFontMetricsF& metrics, const QString& text, double height) {
    if (text.isEmpty())
        return 90;
    const QRectF r = PaddedTextRect(metrics, text);
    const double w = r.width(), h = r.height();
    if (height > w)
        return 90;
    if (h > height)
        return 0;
    // The turned height is w sin a + h cos a = hypot(w, h) sin(a + atan(h/w)). With w 40, h 30 and
    // height 40: asin(0.8) - atan(0.75) = 53.13 - 36.87 = 16.26 degrees.
    return (std::asin(height / std::hypot(w, h)) - std::atan(h / w)) * kDegreesPerRadian;
}

void FillTextRotated(QPainter& painter, const QRectF& rect, const QString& text, double angle) {
    // An unturned text is drawn straight into rect, with no padded box or offset.
    if (angle == 0) {
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    painter.save();
    painter.translate(rect.center());
    painter.rotate(angle);
    // The box is measured with the painter's current font, so the text is centred by the same
    // width the FitAngle functions used when given that font's metrics.
    QRectF box = PaddedTextRect(QFontMetricsF(painter.font()), text);
    // The box's centre sits 1 left of and 1 below the turning point.
    box.moveCenter(QPointF(-1, 1));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace lumora::common
