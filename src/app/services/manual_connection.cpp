#include "app/services/manual_connection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora::app {

namespace {

bool SocketAddress(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    char text[INET_ADDRSTRLEN] = {};
    if (rc != 0 || addr.sin_family != AF_INET ||
        !::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text))
        return false;
    ip = text;
    port = ntohs(addr.sin_port);
    return true;
}

} // namespace

size_t RequestHeadEnd(std::string_view bytes, size_t from) {
    // Every "\n" ends a line, so the line after a "\n\r\n"'s first byte is an empty one; the
    // request line ends at the first "\n", at or before it.
    const size_t at = bytes.find("\n\r\n", from);
    return at == std::string_view::npos ? at : at + 3;
}

bool WaitForSocket(int fd, short events, int stopFd, ManualClock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ManualClock::now())
                .count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, int(std::min<long long>(left, 1000)));
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents != 0)
            return true;
    }
}

ManualConnection::ManualConnection(int socket) : fd_(socket) {}

ManualConnection::~ManualConnection() {
    ::close(fd_);
}

ManualConnection::Received ManualConnection::Receive() {
    char buffer[16 * 1024];
    for (;;) {
        const size_t room = kMaxRequestHead - std::min(kMaxRequestHead, pending_.size());
        const ssize_t n = ::recv(fd_, buffer, std::min(room, sizeof buffer), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Received::Waiting;
        if (n <= 0)
            return Received::Ended; // a head cut short is not answered
        if (pending_.empty())
            since_ = ManualClock::now();
        pending_.append(buffer, size_t(n));
        if (HeadWhole())
            return Received::Whole;
        // Later bytes may complete a "\n\r\n" that began in the last two.
        searched_ = pending_.size() - std::min<size_t>(pending_.size(), 2);
        if (pending_.size() >= kMaxRequestHead) {
            lastRequest_ = true;
            return Received::Whole;
        }
    }
}

bool ManualConnection::HeadWhole() const {
    return RequestHeadEnd(pending_, searched_) != std::string::npos;
}

void ManualConnection::Consume(size_t n) {
    pending_.erase(0, n);
    searched_ = 0;
}

ManualRequestStream::ManualRequestStream(ManualConnection& connection, int stopFd,
                                         ManualClock::duration writeTimeout)
    : connection_(connection), stopFd_(stopFd), writeTimeout_(writeTimeout) {}

bool ManualRequestStream::is_readable() const {
    return taken_ < connection_.Pending().size();
}

bool ManualRequestStream::is_writable() const {
    return WaitForSocket(connection_.Socket(), POLLOUT, stopFd_,
                         ManualClock::now() + writeTimeout_);
}

ssize_t ManualRequestStream::read(char* ptr, size_t size) {
    const std::string& pending = connection_.Pending();
    if (taken_ == pending.size()) {
        overran_ = true;
        return 0;
    }
    const size_t n = std::min(size, pending.size() - taken_);
    std::memcpy(ptr, pending.data() + taken_, n);
    taken_ += n;
    for (size_t i = 0; i < n && inMethod_; ++i) {
        if (ptr[i] == ' ')
            inMethod_ = false;
        else if (ptr[i] >= 'a' && ptr[i] <= 'z')
            ptr[i] = char(ptr[i] - 'a' + 'A');
    }
    return ssize_t(n);
}

ssize_t ManualRequestStream::write(const char* ptr, size_t size) {
    const int fd = connection_.Socket();
    size_t done = 0;
    while (done < size) {
        if (!WaitForSocket(fd, POLLOUT, stopFd_, ManualClock::now() + writeTimeout_))
            return -1;
        const ssize_t n = ::send(fd, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(size);
}

void ManualRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    SocketAddress(connection_.Socket(), true, ip, port);
}

void ManualRequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    SocketAddress(connection_.Socket(), false, ip, port);
}

socket_t ManualRequestStream::socket() const {
    return connection_.Socket();
}

} // namespace lumora::app
