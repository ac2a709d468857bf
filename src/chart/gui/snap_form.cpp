/*
 * Shows one picture in a window and saves it on request. TImageBox keeps its own copy of the image
 * and displays it through a label inside a scroll area. TSnapForm stacks a fixed-height button bar
 * above that box. ShowPicture hands the image to the box, then sizes, places and shows the window.
 * SaveButtonClick reads the same stored copy back from the box, encodes it in memory and writes
 * the file only after encoding has succeeded.
 */
#include "chart/gui/snap_form.h"

#include "common/error.h"
#include "common/gui/dialog_start.h"
#include "common/gui/ui_services.h"
#include "common/gui/window_placement.h"
#include "common/whole_file_writer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::chart {

TImageBox::TImageBox(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(label_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
}

void TImageBox::SetBitmap(const QImage& bitmap) {
    // The deep copy detaches the stored image from the caller's, so later changes to theirs alter
    // neither what is shown nor what is saved.
    bitmap_ = bitmap.copy();
    label_->setPixmap(QPixmap::fromImage(bitmap_));
    // The label takes the image's own size, so the scroll area scrolls whenever the image is
    // larger than its viewport.
    label_->resize(bitmap_.size());
}

TSnapForm::TSnapForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Snap"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonBar = new QWidget(this);
    ButtonBar->setFixedHeight(17);
    SaveButton = new QPushButton(QStringLiteral("Save"), ButtonBar);
    // The button is placed by hand at x 80 inside the bar rather than through a layout; its
    // 17-pixel height matches the bar's fixed height.
    SaveButton->setGeometry(80, 0, 80, 17);
    Box = new TImageBox(this);
    layout->addWidget(ButtonBar);
    layout->addWidget(Box);
    connect(SaveButton, &QPushButton::clicked, this, &TSnapForm::SaveButtonClick);
}

void TSnapForm::ShowPicture(const QImage& bitmap, QPoint topLeft) {
    Box->SetBitmap(bitmap);
    move(topLeft);
    // For example, a 400 x 300 picture gives a 408 x 325 window: 300 for the picture, 17 for the
    // bar and 8 more.
    resize(bitmap.width() + 8, ButtonBar->height() + bitmap.height() + 8);
    // A picture of a whole chart may reach past the screen's edge: the window stays on the
    // screen and the picture scrolls in it.
    common::MoveOnScreen(this);
    show();
    common::MoveOnScreenOnceFramed(this);
}

void TSnapForm::SaveButtonClick() {
    const std::optional<QString> chosen = common::Ui().SaveFileName(
        QStringLiteral("Save"), common::DialogStartPath(QStringLiteral("Screenshot.png")),
        QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("png"));
    if (!chosen)
        return;
    const QString fileName = *chosen;
    // Made in memory and written whole, so a failure leaves any earlier picture as it was.
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    // The format comes from the chosen name's suffix, such as "png"; a suffix no image writer
    // handles makes write return false, which is reported below.
    QImageWriter writer(&picture, QFileInfo(fileName).suffix().toLatin1());
    QString error;
    if (!writer.write(Box->Bitmap())) {
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, writer.errorString());
    } else {
        try {
            common::WriteWholeFile(fileName, picture.data());
        } catch (const Error& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty())
        common::Ui().ShowMessage(error, common::MessageKind::Error);
}

} // namespace lumora::chart
