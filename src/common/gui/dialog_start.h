#pragma once
// Where a file or folder dialog opens: never in the program's working folder, which means
// nothing to the user, but in the shared data folder unless the caller knows a better place.
#include <QString>

namespace lumora::common {

// An absolute path unchanged; a relative one (a proposed file name such as "export.csv") inside
// the data folder; an empty one the data folder itself. Without a data folder the home folder
// stands in for it.
QString DialogStartPath(const QString& path);

} // namespace lumora::common
