#include "app/help/manual_server.h"

#include <QFile>
#include <QFileInfo>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumora::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTextPlain = "text/plain; charset=utf-8";

// The one server, created by the first StartManualServer and freed by DoneManualServer.
std::unique_ptr<TManualServer> manualServer;

// A path equal to the root does not count, nor one that merely starts with its text, such as
// /a/manual2 for root /a/manual: a slash must follow the root.
bool Inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// Reads in binary mode, so the bytes come back unchanged; a file that cannot be opened or fails
// mid-read gives nullopt, which the handler answers with 404.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

QString MimeTypeOf(const QString& fileName) {
    // Only the last path part is searched for a dot, so a dot in a folder name is never taken for
    // the extension. The extension keeps its dot and is lower-cased, so "A.PNG" gives ".png".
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
    // Unknown extensions and names without a dot get the generic binary type.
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
    // Starting again with the same root while the server runs keeps the server and its port.
    if (FServer && FServer->is_running() && FRoot == root)
        return true;
    Stop();
    if (!QFileInfo(root + QStringLiteral("index.html")).isFile())
        return false;
    try {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        // An empty canonical path means the folder could not be resolved; the file-system root is
        // refused, so the whole system is never served.
        if (canonical.isEmpty() || canonical == QLatin1String("/"))
            return false;
        // The root is kept in the system's file-name encoding, so ResolvePath can compare
        // std::filesystem paths with it byte by byte.
        FCanonicalRoot = QFile::encodeName(canonical).toStdString();
        FRoot = root;
        FServer = std::make_unique<httplib::Server>();
        // Small answers on kept-alive connections would otherwise wait on delayed acknowledgements.
        FServer->set_tcp_nodelay(true);
        // The handler returns Handled for every request, so no route is ever consulted and each
        // answer is made here.
        FServer->set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                if (req.method != "GET" && req.method != "HEAD") {
                    res.status = 405;
                    res.set_header("Allow", "GET, HEAD");
                    res.set_content("Method not allowed", kTextPlain);
                } else if (const auto file = ResolvePath(req.path)) {
                    if (auto bytes = ReadWholeFile(*file)) {
                        res.status = 200;
                        res.set_header("Content-Disposition", "inline");
                        res.set_header("Cache-Control", "no-cache");
                        res.set_content(std::move(*bytes),
                                        MimeTypeOf(QFile::decodeName(file->c_str())).toStdString());
                    } else {
                        res.status = 404;
                        res.set_content("Not found", kTextPlain);
                    }
                } else {
                    res.status = 404;
                    res.set_content("Not found", kTextPlain);
                }
                return httplib::Server::HandlerResponse::Handled;
            });
        // The system picks the port; a value outside 1..65535 means binding failed.
        const int port = FServer->bind_to_any_port("127.0.0.1");
        if (port <= 0 || port > 65535) {
            Stop();
            return false;
        }
        // The thread gets the raw server pointer; Stop joins the thread before the server is
        // freed.
        FListener = std::thread([server = FServer.get()] { server->listen_after_bind(); });
        // Stop must not race the listener's start: wait until it accepts connections.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls each millisecond for up to 10 seconds.
        while (!FServer->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!FServer->is_running()) {
            Stop();
            return false;
        }
        FPort = static_cast<uint16_t>(port);
        return true;
    } catch (...) {
        Stop();
        return false;
    }
}

// With no server this only clears the port and the roots. stop ends listen_after_bind, so join
// returns before the server is destroyed, and port 0 marks the server as not running.
void TManualServer::Stop() {
    if (FServer) {
        try {
            FServer->stop();
        } catch (...) {
        }
        if (FListener.joinable())
            FListener.join();
        FServer.reset();
    }
    FPort = 0;
    FRoot.clear();
    FCanonicalRoot.clear();
}

// Runs inside the request handler, on httplib's threads rather than the main thread.
std::optional<std::string> TManualServer::ResolvePath(std::string_view document) const {
    if (FCanonicalRoot.empty())
        return std::nullopt;
    std::string path(document);
    // Removing the leading slash makes the path relative, so joining it to the root cannot replace
    // the root; "/guide/a.html?x=1" becomes "guide/a.html".
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (const size_t q = path.find('?'); q != std::string::npos)
        path.resize(q);
    if (const size_t h = path.find('#'); h != std::string::npos)
        path.resize(h);
    // An embedded NUL would cut the path short at the system call, so it is refused.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    // An empty path, as for "/", maps to the front page.
    if (path.empty())
        path = "index.html";

    std::error_code ec;
    // canonical resolves ".", ".." and every symbolic link; a missing file or a path the system
    // refuses (too long, a loop) fails here.
    fs::path candidate = fs::canonical(fs::path(FCanonicalRoot) / fs::path(path), ec);
    if (ec || !Inside(candidate.native(), FCanonicalRoot))
        return std::nullopt;
    // A folder is served through its index.html, which is checked again because that file could be
    // a link leading out of the root.
    if (fs::is_directory(candidate, ec)) {
        candidate = fs::canonical(candidate / "index.html", ec);
        if (ec || !Inside(candidate.native(), FCanonicalRoot))
            return std::nullopt;
    }
    // Anything that is not a regular file, such as a device or a socket, is refused.
    if (!fs::is_regular_file(candidate, ec) || ec)
        return std::nullopt;
    return candidate.native();
}

bool StartManualServer(const QString& rootDir) {
    if (!manualServer)
        manualServer = std::make_unique<TManualServer>();
    // The server object lives on after a failed start; Start stops whatever ran before it.
    return manualServer->Start(rootDir);
}

bool ManualServerRunning() {
    // Stop leaves port 0, so a failed or stopped server counts as not running.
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
    // The destructor calls Stop, so the listener thread is joined here.
    manualServer.reset();
}

} // namespace lumora::app
