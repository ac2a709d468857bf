#pragma once
// One connection of the manual server, and the stream the HTTP library answers its requests on.
//
// A request's head (its line and headers) is received without a worker, a piece at a time as the
// client sends it, and only a whole head goes to the HTTP library, which then reads nothing more
// from the client: a client that sends slowly holds a connection, never a worker. Answers are
// written by the worker, each wait bounded.
//
// A connection belongs to one thread at a time (the server's receiving thread or one worker);
// nothing here locks.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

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

class ManualConnection {
public:
    enum class Received {
        Waiting, // the head is not whole yet; nothing more has come for now
        Whole,   // a head is whole (or too long to read further: LastRequest is set)
        Ended,   // the client ended the connection or it failed
    };

    explicit ManualConnection(int socket);
    ~ManualConnection(); // closes the socket
    ManualConnection(const ManualConnection&) = delete;
    ManualConnection& operator=(const ManualConnection&) = delete;

    int Socket() const { return fd_; }

    // Takes what the client has sent so far, without waiting.
    Received Receive();
    // True when Pending() begins with a whole head.
    bool HeadWhole() const;
    // Received bytes not yet answered: the next request(s), possibly begun only.
    const std::string& Pending() const { return pending_; }
    // Drops the first n pending bytes (an answered request).
    void Consume(size_t n);

    // When the connection last began to wait for a request, or when the first byte of the
    // pending head came.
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
    ManualClock::time_point since_ = ManualClock::now();
    int served_ = 0;
    bool lastRequest_ = false;
};

// One request's view of a connection for the HTTP library. Reading takes the pending head only,
// never the client: past its end the stream reads as ended, and Overran() tells. Each write waits
// for the client up to the write deadline, and every wait ends at once when stopFd is readable.
// The method (the request's first word) reads in upper case, so that method names compare
// without regard to case.
class ManualRequestStream : public httplib::Stream {
public:
    ManualRequestStream(ManualConnection& connection, int stopFd,
                        ManualClock::duration writeTimeout);

    // Pending bytes the library has read.
    size_t Taken() const { return taken_; }
    // The library asked for more than the pending bytes held.
    bool Overran() const { return overran_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

private:
    ManualConnection& connection_;
    int stopFd_;
    ManualClock::duration writeTimeout_;
    size_t taken_ = 0;
    bool overran_ = false;
    bool inMethod_ = true;
};

// True when fd is ready for events before the deadline; false at the deadline, on a failure, or
// when stopFd becomes readable.
bool WaitForSocket(int fd, short events, int stopFd, ManualClock::time_point deadline);

} // namespace lumora::app
