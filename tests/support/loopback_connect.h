#pragma once
// A TCP connection to one of the program's own servers on 127.0.0.1, for tests.
#include <cstdint>

namespace lumora::support {

// The connected socket (close-on-exec; the caller closes it), or -1. A receiveBuffer above 0
// sets the socket's receive buffer (bytes) before it connects, so that the window the server sees
// is that small. With waitMs of 0 or more the socket does not block, and the connection must be
// made within that many milliseconds.
int ConnectLoopback(uint16_t port, int receiveBuffer = 0, int waitMs = -1);

} // namespace lumora::support
