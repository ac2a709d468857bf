#pragma once
// One connection of the manual server, and the stream the HTTP library answers its requests on.
//
// Nothing here waits for the client. A request's head (its line and headers) is received a piece
// at a time as the client sends it, and only a whole head goes to the HTTP library, which reads
// nothing more from the client. The answer the library writes is kept with the connection, its
// file body added after it, and both are sent as the client takes them. So a client that sends
// or reads slowly holds a connection, never a worker.
//
// A connection belongs to one thread at a time (the server's receiving thread or one worker);
// nothing here locks.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lumora::app {

using ManualClock = std::chrono::steady_clock;

// A head longer than this is not read further: what came is answered (a refusal) and the
// connection closed. Far above the HTTP library's own limits of a request line or header line.
inline constexpr size_t kMaxRequestHead = 64 * 1024;

// Where the request head at the start of bytes ends (just past its blank line), searching from
// offset `from` on (bytes before it hold no end); npos while the head is incomplete. The end is
// where the HTTP library stops reading a head: the first empty line ("\r\n") after the request
// line.
size_t RequestHeadEnd(std::string_view bytes, size_t from = 0);

// An open file, closed with the object.
class ManualFile {
public:
    explicit ManualFile(int fd = -1) : fd_(fd) {}
    ~ManualFile();
    ManualFile(ManualFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ManualFile& operator=(ManualFile&& other) noexcept;
    int Fd() const { return fd_; }

private:
    int fd_;
};

class ManualConnection {
public:
    enum class Progress {
        Waiting, // not done; nothing more can be done now
        Done,    // a head is whole (Receive; or too long to read further: LastRequest is set),
                 // or the answer is sent (Send)
        Ended,   // the client ended the connection, it failed, or a file came up short
    };

    explicit ManualConnection(int socket);
    ~ManualConnection(); // closes the socket
    ManualConnection(const ManualConnection&) = delete;
    ManualConnection& operator=(const ManualConnection&) = delete;

    int Socket() const { return fd_; }

    // Takes what the client has sent so far.
    Progress Receive();
    // True when Pending() begins with a whole head.
    bool HeadWhole() const;
    // Received bytes not yet answered: the next request(s), possibly begun only.
    const std::string& Pending() const { return pending_; }
    // Drops the first n pending bytes (an answered request).
    void Consume(size_t n);

    // Adds bytes to the answer.
    void Answer(std::string_view bytes) { out_.append(bytes); }
    // Adds size bytes of the file, from its start, to the answer; false when a small file,
    // read at once, came up short.
    bool AnswerFile(ManualFile file, uint64_t size);
    // True while some of the answer is not sent.
    bool Sending() const { return outSent_ < out_.size() || fileLeft_ > 0; }
    // Sends what the client takes now, a bounded amount at most.
    Progress Send();
    // Close once the answer is sent, instead of waiting for the next request.
    void CloseWhenSent(bool close) { closeWhenSent_ = close; }
    bool ClosingWhenSent() const { return closeWhenSent_; }

    // When the connection last began to wait, last sent a piece of an answer, or received the
    // first byte of the pending head.
    ManualClock::time_point Since() const { return since_; }
    void StartWaiting() { since_ = ManualClock::now(); }
    // The head outgrew kMaxRequestHead: answer what came, then close.
    bool LastRequest() const { return lastRequest_; }
    // Counts a request; the number of requests so far.
    int CountRequest() { return ++served_; }

private:
    int fd_;
    std::string pending_;
    size_t searched_ = 0; // pending_ up to here holds no head end
    std::string out_;
    size_t outSent_ = 0;
    ManualFile file_;
    off_t fileOffset_ = 0;
    uint64_t fileLeft_ = 0;
    bool closeWhenSent_ = false;
    ManualClock::time_point since_ = ManualClock::now();
    int served_ = 0;
    bool lastRequest_ = false;
};

// One request's view of a connection for the HTTP library. Reading takes the pending head only,
// never the client: past its end the stream reads as ended, and Overran() tells. Writing adds to
// the connection's answer. The method (the request's first word) reads in upper case, so that
// method names compare without regard to case. Range header lines are left out: parts of files
// are not served, every GET is answered with the whole file.
class ManualRequestStream : public httplib::Stream {
public:
    explicit ManualRequestStream(ManualConnection& connection) : connection_(connection) {}

    // Pending bytes the library has read.
    size_t Taken() const { return taken_; }
    // The library asked for more than the pending bytes held.
    bool Overran() const { return overran_; }

    bool is_readable() const override;
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return connection_.Socket(); }

private:
    ManualConnection& connection_;
    size_t taken_ = 0;
    size_t lineEnd_ = 0; // just past the "\n" of the line being read
    bool overran_ = false;
    bool inMethod_ = true;
};

} // namespace lumora::app
