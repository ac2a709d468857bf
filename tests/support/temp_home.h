#pragma once
// A private home folder for one test or benchmark: HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR
// point into a temporary folder while the object lives (restored afterwards), so the program's
// folders (settings, data folder, CD-antigen folder) resolve inside it and the real home is never
// touched.
#include "support/env_guard.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace lumora::support {

class TempHome {
public:
    // configSub: the settings folder below the home (".config" as a desktop has it).
    explicit TempHome(const QString& configSub = QStringLiteral(".config"));
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString ConfigDir() const { return dir_.path() + "/" + configSub_; }
    // The shared data folder (Documents/Lumora/), with its trailing "/".
    QString DataDir() const { return dir_.path() + "/Documents/Lumora/"; }

private:
    QTemporaryDir dir_;
    QString configSub_;
    EnvGuard env_;
};

} // namespace lumora::support
