#pragma once
// Text turned to an angle so that a long column header fits a narrow column: the measuring and
// drawing used by the fixed-column grid. Angles are degrees in the painter's sense (positive
// turns clockwise on screen, negative anticlockwise).
#include <QFontMetricsF>
#include <QRectF>
#include <QString>

class QPainter;

namespace lumora::common {

// (0, 0, text width + 4, text height): the text's box with 2 units of room on either side.
QRectF PaddedTextRect(const QFontMetricsF& metrics, const QString& text);
// Bounding box of the padded box turned about its top-left corner, widened by 1 to the left
// and to the top.
QRectF RotatedTextBounds(const QFontMetricsF& metrics, const QString& text, double angle);
// The smallest angle at which the turned padded box is no wider than width: 0 for an empty
// text or one that fits, 90 when even the text's height does not fit.
double FitAngleToWidth(const QFontMetricsF& metrics, const QString& text, double width);
// The largest angle at which the turned padded box still fits the height: 90 for an empty text
// or one whose width fits, 0 when the text's height does not fit.
double FitAngleToHeight(const QFontMetricsF& metrics, const QString& text, double height);
// Angle 0: the text centred in rect. Otherwise the text turned by angle about the centre of
// rect. The painter's pen gives the text colour.
void FillTextRotated(QPainter& painter, const QRectF& rect, const QString& text, double angle);

} // namespace lumora::common
