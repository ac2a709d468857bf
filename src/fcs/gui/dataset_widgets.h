#pragma once
// The widget side of a data set: the progress window of its long computations and a combo box
// of its parameter names.
#include "common/gui/progress_window.h"
#include "fcs/fcs_dataset.h"

#include <memory>

class QComboBox;

namespace lumora::fcs {

// A progress window with a Cancel button that opens on the first Restart and closes with this
// object. Made on the GUI thread; the computation may run on another.
class TDataSetProgressWindow : public TStepProgress {
public:
    void Restart(const QString& title, int steps) override;
    void StepIt() override;
    bool Cancelled() const override;

    // Null before the first Restart.
    const common::TProgressWndThread* Window() const { return window_.get(); }

private:
    std::unique_ptr<common::TProgressWndThread> window_;
};

// Clears the box and lists the data set's parameter names in order.
void FillComboBox(QComboBox& box, const TDataSet& ds);

} // namespace lumora::fcs
