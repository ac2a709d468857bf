#include "support/loopback_connect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora::support {

int ConnectLoopback(uint16_t port, int receiveBuffer, int waitMs) {
    const int fd =
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (waitMs >= 0 ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    pollfd done{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // A writable socket after poll does not prove the connection was made; SO_ERROR holds the
    // outcome, and only 0 means success.
    if (waitMs >= 0 && errno == EINPROGRESS && ::poll(&done, 1, waitMs) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
        return fd;
    ::close(fd);
    return -1;
}

} // namespace lumora::support
