#include "app/services/manual_server.h"

#include "app/services/manual_connection.h"

#include <QFile>
#include <QFileInfo>
#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTextPlain = "text/plain; charset=utf-8";
// A connection waiting for its next request is closed after this long.
constexpr auto kIdleTimeout = std::chrono::seconds(5);
// A request's head (line and headers) must arrive whole within this long of its first byte; a
// browser on this machine sends it at once.
constexpr auto kHeadTimeout = std::chrono::seconds(2);
// A client that takes nothing of an answer for this long is dropped.
constexpr auto kSendTimeout = std::chrono::seconds(10);
constexpr int kWorkers = 4;
// Connections receiving a head, sending an answer or waiting for a request; beyond this (or
// beyond what MaxConnections allows) the oldest are closed.
constexpr size_t kMaxConnections = 256;
// Out of descriptors, a waiting connection is accepted again only after this long: the
// listening socket stays readable meanwhile.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr int kMaxRequestsPerConnection = 1000;

std::unique_ptr<TManualServer> manualServer;

// Set by the request handler of this worker when the connection cannot carry a further request
// (a body that was not read).
thread_local bool closeAfterAnswer = false;
// Set by the request handler of this worker: the HTTP library read the head. A head it refused
// leaves the bytes after it in doubt.
thread_local bool headRead = false;
// Set by the request handler of this worker: the file that follows the answer's head, and its
// size.
thread_local ManualFile answerFile;
thread_local uint64_t answerFileSize = 0;

// How many connections are kept open at most. Each holds its socket and, while it sends a large
// file, that file: together they take at most half the descriptors the process may open, and
// the rest of the program keeps the other half.
size_t MaxConnections() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxConnections;
    return std::clamp<size_t>(size_t(limit.rlim_cur / 4), 1, kMaxConnections);
}

bool Inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// Opens the file at a canonical path inside the canonical folder root, one name at a time from
// the folder down, following no symbolic link and waiting on no FIFO or device: a name swapped
// after the path was resolved opens nothing outside the folder and never holds the worker. The
// file, when it is a regular one (info then describes it); otherwise nothing.
ManualFile OpenInside(const std::string& root, const std::string& path, struct stat& info) {
    if (!Inside(path, root))
        return ManualFile();
    ManualFile dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t at = root.size() + 1; dir.Fd() >= 0;) {
        const size_t slash = path.find('/', at);
        const std::string name = path.substr(at, slash == std::string::npos ? slash : slash - at);
        if (slash != std::string::npos) {
            dir = ManualFile(
                ::openat(dir.Fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            at = slash + 1;
            continue;
        }
        ManualFile file(
            ::openat(dir.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
            return ManualFile();
        // Only opening had to be without waiting; the file is read as any other.
        const int flags = ::fcntl(file.Fd(), F_GETFL);
        if (flags < 0 || ::fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            return ManualFile();
        return file;
    }
    return ManualFile();
}

} // namespace

// The HTTP library's request parsing and answering, on connections of our own.
class TManualServer::Http : public httplib::Server {
public:
    bool Answer(httplib::Stream& stream, bool closeConnection, bool& closed) {
        return process_request(stream, closeConnection, closed, {});
    }
};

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
        server_ = std::make_unique<Http>();
        server_->set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                headRead = true;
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
                struct stat info {};
                ManualFile opened = file ? OpenInside(canonicalRoot_, *file, info) : ManualFile();
                if (opened.Fd() < 0) {
                    res.status = 404;
                    res.set_content("Not found", kTextPlain);
                    return httplib::Server::HandlerResponse::Handled;
                }
                res.status = 200;
                res.set_header("Content-Type",
                               MimeTypeOf(QFile::decodeName(file->c_str())).toStdString());
                res.set_header("Content-Length", std::to_string(info.st_size));
                res.set_header("Content-Disposition", "inline");
                res.set_header("Cache-Control", "no-cache");
                // The file follows the head as the client takes it, a piece at a time; a HEAD
                // request reads none.
                if (req.method == "GET" && info.st_size > 0) {
                    answerFile = std::move(opened);
                    answerFileSize = uint64_t(info.st_size);
                }
                return httplib::Server::HandlerResponse::Handled;
            });
        stopping_ = false;
        receiver_ = std::thread([this] { ReceiveLoop(); });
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
    if (receiver_.joinable())
        receiver_.join();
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

void TManualServer::ReceiveLoop() {
    std::vector<std::unique_ptr<ManualConnection>> open;
    std::vector<std::unique_ptr<ManualConnection>> whole;
    std::vector<pollfd> fds;
    const size_t maxConnections = MaxConnections();
    auto acceptFrom = ManualClock::time_point(); // accepting paused until then
    // After an answer is sent: closed, to a worker for the next head, or waiting for it here.
    const auto afterAnswer = [&whole](std::unique_ptr<ManualConnection>& c) {
        if (c->ClosingWhenSent())
            c.reset();
        else if (c->HeadWhole())
            whole.push_back(std::move(c));
        else
            c->StartWaiting();
    };
    while (!stopping_) {
        {
            const std::lock_guard lock(mutex_);
            for (auto& c : returned_) {
                c->StartWaiting();
                open.push_back(std::move(c));
            }
            returned_.clear();
        }
        // Idle too long, a head too slow, an answer not taken, or too many connections (the
        // oldest go first): closed.
        const auto now = ManualClock::now();
        const auto deadline = [](const ManualConnection& c) {
            return c.Since() + (c.Sending()           ? kSendTimeout
                                : c.Pending().empty() ? kIdleTimeout
                                                      : kHeadTimeout);
        };
        std::erase_if(open, [&](const auto& c) { return deadline(*c) <= now; });
        if (open.size() > maxConnections)
            open.erase(open.begin(), open.end() - std::ptrdiff_t(maxConnections));
        auto wait = std::chrono::milliseconds(-1);
        const auto waitUntil = [&](ManualClock::time_point at) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now) +
                              std::chrono::milliseconds(1);
            if (wait.count() < 0 || left < wait)
                wait = left;
        };
        for (const auto& c : open)
            waitUntil(deadline(*c));
        const bool accepting = acceptFrom <= now;
        if (!accepting)
            waitUntil(acceptFrom);
        fds.assign({{accepting ? listenFd_ : -1, POLLIN, 0},
                    {stopPipe_[0], POLLIN, 0},
                    {notifyPipe_[0], POLLIN, 0}});
        for (const auto& c : open)
            fds.push_back({c->Socket(), short(c->Sending() ? POLLOUT : POLLIN), 0});
        if (::poll(fds.data(), nfds_t(fds.size()), int(wait.count())) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            break;
        if (fds[2].revents != 0) {
            char drain[64];
            while (::read(notifyPipe_[0], drain, sizeof drain) > 0) {
            }
        }
        // Answers go out as the clients take them; what the clients send is taken at once, and
        // a whole head goes to a worker.
        for (size_t i = 0; i < open.size(); ++i) {
            auto& c = open[i];
            if (fds[i + 3].revents == 0)
                continue;
            if (c->Sending()) {
                switch (c->Send()) {
                case ManualConnection::Progress::Waiting:
                    break;
                case ManualConnection::Progress::Done:
                    afterAnswer(c);
                    break;
                case ManualConnection::Progress::Ended:
                    c.reset();
                    break;
                }
                continue;
            }
            switch (c->Receive()) {
            case ManualConnection::Progress::Waiting:
                break;
            case ManualConnection::Progress::Done:
                whole.push_back(std::move(c));
                break;
            case ManualConnection::Progress::Ended:
                c.reset();
                break;
            }
        }
        std::erase(open, nullptr);
        if (fds[0].revents != 0) {
            for (;;) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) {
                    if (errno == EMFILE || errno == ENFILE)
                        acceptFrom = ManualClock::now() + kAcceptPause;
                    break;
                }
                // Small answers on kept-alive connections would otherwise wait on delayed
                // acknowledgements.
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                open.push_back(std::make_unique<ManualConnection>(fd));
                // Room for the next one before it is accepted: the oldest goes.
                if (open.size() > maxConnections)
                    open.erase(open.begin());
            }
        }
        if (!whole.empty()) {
            {
                const std::lock_guard lock(mutex_);
                for (auto& c : whole)
                    ready_.push_back(std::move(c));
            }
            whole.clear();
            readyChanged_.notify_all();
        }
    }
}

void TManualServer::WorkLoop() {
    for (;;) {
        std::unique_ptr<ManualConnection> connection;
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

bool TManualServer::Serve(ManualConnection& c) {
    // Every head answered here is whole in the pending bytes, and the answer goes out only as far
    // as the client takes it at once: the worker never waits for the client.
    for (;;) {
        ManualRequestStream stream(c);
        closeAfterAnswer = false;
        headRead = false;
        answerFile = ManualFile();
        answerFileSize = 0;
        const bool last = c.CountRequest() >= kMaxRequestsPerConnection || c.LastRequest();
        bool closed = false;
        const bool answered = server_->Answer(stream, last, closed);
        c.Consume(stream.Taken());
        if (answerFileSize > 0 && !c.AnswerFile(std::move(answerFile), answerFileSize))
            return false;
        c.CloseWhenSent(!answered || closed || last || closeAfterAnswer || !headRead ||
                        stream.Overran());
        switch (c.Send()) {
        case ManualConnection::Progress::Waiting:
            return true; // the rest goes out from the receiving thread
        case ManualConnection::Progress::Ended:
            return false;
        case ManualConnection::Progress::Done:
            break;
        }
        if (c.ClosingWhenSent() || stopping_)
            return false;
        // A next head already whole is answered at once; otherwise the connection waits for
        // it without holding a worker.
        if (!c.HeadWhole() && c.Receive() != ManualConnection::Progress::Done)
            return true;
    }
}

void TManualServer::HandBack(std::unique_ptr<ManualConnection> connection) {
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
