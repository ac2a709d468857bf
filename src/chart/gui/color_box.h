#pragma once
// A colour chooser in one button: it shows its colour as a swatch and opens the colour dialog
// when clicked. Changed fires whenever the colour takes another value, from the dialog or from
// SetColor.
#include "common/alpha_color.h"

#include <QPushButton>

namespace lumora::chart {

class TColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr, common::TAlphaColor color = 0xFFFFFFFFu);

    common::TAlphaColor Color() const { return color_; }
    void SetColor(common::TAlphaColor value);

signals:
    void Changed(common::TAlphaColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();

    common::TAlphaColor color_;
};

} // namespace lumora::chart
