#pragma once
// The "Snap" window: shows one picture (a snapshot of a chart or of a window area) in a
// scrollable image box and saves it as a PNG file ("Save"; the file dialog and any error message
// go through the UI services). Modeless; it stays on top of the program's windows.
#include <QImage>
#include <QScrollArea>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lumora::chart {

// A picture in a scroll area, shown at its own size from the top-left corner.
class TImageBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);

    const QImage& Bitmap() const { return bitmap_; }
    // Keeps a copy of the picture.
    void SetBitmap(const QImage& bitmap);

private:
    QLabel* label_;
    QImage bitmap_;
};

class TSnapForm : public QWidget {
    Q_OBJECT
public:
    explicit TSnapForm(QWidget* owner = nullptr);

    // Asks for a file name ("Screenshot.png" proposed; ".png" added when none is typed) and
    // writes the picture whole in the format the name's extension gives. A file that cannot be
    // written is reported in a message box; nothing is left of it.
    void SaveButtonClick();
    // Places and sizes the window around the picture: its client area 8 pixels wider and higher
    // than the picture plus the button bar, its top-left corner at topLeft (screen coordinates).
    void ShowPicture(const QImage& bitmap, QPoint topLeft);

    QWidget* ButtonBar = nullptr;
    QPushButton* SaveButton = nullptr;
    TImageBox* Box = nullptr;
};

} // namespace lumora::chart
