#pragma once
// Holds back repainting of a widget while it changes in many steps (a grid's begin/end update);
// the widget's earlier state comes back when the block ends. Blocks nest: an inner block on the
// same widget or on a child leaves it as the outer block wants it. A widget whose updates were
// turned off only because its parent's are off follows its parent again afterwards (restoring
// "off" there would keep it off after the parent turns updates back on).
#include <QWidget>

namespace lumora::common {

class UpdateBlock {
public:
    explicit UpdateBlock(QWidget& widget)
        : widget_(widget), heldBefore_(widget.testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        widget_.setUpdatesEnabled(false);
    }
    ~UpdateBlock() { widget_.setUpdatesEnabled(!heldBefore_); }
    UpdateBlock(const UpdateBlock&) = delete;
    UpdateBlock& operator=(const UpdateBlock&) = delete;

private:
    QWidget& widget_;
    // The widget's own updates were turned off (not merely its parent's).
    bool heldBefore_;
};

} // namespace lumora::common
