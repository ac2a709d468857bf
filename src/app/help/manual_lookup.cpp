/*
 * Finds the manual and shows it. FindManualDir checks the candidate folders in order. ShowManual
 * serves the folder it found through the loopback server, or uses a file address when the server
 * does not start, and tries the help window before the outside browser.
 */
#include "app/help/manual_lookup.h"

#include "app/help/help_window.h"
#include "app/services/manual_server.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace lumora::app {

QString FindManualDir() {
    const common::ProgramFolders& folders = common::Folders();
    QStringList candidates;
    if (!folders.DataDir.isEmpty())
        candidates << folders.DataDir + QStringLiteral("Manual/");
    if (!folders.ExeDir.isEmpty())
        candidates << QDir::cleanPath(folders.ExeDir + QStringLiteral("/../../qzmanual/site")) +
                          u'/';
    for (const QString& dir : candidates)
        if (QFileInfo(dir + QStringLiteral("index.html")).isFile())
            return dir;
    return QString();
}

void ShowManual() {
    const QString dir = FindManualDir();
    if (dir.isEmpty()) {
        common::Ui().ShowMessage(
            QStringLiteral("The Lumora user manual was not found. It is installed in\n") +
            common::Folders().DataDir + QStringLiteral("Manual"));
        return;
    }
    // A file address is used when the server cannot start.
    const QString url = StartManualServer(dir)
                            ? ManualServerURL(QStringLiteral("index.html"))
                            : QUrl::fromLocalFile(dir + QStringLiteral("index.html")).toString();
    if (!ShowHelpPage(url, QStringLiteral("Lumora User Manual")))
        OpenManualAddress(url);
}

} // namespace lumora::app
