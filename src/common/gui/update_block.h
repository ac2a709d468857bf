#pragma once
// Holds back repainting of a widget while it changes in many steps (a grid's begin/end update);
// the widget's earlier state comes back when the block ends.
#include <QWidget>

namespace lumora::common {

class UpdateBlock {
public:
    explicit UpdateBlock(QWidget& widget) : widget_(widget), was_(widget.updatesEnabled()) {
        widget_.setUpdatesEnabled(false);
    }
    ~UpdateBlock() { widget_.setUpdatesEnabled(was_); }
    UpdateBlock(const UpdateBlock&) = delete;
    UpdateBlock& operator=(const UpdateBlock&) = delete;

private:
    QWidget& widget_;
    bool was_;
};

} // namespace lumora::common
