/*
 * A push button that paints its colour as a swatch and opens a colour dialog, alpha included, when
 * clicked. A confirmed choice goes through SetColor, which repaints and emits Changed only when
 * the colour differs; a cancelled dialog gives an invalid colour and changes nothing.
 */
#include "chart/gui/color_box.h"

#include <QColorDialog>
#include <QPainter>

namespace lumora::chart {

TColorBox::TColorBox(QWidget* parent, common::TAlphaColor color)
    : QPushButton(parent), color_(color) {
    connect(this, &QPushButton::clicked, this, &TColorBox::Choose);
}

void TColorBox::SetColor(common::TAlphaColor value) {
    if (value == color_)
        return;
    color_ = value;
    update();
    emit Changed(value);
}

void TColorBox::Choose() {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(color_), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    if (chosen.isValid())
        SetColor(chosen.rgba());
}

void TColorBox::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(5, 4, -5, -4);
    // A checker under the swatch shows how translucent the colour is.
    painter.fillRect(swatch, QBrush(Qt::lightGray, Qt::Dense4Pattern));
    painter.fillRect(swatch, QColor::fromRgba(color_));
    painter.setPen(palette().color(QPalette::Mid));
    // Pulled in by one pixel so the one-pixel outline stays inside the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

} // namespace lumora::chart
