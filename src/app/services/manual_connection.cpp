#include "app/services/manual_connection.h"

#include <QByteArrayView>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumora::app {

namespace {

// What one Send gives the client at most, so that one fast client does not keep the receiving
// thread from the others.
constexpr uint64_t kSendRound = 1 << 20;
// A file up to this size is read with the head and sent with it: one piece for the client
// instead of two.
constexpr uint64_t kSmallFile = 64 * 1024;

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

bool WouldWait() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// True when the line at the start of text is a Range header (its name in any case).
bool IsRangeHeader(std::string_view text) {
    constexpr QByteArrayView kName("range:");
    return text.size() >= size_t(kName.size()) &&
           QByteArrayView(text.data(), kName.size()).compare(kName, Qt::CaseInsensitive) == 0;
}

} // namespace

size_t RequestHeadEnd(std::string_view bytes, size_t from) {
    // Every "\n" ends a line, so the line after a "\n\r\n"'s first byte is an empty one; the
    // request line ends at the first "\n", at or before it.
    const size_t at = bytes.find("\n\r\n", from);
    return at == std::string_view::npos ? at : at + 3;
}

ManualFile::~ManualFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

ManualFile& ManualFile::operator=(ManualFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ManualConnection::ManualConnection(int socket) : fd_(socket) {}

ManualConnection::~ManualConnection() {
    ::close(fd_);
}

ManualConnection::Progress ManualConnection::Receive() {
    char buffer[16 * 1024];
    for (;;) {
        const size_t room = kMaxRequestHead - std::min(kMaxRequestHead, pending_.size());
        const ssize_t n = ::recv(fd_, buffer, std::min(room, sizeof buffer), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && WouldWait())
            return Progress::Waiting;
        if (n <= 0)
            return Progress::Ended; // a head cut short is not answered
        if (pending_.empty())
            since_ = ManualClock::now();
        pending_.append(buffer, size_t(n));
        if (HeadWhole())
            return Progress::Done;
        // Later bytes may complete a "\n\r\n" that began in the last two.
        searched_ = pending_.size() - std::min<size_t>(pending_.size(), 2);
        if (pending_.size() >= kMaxRequestHead) {
            lastRequest_ = true;
            return Progress::Done;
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

bool ManualConnection::AnswerFile(ManualFile file, uint64_t size) {
    if (size <= kSmallFile) {
        // Goes out with the head, in one piece.
        const size_t at = out_.size();
        out_.resize(at + size_t(size));
        return ::pread(file.Fd(), out_.data() + at, size_t(size), 0) == ssize_t(size);
    }
    file_ = std::move(file);
    fileOffset_ = 0;
    fileLeft_ = size;
    return true;
}

ManualConnection::Progress ManualConnection::Send() {
    uint64_t budget = kSendRound;
    while (outSent_ < out_.size() && budget > 0) {
        const size_t piece = size_t(std::min<uint64_t>(out_.size() - outSent_, budget));
        const ssize_t n = ::send(fd_, out_.data() + outSent_, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return WouldWait() ? Progress::Waiting : Progress::Ended;
        outSent_ += size_t(n);
        budget -= uint64_t(n);
        since_ = ManualClock::now();
    }
    if (outSent_ == out_.size()) {
        out_.clear();
        outSent_ = 0;
    }
    while (out_.empty() && fileLeft_ > 0 && budget > 0) {
        const ssize_t n =
            ::sendfile(fd_, file_.Fd(), &fileOffset_, size_t(std::min(fileLeft_, budget)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return WouldWait() ? Progress::Waiting : Progress::Ended;
        if (n == 0)
            return Progress::Ended; // the file is shorter than the answer said
        fileLeft_ -= uint64_t(n);
        budget -= uint64_t(n);
        since_ = ManualClock::now();
    }
    if (Sending())
        return Progress::Waiting;
    file_ = ManualFile();
    return Progress::Done;
}

bool ManualRequestStream::is_readable() const {
    return taken_ < connection_.Pending().size();
}

ssize_t ManualRequestStream::read(char* ptr, size_t size) {
    const std::string& pending = connection_.Pending();
    if (taken_ == lineEnd_) {
        // A line begins: header lines of a range are left out, so that a request with any Range
        // header, well formed or not, is answered as a plain one with the whole file.
        while (taken_ > 0 && IsRangeHeader(std::string_view(pending).substr(taken_))) {
            const size_t end = pending.find('\n', taken_);
            if (end == std::string::npos)
                break;
            taken_ = end + 1;
        }
        const size_t end = pending.find('\n', taken_);
        lineEnd_ = end == std::string::npos ? pending.size() : end + 1;
    }
    if (taken_ == pending.size()) {
        overran_ = true;
        return 0;
    }
    // Never past the line's end: the next line is looked at before it is read.
    const size_t n = std::min(size, lineEnd_ - taken_);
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
    connection_.Answer(std::string_view(ptr, size));
    return ssize_t(size);
}

void ManualRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    SocketAddress(connection_.Socket(), true, ip, port);
}

void ManualRequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
    SocketAddress(connection_.Socket(), false, ip, port);
}

} // namespace lumora::app
