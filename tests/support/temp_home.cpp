#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora::support {

TempHome::TempHome(const QString& configSub) : configSub_(configSub) {
    if (!dir_.isValid())
        return;
    env_.Set("HOME", dir_.path().toUtf8());
    env_.Set("XDG_CONFIG_HOME", ConfigDir().toUtf8());
    env_.Set("XDG_DOCUMENTS_DIR", (dir_.path() + "/Documents").toUtf8());
}

bool TempHome::WriteFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace lumora::support
