#pragma once
// The built-in manual served over HTTP on the loopback address, so that a browser shows it with
// working relative links and scripts. Only GET and HEAD are answered, and only with regular files
// that lie inside the served folder once every symbolic link is resolved.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace lumora::app {

// The content type of a file by its extension (ASCII case ignored).
QString MimeTypeOf(const QString& fileName);

class TManualServer {
public:
    // Out of line: a user of the class needs no declaration of httplib's server.
    TManualServer();
    virtual ~TManualServer();
    TManualServer(const TManualServer&) = delete;
    TManualServer& operator=(const TManualServer&) = delete;

    // Serves rootDir on 127.0.0.1 and a port the system chooses; true when serving. A folder
    // without index.html is refused. Starting with the folder already served changes nothing.
    bool Start(const QString& rootDir);
    // Stops serving; safe to call at any time.
    void Stop();

    uint16_t Port() const { return FPort; }
    // The served folder with a trailing "/"; empty while stopped.
    const QString& Root() const { return FRoot; }

    // The file a request for the document path would serve: the canonical path of a regular
    // file inside the served folder, or nothing.
    std::optional<std::string> ResolvePath(std::string_view document) const;

private:
    std::unique_ptr<httplib::Server> FServer;
    std::thread FListener;
    QString FRoot;
    std::string FCanonicalRoot; // canonical served folder, no trailing "/"
    uint16_t FPort = 0;
};

// The program's one manual server: created on the first start, stopped by DoneManualServer.
bool StartManualServer(const QString& rootDir);
bool ManualServerRunning();
// "http://127.0.0.1:<port>/<page>" (page "index.html" when empty, one leading "/" dropped), or
// an empty text while the server is stopped.
QString ManualServerURL(const QString& page);
// Program end: stops and frees the server.
void DoneManualServer();

} // namespace lumora::app
