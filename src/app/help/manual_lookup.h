#pragma once
// The Help command: finds the manual folder, serves it on the loopback address and shows it in
// the help window, or in the default browser where the help window cannot run.
#include <QString>

namespace lumora::app {

// The first manual folder (with trailing "/") that holds index.html: the data folder's Manual
// folder, then qzmanual/site two folder levels above the program's folder; empty when none.
QString FindManualDir();

// Shows the manual; tells the user where it belongs when it is missing.
void ShowManual();

} // namespace lumora::app
