/*
 * Resolves a dialog's starting path against the data folder from Folders(), or against the home
 * folder, and keeps absolute paths as given.
 */
#include "common/gui/dialog_start.h"

#include "common/program_folders.h"

#include <QDir>

namespace lumora::common {

QString DialogStartPath(const QString& path) {
    if (!path.isEmpty() && QDir::isAbsolutePath(path))
        return path;
    const QString data = Folders().DataDir;
    const QDir base(data.isEmpty() ? QDir::homePath() : data);
    return path.isEmpty() ? QDir::cleanPath(base.path()) : base.filePath(path);
}

} // namespace lumora::common
