/*
 * Points HOME and the XDG config and documents variables into the new temporary folder.
 */
#include "support/temp_home.h"

namespace lumora::support {

TempHome::TempHome(const QString& configSub) : configSub_(configSub) {
    // Without a folder the environment stays unchanged; callers see this through isValid().
    if (!dir_.isValid())
        return;
    env_.Set("HOME", dir_.path().toUtf8());
    env_.Set("XDG_CONFIG_HOME", ConfigDir().toUtf8());
    env_.Set("XDG_DOCUMENTS_DIR", (dir_.path() + "/Documents").toUtf8());
}

} // namespace lumora::support
