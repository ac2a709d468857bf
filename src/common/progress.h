#pragma once
// The progress callbacks of long runs: how far a run has come, for whoever shows it (a window, a
// status line). Each run says on which thread it calls; a callback must not raise.
#include <functional>

namespace lumora::common {

// Whole percent done, 0 to 100: the system log's and the worker pool's reports.
using TOnProgress = std::function<void(int percent)>;
// The fraction done, 0 to 1: the FCS file reader's report, finer than a percent.
using TOnProgress2 = std::function<void(float total)>;

} // namespace lumora::common
