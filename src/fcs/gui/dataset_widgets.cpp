/*
 * Forwards a data set's progress steps to a threaded progress window that is made on the first
 * Restart and reused after that. FillComboBox replaces a box's items with the names the data set
 * lists.
 */
#include "fcs/gui/dataset_widgets.h"

#include <QComboBox>

namespace lumora::fcs {

void TDataSetProgressWindow::Restart(const QString& title, int steps) {
    if (!window_)
        window_ = std::make_unique<common::TProgressWndThread>(title, steps, true);
    else
        window_->Restart(title, steps);
}

void TDataSetProgressWindow::StepIt() {
    if (window_)
        window_->StepIt();
}

bool TDataSetProgressWindow::Cancelled() const {
    // Before the first Restart there is no window, so this is false.
    return window_ && window_->Cancelled();
}

void FillComboBox(QComboBox& box, const TDataSet& ds) {
    QStringList names;
    ds.FillComboBox(names);
    box.clear();
    box.addItems(names);
}

} // namespace lumora::fcs
