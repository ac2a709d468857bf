/*
 * Sets the whole process to ignore SIGXFSZ, with no extra signals masked.
 */
#include "common/file_size_signal.h"

#include <csignal>

namespace lumora::common {

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace lumora::common
