/*
 * Opens up to count loopback connections, then a thread feeds each the same request one byte per
 * interval. A connection is dropped once the server closes it. The destructor wakes the thread,
 * joins it and closes the sockets.
 */
#include "support/slow_http_clients.h"

#include "support/loopback_connect.h"

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The request is 1054 bytes long, so at 100 ms a byte it takes over 105 seconds.
const std::string& SlowRequest() {
    static const std::string request =
        "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(1000, 'a') +
        "\r\n\r\n";
    return request;
}

// True while the server keeps the connection (whatever it sent is read and dropped).
bool StillOpen(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        // recv returning 0 (the server closed) or any error other than EINTR counts as closed;
        // only an empty queue (EAGAIN) means still open.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

} // namespace

SlowHttpClients::SlowHttpClients(uint16_t port, int count, std::chrono::milliseconds interval)
    : interval_(interval) {
    for (int i = 0; i < count; ++i)
        if (const int fd = lumora::support::ConnectLoopback(port); fd >= 0)
            sockets_.push_back(fd);
    thread_ = std::thread([this] { Trickle(); });
}

SlowHttpClients::~SlowHttpClients() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
    for (const int fd : sockets_)
        ::close(fd);
}

void SlowHttpClients::Trickle() {
    const std::string& request = SlowRequest();
    std::vector<bool> open(sockets_.size(), true);
    std::unique_lock lock(mutex_);
    for (size_t sent = 0; sent < request.size(); ++sent) {
        for (size_t i = 0; i < sockets_.size(); ++i) {
            if (!open[i])
                continue;
            if (!StillOpen(sockets_[i]) ||
                ::send(sockets_[i], &request[sent], 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                open[i] = false;
                ++closed_;
            }
        }
        // The lock is released only while waiting, so the destructor's stop flag ends the wait at
        // once instead of after a full interval.
        if (stop_.wait_for(lock, interval_, [this] { return stopping_; }))
            return;
    }
}
