#pragma once
// Pictures a test leaves for a person to look at go into the folder LUMORA_SCREENSHOT_DIR names,
// and nowhere when it is unset: a test writes nothing outside its own temporary folder.
// Header only: the common suite links no support library.
#include <QDir>
#include <QImage>
#include <QString>

namespace lumora::support {

// The folder for pictures to look at; empty when none was asked for.
inline QString ShotFolder() {
    return qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
}

inline void SaveShot(const QImage& image, const QString& fileName) {
    if (const QString dir = ShotFolder(); !dir.isEmpty())
        image.save(QDir(dir).filePath(fileName));
}

} // namespace lumora::support
