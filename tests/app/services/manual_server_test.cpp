#include "app/services/manual_server.h"
#include "gtest_qt.h"
#include "support/full_disk.h"
#include "support/loopback_connect.h"
#include "support/slow_http_clients.h"
#include "support/watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using lumora::app::ManualServerRunning;
using lumora::app::ManualServerURL;
using lumora::app::MimeTypeOf;
using lumora::app::TManualServer;

namespace {

struct RawAnswer {
    int status = 0;
    std::string headers;
    std::string body;
};

// One request written byte for byte (no client-side encoding), so that the server sees exactly
// the request line under test.
// A server that keeps the connection open (it could not read "Connection: close") is waited for
// readMs milliseconds at most.
RawAnswer RawRequest(uint16_t port, const std::string& method, const std::string& target,
                     int readMs = 0) {
    RawAnswer answer;
    const int fd = lumora::support::ConnectLoopback(port);
    if (fd < 0)
        return answer;
    if (readMs > 0) {
        timeval tv{readMs / 1000, (readMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    const std::string request =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, size_t(n));
    ::close(fd);
    const size_t split = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos)
        return answer;
    answer.status = std::stoi(reply.substr(9, 3));
    answer.headers = reply.substr(0, split);
    answer.body = reply.substr(split + 4);
    return answer;
}

std::string HeaderValue(const std::string& headers, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const size_t at = headers.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    return headers.substr(start, headers.find("\r\n", start) - start);
}

void Write(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// tmp/Manual is served; secrets lie beside it in folders whose names differ from it only by
// case or by a suffix, and symbolic links inside it point out.
class ManualServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/Manual";
        Write(root + "/index.html", "<html>front</html>");
        Write(root + "/page.html", "<html>page</html>");
        Write(root + "/guide/index.html", "<html>guide</html>");
        Write(root + "/empty/readme.txt", "no index");
        Write(root + "/notes.TXT", "notes");
        Write(root + "/data.bin", QByteArray("\x00\x01\x02", 3));
        Write(root + "/noext", "plain");
        Write(root + "/style.css", "body{}");
        Write(tmp.path() + "/secret.txt", "SECRET");
        Write(tmp.path() + "/MANUAL/secret.txt", "SECRET");
        Write(tmp.path() + "/Manualx/secret.txt", "SECRET");
        ASSERT_TRUE(QFile::link(tmp.path() + "/secret.txt", root + "/link.txt"));
        ASSERT_TRUE(QFile::link(tmp.path(), root + "/outdir"));
        ASSERT_TRUE(QFile::link(root + "/page.html", root + "/inlink.html"));
        ASSERT_TRUE(server.Start(root));
    }

    QTemporaryDir tmp;
    QString root;
    TManualServer server;
};

TEST_F(ManualServerTest, ServesOnlyFilesInsideTheFolder) {
    struct Case {
        std::string target;
        int status;
        std::string body;
    };
    const std::string longPath = "/" + [] {
        std::string s;
        for (int i = 0; i < 2500; ++i)
            s += "a/";
        return s;
    }() + "x.html";
    const Case cases[] = {
        {"/", 200, "<html>front</html>"},
        {"/index.html", 200, "<html>front</html>"},
        {"/page.html?x=1#top", 200, "<html>page</html>"},
        {"/page.html#top", 200, "<html>page</html>"},
        {"/guide/", 200, "<html>guide</html>"},
        {"/guide", 200, "<html>guide</html>"},
        {"/guide/./../page.html", 200, "<html>page</html>"},
        {"/inlink.html", 200, "<html>page</html>"},
        {"/../Manual/page.html", 200, "<html>page</html>"},
        {"/empty/", 404, "Not found"},
        {"/missing.html", 404, "Not found"},
        {"/../secret.txt", 404, "Not found"},
        {"/guide/../../secret.txt", 404, "Not found"},
        {"/%2e%2e/secret.txt", 404, "Not found"},
        {"/%2E%2E%2Fsecret.txt", 404, "Not found"},
        {"/..%2fsecret.txt", 404, "Not found"},
        {"/%252e%252e/secret.txt", 404, "Not found"},
        {"/../MANUAL/secret.txt", 404, "Not found"},
        {"/../Manualx/secret.txt", 404, "Not found"},
        {"/link.txt", 404, "Not found"},
        {"/outdir/secret.txt", 404, "Not found"},
        {"/outdir/Manual/page.html", 200, "<html>page</html>"},
        {"//etc/passwd", 404, "Not found"},
        {"/index.html%00.txt", 404, "Not found"},
        {"/" + std::string(300, 'n') + ".html", 404, "Not found"},
        {longPath, 404, "Not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 60));
        const RawAnswer a = RawRequest(server.Port(), "GET", c.target);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.body, c.body);
    }
}

TEST_F(ManualServerTest, AnswersGetHeadersAndContentTypes) {
    const RawAnswer a = RawRequest(server.Port(), "GET", "/index.html");
    EXPECT_EQ(HeaderValue(a.headers, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(HeaderValue(a.headers, "Cache-Control"), "no-cache");
    EXPECT_EQ(HeaderValue(a.headers, "Content-Disposition"), "inline");
    EXPECT_EQ(HeaderValue(a.headers, "Content-Length"), "18");
    EXPECT_EQ(HeaderValue(RawRequest(server.Port(), "GET", "/notes.TXT").headers, "Content-Type"),
              "text/plain; charset=utf-8");
    EXPECT_EQ(HeaderValue(RawRequest(server.Port(), "GET", "/data.bin").headers, "Content-Type"),
              "application/octet-stream");
    EXPECT_EQ(HeaderValue(RawRequest(server.Port(), "GET", "/noext").headers, "Content-Type"),
              "application/octet-stream");
    EXPECT_EQ(RawRequest(server.Port(), "GET", "/data.bin").body, std::string("\x00\x01\x02", 3));
}

TEST_F(ManualServerTest, HeadGivesTheHeadersWithoutBody) {
    const RawAnswer a = RawRequest(server.Port(), "HEAD", "/page.html");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(HeaderValue(a.headers, "Content-Length"), "17");
    EXPECT_EQ(HeaderValue(a.headers, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(a.body, "");
    EXPECT_EQ(RawRequest(server.Port(), "HEAD", "/../secret.txt").status, 404);
}

TEST_F(ManualServerTest, RefusesOtherMethods) {
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE"}) {
        SCOPED_TRACE(method);
        const RawAnswer a = RawRequest(server.Port(), method, "/index.html");
        EXPECT_EQ(a.status, 405);
        EXPECT_EQ(a.body, "Method not allowed");
    }
    // A method the HTTP library does not know is refused before it reaches the manual.
    const RawAnswer unknown = RawRequest(server.Port(), "BREW", "/index.html", 500);
    EXPECT_GE(unknown.status, 400);
    EXPECT_EQ(unknown.body.find("front"), std::string::npos);
}

TEST_F(ManualServerTest, StartAndStopStates) {
    const uint16_t port = server.Port();
    EXPECT_NE(port, 0);
    EXPECT_EQ(server.Root(), root + "/");
    EXPECT_TRUE(server.Start(root + "/"));
    EXPECT_EQ(server.Port(), port);

    EXPECT_TRUE(server.Start(root + "/guide"));
    EXPECT_EQ(server.Root(), root + "/guide/");
    EXPECT_EQ(RawRequest(server.Port(), "GET", "/").body, "<html>guide</html>");

    EXPECT_FALSE(server.Start(root + "/empty"));
    EXPECT_EQ(server.Port(), 0);
    EXPECT_EQ(server.Root(), "");
    EXPECT_FALSE(server.ResolvePath("/index.html"));
    server.Stop();
    server.Stop();
    EXPECT_EQ(RawRequest(port, "GET", "/").status, 0);
}

TEST_F(ManualServerTest, ManyClientsAtOnce) {
    constexpr int kThreads = 5;
    constexpr int kPerThread = 2000;
    const std::pair<std::string, std::string> pages[] = {
        {"/", "<html>front</html>"},
        {"/page.html", "<html>page</html>"},
        {"/guide/", "<html>guide</html>"},
        {"/style.css", "body{}"},
    };
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", server.Port());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int i = 0; i < kPerThread; ++i) {
                const auto& [path, body] = pages[(i + t) % 4];
                const auto res = client.Get(path.c_str());
                if (res && res->status == 200 && res->body == body)
                    ++ok;
            }
        });
    }
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(ok.load(), kThreads * kPerThread);
}

TEST_F(ManualServerTest, MethodNamesInAnyCase) {
    EXPECT_EQ(RawRequest(server.Port(), "get", "/page.html").body, "<html>page</html>");
    EXPECT_EQ(RawRequest(server.Port(), "Get", "/page.html").status, 200);
    const RawAnswer head = RawRequest(server.Port(), "hEaD", "/page.html");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(HeaderValue(head.headers, "Content-Length"), "17");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(RawRequest(server.Port(), "post", "/page.html").status, 405);
    // Only the method: the path keeps its case.
    EXPECT_EQ(RawRequest(server.Port(), "get", "/PAGE.html").status, 404);
}

// A connected socket to the server, closed at the end of the scope; a receive buffer of the
// given size (bytes) instead of the system's when one is given.
class Client {
public:
    explicit Client(uint16_t port, int receiveBuffer = 0)
        : fd_(lumora::support::ConnectLoopback(port, receiveBuffer)) {}
    ~Client() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    bool Connected() const { return fd_ >= 0; }
    void Send(const std::string& text) const {
        ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // What recv gives after waiting up to ms milliseconds: the byte count, 0 when the server
    // closed the connection, -1 when nothing came.
    ssize_t Receive(int ms, std::string* into = nullptr) const {
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (into && n > 0)
            into->append(buf, size_t(n));
        return n;
    }

    // True when the server ended the connection (closed or reset it) within ms milliseconds;
    // whatever it sent before is read and dropped.
    bool EndedWithin(int ms) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = Receive(100);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return true;
        }
        return false;
    }

private:
    int fd_;
};

TEST_F(ManualServerTest, IdleConnectionsTieUpNoWorker) {
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 30; ++i) {
        idle.push_back(std::make_unique<Client>(server.Port()));
        ASSERT_TRUE(idle.back()->Connected());
    }
    // Answered at once, not after the idle ones time out.
    const RawAnswer a = RawRequest(server.Port(), "GET", "/page.html", 1500);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "<html>page</html>");
}

TEST_F(ManualServerTest, SlowSendersHoldUpNoOtherClient) {
    // Twice as many clients as the server has workers, each sending its request a byte at a time.
    const SlowHttpClients slow(server.Port(), 8, std::chrono::milliseconds(100));
    ASSERT_EQ(slow.Connected(), 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Watchdog watchdog(std::chrono::seconds(60), "a request beside slow clients");
    const RawAnswer a = RawRequest(server.Port(), "GET", "/page.html", 5000);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "<html>page</html>");
    // Answered while every slow client was still sending.
    EXPECT_EQ(slow.ClosedByServer(), 0);
}

TEST_F(ManualServerTest, ARequestHeadHasADeadlineForTheWhole) {
    // A byte every 100 ms never lets a wait for the next byte run out; the head's deadline must.
    const SlowHttpClients slow(server.Port(), 1, std::chrono::milliseconds(100));
    ASSERT_EQ(slow.Connected(), 1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (slow.ClosedByServer() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slow.ClosedByServer(), 1);
}

TEST_F(ManualServerTest, AHeadInPiecesIsAnsweredOnceWhole) {
    const std::string request = "GET /page.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Where the request is cut: inside the method, the path, the line end, the blank line.
    for (const size_t cut : {size_t(1), size_t(6), size_t(24), size_t(25), request.size() - 3,
                             request.size() - 2, request.size() - 1}) {
        SCOPED_TRACE(cut);
        const Client client(server.Port());
        ASSERT_TRUE(client.Connected());
        client.Send(request.substr(0, cut));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client.Send(request.substr(cut));
        std::string answer;
        while (client.Receive(5000, &answer) > 0) {
        }
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_EQ(answer.substr(answer.size() - 17), "<html>page</html>");
    }
}

TEST_F(ManualServerTest, RequestsSentTogetherAreAnsweredInTurn) {
    const Client client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.Send("GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n"
                "HEAD /index.html HTTP/1.1\r\nHost: x\r\n\r\n"
                "GET /style.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string answer;
    while (client.Receive(5000, &answer) > 0) {
    }
    const size_t page = answer.find("<html>page</html>");
    const size_t head = answer.find("Content-Length: 18");
    const size_t css = answer.find("body{}");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    ASSERT_NE(page, std::string::npos);
    ASSERT_NE(head, std::string::npos);
    ASSERT_NE(css, std::string::npos);
    EXPECT_LT(page, head);
    EXPECT_LT(head, css);
    EXPECT_EQ(answer.find("front"), std::string::npos); // HEAD: no body
}

TEST_F(ManualServerTest, AHeadThatNeverEndsIsRefusedWithoutReadingItAll) {
    // Header lines as fast as the client can write them, with no blank line to end them.
    const Client client(server.Port());
    ASSERT_TRUE(client.Connected());
    std::string flood = "GET /page.html HTTP/1.1\r\n";
    while (flood.size() < (256u << 10))
        flood += "X-Flood: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    std::thread sender([&] { client.Send(flood); });
    const Watchdog watchdog(std::chrono::seconds(60), "a never-ending request head");
    EXPECT_TRUE(client.EndedWithin(5000));
    sender.join();
}

TEST_F(ManualServerTest, ReadersThatStallHoldUpNoOtherClient) {
    // Twice as many clients as the server has workers ask for a file far larger than the
    // system's socket buffers and take nothing of it.
    const QString big = root + "/big.bin";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(64) << 20)); // sparse: no disk needed
    }
    std::vector<std::unique_ptr<Client>> stalled;
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<Client>(server.Port(), 4096));
        ASSERT_TRUE(stalled.back()->Connected());
        stalled.back()->Send("GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Watchdog watchdog(std::chrono::seconds(60), "a request beside stalled readers");
    const RawAnswer a = RawRequest(server.Port(), "GET", "/page.html", 5000);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "<html>page</html>");
}

TEST_F(ManualServerTest, ALargeFileArrivesWholeWhenReadLate) {
    QByteArray content(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7 + i / 4093) & 0xff);
    Write(root + "/large.bin", content);
    const Client client(server.Port(), 4096);
    ASSERT_TRUE(client.Connected());
    client.Send("GET /large.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // By now the worker has given what the client did not take to the receiving thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string answer;
    while (client.Receive(5000, &answer) > 0) {
    }
    const size_t split = answer.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    const std::string body = answer.substr(split + 4);
    ASSERT_EQ(body.size(), size_t(content.size()));
    EXPECT_TRUE(body == content.toStdString());
}

TEST_F(ManualServerTest, ARangeRequestGetsTheWholeFile) {
    // Ranges are not served: any Range header, well formed or not, is answered like a plain GET
    // (200, the whole file, its own type), and the connection carries the next request.
    for (const char* range :
         {"Range: bytes=0-3", "Range: bytes=-4", "Range: bytes=2-", "Range: bytes=0-1,4-5",
          "range: bytes=0-1,4-5", "Range: bytes=5-1", "Range: junk", "RANGE: bytes=9-"}) {
        SCOPED_TRACE(range);
        const Client client(server.Port());
        client.Send(std::string("GET /page.html HTTP/1.1\r\nHost: x\r\n") + range +
                    "\r\n\r\nGET /style.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string answer;
        while (client.Receive(5000, &answer) > 0) {
        }
        const size_t split = answer.find("\r\n\r\n");
        ASSERT_NE(split, std::string::npos);
        const std::string head = answer.substr(0, split);
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_EQ(HeaderValue(head, "Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(HeaderValue(head, "Content-Length"), "17");
        EXPECT_EQ(head.find("Content-Range"), std::string::npos);
        EXPECT_EQ(answer.substr(split + 4, 17), "<html>page</html>");
        const std::string next = answer.substr(std::min(answer.size(), split + 4 + 17));
        EXPECT_EQ(next.rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_EQ(HeaderValue(next, "Content-Type"), "text/css; charset=utf-8");
        EXPECT_EQ(next.substr(std::min(next.size(), next.find("\r\n\r\n") + 4)), "body{}");
    }
}

TEST_F(ManualServerTest, AnIdleConnectionIsClosedAfterAFewSeconds) {
    const Client client(server.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Receive(9000), 0);
}

TEST_F(ManualServerTest, StopEndsAtOnceWhateverTheClientsDo) {
    // One client trickles its request in, one stops reading a large answer, one waits idle.
    const QString big = root + "/big.bin";
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(64) << 20)); // sparse: no disk needed
    }
    const Client trickle(server.Port()), stalled(server.Port()), idle(server.Port());
    trickle.Send("GET /index.html HT");
    stalled.Send("GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answer;
    ASSERT_GT(stalled.Receive(2000, &answer), 0);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Watchdog watchdog(std::chrono::seconds(30), "TManualServer::Stop");
    const auto before = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST_F(ManualServerTest, NamesSwappedAfterTheirCheckAreNeitherFollowedNorWaitedOn) {
    // Beside a served file: a FIFO and a link out of the folder to put in its place; beside a
    // served folder: a link to a folder outside that holds a file of the same name.
    Write(root + "/swap.html", "<html>swap</html>");
    Write(root + "/sub/swap.html", "<html>swap</html>");
    Write(tmp.path() + "/outside/swap.html", "SECRET");
    const std::string dir = QFile::encodeName(root).toStdString();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(QFile::link(tmp.path() + "/secret.txt", root + "/out-link"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/outside", root + "/out-dir"));
    const std::pair<std::string, std::string> swaps[] = {
        {dir + "/swap.html", dir + "/fifo"},
        {dir + "/swap.html", dir + "/out-link"},
        {dir + "/sub", dir + "/out-dir"},
    };
    const auto exchange = [](const std::pair<std::string, std::string>& names) {
        return ::renameat2(AT_FDCWD, names.first.c_str(), AT_FDCWD, names.second.c_str(),
                           RENAME_EXCHANGE) == 0;
    };
    if (!exchange(swaps[0]) || !exchange(swaps[0]))
        GTEST_SKIP() << "the file system cannot exchange names";

    const Watchdog watchdog(std::chrono::seconds(60), "requests for names being swapped");
    std::atomic<bool> swapping{true};
    std::thread swapper([&] {
        // Each pair is exchanged twice: every name is back in place whenever a round ends.
        while (swapping)
            for (const auto& names : swaps)
                for (int i = 0; i < 2; ++i)
                    exchange(names);
    });
    std::atomic<int> leaked{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            while (swapping) {
                const RawAnswer a =
                    RawRequest(server.Port(), "GET", i % 2 ? "/swap.html" : "/sub/swap.html", 500);
                if (a.body.find("SECRET") != std::string::npos)
                    ++leaked;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    swapping = false;
    for (auto& c : clients)
        c.join();
    swapper.join();
    EXPECT_EQ(leaked.load(), 0);

    // Every worker is free: a page is answered at once, and Stop ends at once.
    const RawAnswer page = RawRequest(server.Port(), "GET", "/index.html", 1000);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>front</html>");
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    // A worker held opening the FIFO is let go, so that a failure ends instead of hanging.
    while (stopped.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (const int fd = ::open((dir + "/fifo").c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
}

TEST_F(ManualServerTest, AHugeFileIsSentInPiecesAndHeadReadsNone) {
    // 8 GB, sparse: read whole into memory it would not fit this test's machine.
    const QString huge = root + "/huge.bin";
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(8) << 30));
    }
    const RawAnswer head = RawRequest(server.Port(), "HEAD", "/huge.bin", 5000);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(HeaderValue(head.headers, "Content-Length"), "8589934592");
    const Client client(server.Port());
    client.Send("GET /huge.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answer;
    while (answer.size() < (2u << 20) && client.Receive(5000, &answer) > 0) {
    }
    ASSERT_GE(answer.size(), 2u << 20);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(answer.find("Content-Length: 8589934592"), std::string::npos);
}

// size bytes from a pipe within ms milliseconds; false when they did not come.
bool ReadWithin(int fd, void* into, size_t size, int ms) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, ms) == 1 && ::read(fd, into, size) == ssize_t(size);
}

TEST_F(ManualServerTest, FewDescriptorsNeitherSpinNorHoldUpARequest) {
    // The server runs in a child process that may open 128 descriptors; the clients connect from
    // here. Either more idle clients come than the child could hold, or a few come while the rest
    // of the child holds every descriptor it may open (let go before the request is sent).
    struct Case {
        const char* what;
        int idleClients;
        bool descriptorsUsedUp;
    };
    const Case cases[] = {
        {"idle clients beyond the limit", 500, false},
        {"descriptors used up elsewhere", 8, true},
    };
    server.Stop(); // no threads of its own when the child is made
    const Watchdog watchdog(std::chrono::seconds(120), "a server short of descriptors");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int toChild[2], toParent[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(toParent), 0);
        int connected = 0;
        int32_t cpuMs = -1;
        bool released = false;
        RawAnswer page;
        // The child answers commands: 'm' starts measuring its processor time, 'e' ends it and
        // gives the milliseconds, 'f' lets its held descriptors go; the end of the pipe ends it.
        std::thread driver([&] {
            uint16_t port = 0;
            if (ReadWithin(toParent[0], &port, sizeof port, 10000)) {
                std::vector<int> idle;
                for (int i = 0; i < c.idleClients; ++i) {
                    const int fd = lumora::support::ConnectLoopback(port, 0, 2000);
                    if (fd < 0)
                        break;
                    idle.push_back(fd);
                }
                connected = int(idle.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                (void)!::write(toChild[1], "m", 1);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                (void)!::write(toChild[1], "e", 1);
                ReadWithin(toParent[0], &cpuMs, sizeof cpuMs, 5000);
                char ack = 0;
                (void)!::write(toChild[1], "f", 1);
                released = ReadWithin(toParent[0], &ack, 1, 5000);
                page = RawRequest(port, "GET", "/page.html", 1000);
                for (const int fd : idle)
                    ::close(fd);
            }
            ::close(toChild[1]);
        });
        const int status = lumora::support::InChildProcess([&] {
            ::close(toChild[1]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = 128;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return 2;
            TManualServer child;
            if (!child.Start(root))
                return 3;
            std::vector<int> held;
            held.reserve(128);
            while (c.descriptorsUsedUp && held.size() < 128)
                if (const int fd = ::dup(toChild[0]); fd >= 0)
                    held.push_back(fd);
                else
                    break;
            const uint16_t port = child.Port();
            if (::write(toParent[1], &port, sizeof port) != ssize_t(sizeof port))
                return 4;
            const auto cpuNow = [] {
                rusage use{};
                ::getrusage(RUSAGE_SELF, &use);
                return int64_t(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
                       (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
            };
            int64_t from = 0;
            for (char command = 0; ::read(toChild[0], &command, 1) == 1;) {
                if (command == 'm') {
                    from = cpuNow();
                } else if (command == 'e') {
                    const int32_t ms = int32_t(cpuNow() - from);
                    (void)!::write(toParent[1], &ms, sizeof ms);
                } else if (command == 'f') {
                    for (const int fd : held)
                        ::close(fd);
                    held.clear();
                    (void)!::write(toParent[1], "f", 1);
                }
            }
            return 0;
        });
        driver.join();
        for (const int fd : {toChild[0], toParent[0], toParent[1]})
            ::close(fd);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(connected, c.idleClients);
        // A second of waiting costs the server next to no processor time.
        EXPECT_GE(cpuMs, 0);
        EXPECT_LT(cpuMs, 250);
        EXPECT_TRUE(released);
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(page.body, "<html>page</html>");
    }
}

TEST(ManualServerModule, UrlOfPages) {
    QTemporaryDir tmp;
    Write(tmp.path() + "/index.html", "x");
    lumora::app::DoneManualServer();
    EXPECT_FALSE(ManualServerRunning());
    EXPECT_EQ(ManualServerURL("index.html"), "");
    ASSERT_TRUE(lumora::app::StartManualServer(tmp.path()));
    EXPECT_TRUE(ManualServerRunning());
    const QString url = ManualServerURL("index.html");
    EXPECT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
    EXPECT_TRUE(url.endsWith("/index.html"));
    EXPECT_EQ(ManualServerURL("/index.html"), url);
    EXPECT_EQ(ManualServerURL(""), url);
    lumora::app::DoneManualServer();
    EXPECT_EQ(ManualServerURL("index.html"), "");
}

TEST(ManualServerMime, ContentTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.html", "text/html; charset=utf-8"},
        {"a.HTM", "text/html; charset=utf-8"},
        {"x/y.css", "text/css; charset=utf-8"},
        {"a.mjs", "application/javascript; charset=utf-8"},
        {"a.map", "application/json; charset=utf-8"},
        {"a.svg", "image/svg+xml"},
        {"a.PNG", "image/png"},
        {"a.jpeg", "image/jpeg"},
        {"a.woff2", "font/woff2"},
        {"a.TXT", "text/plain; charset=utf-8"},
        {"a.bin", "application/octet-stream"},
        {"noext", "application/octet-stream"},
        {"dir.html/noext", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(MimeTypeOf(name), type) << name;
}

} // namespace
