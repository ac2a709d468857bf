#pragma once
// A small stay-on-top box showing the progress of a long job: two text lines, a bar and a
// Cancel button. Its user sets the caption, the bar and the texts, shows it modally and closes
// it by setting its result. Cancel (or Esc) runs the cancel action once and leaves the box
// open; every way of closing the box runs the action first while it is still pending.
//
// This box is for a job that runs on a worker while the GUI thread runs the box's modal loop
// (the job's progress reaches the box as calls queued to the GUI thread). A caller that is itself
// busy and runs no event loop shows its progress in TProgressWndThread (progress_window.h)
// instead, which repaints on its own and is polled for a cancel.
#include <QDialog>
#include <functional>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lumora::common {

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    const std::function<void()>& OnCancel() const { return onCancel_; }
    // Enables the Cancel button exactly when an action is given.
    void SetOnCancel(std::function<void()> action);

    QLabel* Info() const { return info_; }
    QLabel* Value() const { return value_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }

    void CancelBtnClick();
    // Ends the modal loop with result r, after running a still pending cancel action.
    void done(int r) override;
    // Esc: the same as the Cancel button; the box stays open.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void DoCancel();

    std::function<void()> onCancel_;
    QLabel* info_ = nullptr;
    QLabel* value_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
};

} // namespace lumora::common
