/*
 * Builds a fixed-size progress dialog by hand and sends every way of ending it through DoCancel.
 * The Cancel button, Esc (reject), done and the window's close button each call DoCancel first.
 * DoCancel disables the button before running the action and refuses to run while the button is
 * disabled, so the action runs at most once each time it is enabled. SetOnCancel enables the
 * button again, so a new action can run for the next job.
 */
#include "common/gui/progress_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace lumora::common {

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Progress"));
    // All child positions below are fixed pixel values laid out for this 640 x 76 size; they are
    // not scaled to the screen.
    setFixedSize(640, 76);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("Info"));
    info_->setGeometry(8, 8, 401, 20);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("Value"));
    value_->setGeometry(471, 8, 161, 20);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressBar_ = new QProgressBar(this);
    progressBar_->setGeometry(8, 38, 497, 26);
    progressBar_->setTextVisible(false);
    cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn_->setGeometry(532, 36, 100, 30);
    cancelBtn_->setToolTip(QStringLiteral("Stop the running job (Esc)"));
    cancelBtn_->setAutoDefault(false);
    // The button stays disabled until SetOnCancel gives an action; DoCancel uses this flag to tell
    // a pending cancel from none.
    cancelBtn_->setEnabled(false);
    connect(cancelBtn_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TProgressForm::SetOnCancel(std::function<void()> action) {
    onCancel_ = std::move(action);
    cancelBtn_->setEnabled(bool(onCancel_));
}

void TProgressForm::DoCancel() {
    if (!onCancel_ || !cancelBtn_->isEnabled())
        return;
    // Disabling before the action runs stops a second click, Esc or close from running it again,
    // even if the action itself ends the dialog.
    cancelBtn_->setEnabled(false);
    info_->setText(QStringLiteral("Cancelling..."));
    onCancel_();
}

void TProgressForm::CancelBtnClick() {
    DoCancel();
}

// QDialog::reject would end the dialog with Rejected; here Esc only runs the pending cancel action
// and the dialog stays open.
void TProgressForm::reject() {
    DoCancel();
}

void TProgressForm::done(int r) {
    DoCancel();
    // A job that finishes normally also passes through DoCancel, so an action that is still
    // enabled runs before the modal loop ends.
    QDialog::done(r);
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    DoCancel();
    // Closing only hides the box (and ends a modal loop); it is kept for the next job.
    QDialog::done(QDialog::Rejected);
    event->accept();
}

} // namespace lumora::common
