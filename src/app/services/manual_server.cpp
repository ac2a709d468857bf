#include "app/services/manual_server.h"

#include <QFile>
#include <QFileInfo>
#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::app {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTextPlain = "text/plain; charset=utf-8";
// A connection waiting for its next request is closed after this long.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// A request (line and headers) must arrive whole within this long of its first byte.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
// A client that takes nothing of an answer for this long is dropped.
constexpr auto kWriteTimeout = std::chrono::seconds(10);
constexpr int kWorkers = 4;
constexpr size_t kMaxIdleConnections = 256;
constexpr int kMaxRequestsPerConnection = 1000;
constexpr size_t kFilePiece = 64 * 1024;

std::unique_ptr<TManualServer> manualServer;

// Set by the request handler of this worker when the connection cannot carry a further request
// (a body that was not read).
thread_local bool closeAfterAnswer = false;

bool Inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// True when fd is ready for events before the deadline; false at the deadline or when the stop
// descriptor becomes readable.
bool WaitFor(int fd, short events, int stopFd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

// The HTTP library's request parsing and answering, on connections of our own.
class TManualServer::Http : public httplib::Server {
public:
    explicit Http(int listenFd) {
        // The library sends a file's pieces only while it believes itself listening.
        svr_sock_ = listenFd;
    }
    // The listening socket is ours to close.
    ~Http() override { svr_sock_ = INVALID_SOCKET; }
    bool Answer(httplib::Stream& stream, bool closeConnection, bool& closed) {
        return process_request(stream, closeConnection, closed, {});
    }
};

struct TManualServer::Connection {
    explicit Connection(int socket) : fd(socket) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string received; // bytes read ahead of the library
    size_t taken = 0;     // of them, passed on
    Clock::time_point idleSince = Clock::now();
    int served = 0;
};

namespace {

// One request's view of a connection. Reading ends at the request's deadline, each write at its
// own, and both at once when the server stops. The method (the request's first word) reads in
// upper case, so that method names compare without regard to case.
class RequestStream : public httplib::Stream {
public:
    RequestStream(std::string& received, size_t& taken, int fd, int stopFd)
        : received_(received), taken_(taken), fd_(fd), stopFd_(stopFd),
          deadline_(Clock::now() + kRequestTimeout) {}

    bool is_readable() const override {
        return taken_ < received_.size() || WaitFor(fd_, POLLIN, stopFd_, deadline_);
    }
    bool is_writable() const override {
        return WaitFor(fd_, POLLOUT, stopFd_, Clock::now() + kWriteTimeout);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (taken_ == received_.size()) {
            const ssize_t got = Receive();
            if (got <= 0)
                return got;
        }
        const size_t n = std::min(size, received_.size() - taken_);
        std::memcpy(ptr, received_.data() + taken_, n);
        taken_ += n;
        for (size_t i = 0; i < n && inMethod_; ++i) {
            if (ptr[i] == ' ')
                inMethod_ = false;
            else if (ptr[i] >= 'a' && ptr[i] <= 'z')
                ptr[i] = char(ptr[i] - 'a' + 'A');
        }
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        while (done < size) {
            if (!WaitFor(fd_, POLLOUT, stopFd_, Clock::now() + kWriteTimeout))
                return -1;
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                return -1;
            }
            done += size_t(n);
        }
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        SocketAddress(fd_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        SocketAddress(fd_, false, ip, port);
    }
    socket_t socket() const override { return fd_; }

private:
    // Bytes received into the read-ahead, 0 at the end of the connection, -1 on a failure, the
    // deadline or a stop.
    ssize_t Receive() {
        received_.clear();
        taken_ = 0;
        char buffer[16 * 1024];
        for (;;) {
            if (!WaitFor(fd_, POLLIN, stopFd_, deadline_))
                return -1;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n > 0)
                received_.assign(buffer, size_t(n));
            return n;
        }
    }

    std::string& received_;
    size_t& taken_;
    int fd_;
    int stopFd_;
    Clock::time_point deadline_;
    bool inMethod_ = true;
};

} // namespace

QString MimeTypeOf(const QString& fileName) {
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLatin1().toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "application/javascript; charset=utf-8"},
        {".mjs", "application/javascript; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".xml", "application/xml; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == QLatin1String(e))
            return QString::fromLatin1(type);
    return QStringLiteral("application/octet-stream");
}

TManualServer::TManualServer() = default;

TManualServer::~TManualServer() {
    Stop();
}

bool TManualServer::Start(const QString& rootDir) {
    QString root = rootDir;
    if (!root.endsWith(u'/'))
        root += u'/';
    if (server_ && root_ == root)
        return true;
    Stop();
    if (!QFileInfo(root + QStringLiteral("index.html")).isFile())
        return false;
    try {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (canonical.isEmpty() || canonical == QLatin1String("/"))
            return false;
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = 0; // the system chooses
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listenFd_, 64) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0 ||
            ::pipe2(notifyPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            Stop();
            return false;
        }
        canonicalRoot_ = QFile::encodeName(canonical).toStdString();
        root_ = root;
        server_ = std::make_unique<Http>(listenFd_);
        server_->set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                // A body that nobody reads would be taken for the next request.
                if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
                    closeAfterAnswer = true;
                if (req.method != "GET" && req.method != "HEAD") {
                    res.status = 405;
                    res.set_header("Allow", "GET, HEAD");
                    res.set_content("Method not allowed", kTextPlain);
                    closeAfterAnswer = true;
                    return httplib::Server::HandlerResponse::Handled;
                }
                const auto file = ResolvePath(req.path);
                const int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
                struct stat info {};
                if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                    if (fd >= 0)
                        ::close(fd);
                    res.status = 404;
                    res.set_content("Not found", kTextPlain);
                    return httplib::Server::HandlerResponse::Handled;
                }
                res.status = 200;
                res.set_header("Content-Disposition", "inline");
                res.set_header("Cache-Control", "no-cache");
                const std::string type = MimeTypeOf(QFile::decodeName(file->c_str())).toStdString();
                if (info.st_size == 0) {
                    ::close(fd);
                    res.set_content(std::string(), type);
                    return httplib::Server::HandlerResponse::Handled;
                }
                // Read a piece at a time as the client takes them; a HEAD request reads nothing.
                const auto handle = std::make_shared<FileHandle>(fd);
                res.set_content_provider(
                    size_t(info.st_size), type,
                    [handle](size_t offset, size_t length, httplib::DataSink& sink) {
                        std::string piece(std::min(length, kFilePiece), '\0');
                        const ssize_t n =
                            ::pread(handle->Fd(), piece.data(), piece.size(), off_t(offset));
                        return n > 0 && sink.write(piece.data(), size_t(n));
                    });
                return httplib::Server::HandlerResponse::Handled;
            });
        stopping_ = false;
        acceptor_ = std::thread([this] { AcceptLoop(); });
        for (int i = 0; i < kWorkers; ++i)
            workers_.emplace_back([this] { WorkLoop(); });
        port_ = ntohs(addr.sin_port);
        return true;
    } catch (...) {
        Stop();
        return false;
    }
}

void TManualServer::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (stopPipe_[1] >= 0)
        (void)!::write(stopPipe_[1], "s", 1); // never read: every wait sees it from now on
    readyChanged_.notify_all();
    if (acceptor_.joinable())
        acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    ready_.clear();
    returned_.clear();
    server_.reset();
    for (int* fd : {&listenFd_, &stopPipe_[0], &stopPipe_[1], &notifyPipe_[0], &notifyPipe_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    port_ = 0;
    root_.clear();
    canonicalRoot_.clear();
}

void TManualServer::AcceptLoop() {
    std::vector<std::unique_ptr<Connection>> idle;
    std::vector<pollfd> fds;
    while (!stopping_) {
        {
            const std::lock_guard lock(mutex_);
            for (auto& c : returned_) {
                c->idleSince = Clock::now();
                idle.push_back(std::move(c));
            }
            returned_.clear();
        }
        // Idle too long, or too many idle ones (the oldest go first): closed.
        const auto now = Clock::now();
        std::erase_if(idle, [now](const auto& c) { return now - c->idleSince >= kIdleTimeout; });
        if (idle.size() > kMaxIdleConnections)
            idle.erase(idle.begin(), idle.end() - std::ptrdiff_t(kMaxIdleConnections));
        auto wait = std::chrono::milliseconds(-1);
        for (const auto& c : idle) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  c->idleSince + kIdleTimeout - now) +
                              std::chrono::milliseconds(1);
            if (wait.count() < 0 || left < wait)
                wait = left;
        }
        fds.assign(
            {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {notifyPipe_[0], POLLIN, 0}});
        for (const auto& c : idle)
            fds.push_back({c->fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), int(wait.count())) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            break;
        if (fds[2].revents != 0) {
            char drain[64];
            while (::read(notifyPipe_[0], drain, sizeof drain) > 0) {
            }
        }
        // Connections with a request begun go to a worker; the rest wait here.
        std::vector<std::unique_ptr<Connection>> ready;
        for (size_t i = 0; i < idle.size(); ++i)
            if (fds[i + 3].revents != 0)
                ready.push_back(std::move(idle[i]));
        std::erase(idle, nullptr);
        if (fds[0].revents != 0) {
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                // Small answers on kept-alive connections would otherwise wait on delayed
                // acknowledgements.
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                idle.push_back(std::make_unique<Connection>(fd));
            }
        }
        if (!ready.empty()) {
            {
                const std::lock_guard lock(mutex_);
                for (auto& c : ready)
                    ready_.push_back(std::move(c));
            }
            readyChanged_.notify_all();
        }
    }
}

void TManualServer::WorkLoop() {
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock lock(mutex_);
            readyChanged_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
            if (stopping_)
                return;
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        if (Serve(*connection))
            HandBack(std::move(connection));
    }
}

bool TManualServer::Serve(Connection& c) {
    for (;;) {
        RequestStream stream(c.received, c.taken, c.fd, stopPipe_[0]);
        closeAfterAnswer = false;
        const bool last = ++c.served >= kMaxRequestsPerConnection;
        bool closed = false;
        if (!server_->Answer(stream, last, closed) || closed || last || closeAfterAnswer ||
            stopping_)
            return false;
        // A next request already on its way is served at once; otherwise the connection waits
        // for it without holding a worker.
        if (c.taken < c.received.size())
            continue;
        pollfd p{c.fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0)
            continue;
        return true;
    }
}

void TManualServer::HandBack(std::unique_ptr<Connection> connection) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        returned_.push_back(std::move(connection));
    }
    (void)!::write(notifyPipe_[1], "n", 1);
}

std::optional<std::string> TManualServer::ResolvePath(std::string_view document) const {
    if (canonicalRoot_.empty())
        return std::nullopt;
    std::string path(document);
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (const size_t q = path.find('?'); q != std::string::npos)
        path.resize(q);
    if (const size_t h = path.find('#'); h != std::string::npos)
        path.resize(h);
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    if (path.empty())
        path = "index.html";

    std::error_code ec;
    // canonical resolves ".", ".." and every symbolic link; a missing file or a path the system
    // refuses (too long, a loop) fails here.
    fs::path candidate = fs::canonical(fs::path(canonicalRoot_) / fs::path(path), ec);
    if (ec || !Inside(candidate.native(), canonicalRoot_))
        return std::nullopt;
    if (fs::is_directory(candidate, ec)) {
        candidate = fs::canonical(candidate / "index.html", ec);
        if (ec || !Inside(candidate.native(), canonicalRoot_))
            return std::nullopt;
    }
    if (!fs::is_regular_file(candidate, ec) || ec)
        return std::nullopt;
    return candidate.native();
}

bool StartManualServer(const QString& rootDir) {
    if (!manualServer)
        manualServer = std::make_unique<TManualServer>();
    return manualServer->Start(rootDir);
}

bool ManualServerRunning() {
    return manualServer && manualServer->Port() != 0;
}

QString ManualServerURL(const QString& page) {
    if (!ManualServerRunning())
        return QString();
    QString p = page.isEmpty() ? QStringLiteral("index.html") : page;
    if (p.startsWith(u'/'))
        p.remove(0, 1);
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(manualServer->Port()).arg(p);
}

void DoneManualServer() {
    manualServer.reset();
}

} // namespace lumora::app
