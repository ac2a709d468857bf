#pragma once
// Looking at painted pixels in tests: which pixels hold a colour, where the ink is, and a copy of
// the picture for a person to look at (written only when LUMORA_SCREENSHOT_DIR names a folder).
#include "support/shots.h"
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

inline QRgb PixelAt(const QImage& image, int x, int y) {
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Bounding box of the pixels that are not the background colour; empty when there is none.
inline QRect InkBox(const QImage& image, QRgb background) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

inline int CountPixels(const QImage& image, QRgb color) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += argb.pixel(x, y) == color;
    return count;
}

inline void SaveForLooking(const QImage& image, const QString& name) {
    lumora::support::SaveShot(image, name + ".png");
}

inline QImage Snapshot(QWidget& widget) {
    return widget.grab().toImage();
}
