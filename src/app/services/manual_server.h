#pragma once
// The built-in manual served over HTTP on the loopback address, so that a browser shows it with
// working relative links and scripts. Only GET and HEAD are answered (method names in any case),
// and only with regular files that lie inside the served folder once every symbolic link is
// resolved; the file is then opened name by name from the folder down, following no link and
// waiting on no FIFO, so that a name swapped meanwhile is refused. Ranges are not served: every
// GET is answered with the whole file. Files are sent as the client takes them; a large one in
// pieces, never read whole.
//
// Connections are ours, the HTTP library parses and answers one request at a time. One thread
// accepts the connections, receives the requests' heads (line and headers) and sends what the
// workers could not send at once; a worker gets only a whole head and never waits for a client,
// so clients that send or read slowly hold no worker. A connection waiting for its next request
// is closed after a few idle seconds, a head must arrive whole within a couple of seconds of its
// first byte, a client that takes nothing of an answer for some seconds is dropped, and Stop
// returns within a second whatever the clients do. Connections take at most half the
// descriptors the process may open (the oldest are closed beyond that); out of descriptors,
// accepting pauses briefly instead of retrying at once.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumora::app {

class ManualConnection;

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

    uint16_t Port() const { return port_; }
    // The served folder with a trailing "/"; empty while stopped.
    const QString& Root() const { return root_; }

    // The file a request for the document path would serve: the canonical path of a regular
    // file inside the served folder, or nothing.
    std::optional<std::string> ResolvePath(std::string_view document) const;

private:
    class Http;

    // Accepts connections, receives their heads and sends the rest of their answers; hands the
    // whole heads to the workers.
    void ReceiveLoop();
    void WorkLoop();
    // Answers the connection's whole heads; true when it goes back to the receiving thread.
    bool Serve(ManualConnection& connection);
    void HandBack(std::unique_ptr<ManualConnection> connection);

    std::unique_ptr<Http> server_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};   // readable once stopping: ends the receiver's wait
    int notifyPipe_[2] = {-1, -1}; // wakes the receiver for connections handed back
    std::atomic<bool> stopping_{false};
    std::thread receiver_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<std::unique_ptr<ManualConnection>> ready_;     // a head is whole: for a worker
    std::vector<std::unique_ptr<ManualConnection>> returned_; // answered: for the receiver
    QString root_;
    std::string canonicalRoot_; // canonical served folder, no trailing "/"
    uint16_t port_ = 0;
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
