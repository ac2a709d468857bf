// What a client sends to the manual server, received and answered as the server does: bytes
// taken from the connection until a head (request line and headers) is whole, the HTTP library
// then answering it from those bytes alone, and so on for every whole head that follows. The
// library must never ask for more than a whole head holds, nor read past its end: either would
// mean a worker waiting for the client, or a request taken for part of another.
#include "app/services/manual_connection.h"
#include "fuzz_support.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumora;

namespace {

// The HTTP library answering every request it can read with an empty 200.
class Library : public httplib::Server {
public:
    Library() {
        set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            return HandlerResponse::Handled;
        });
    }
    bool Answer(httplib::Stream& stream) {
        bool closed = false;
        return process_request(stream, false, closed, {});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Library library;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    // The most the server reads of one head; the socket's buffer holds it whole.
    const size_t length = std::min(size, app::kMaxRequestHead);
    if (length > 0 && ::send(ends[0], data, length, MSG_DONTWAIT) != ssize_t(length))
        std::abort();
    ::close(ends[0]);
    app::ManualConnection connection(ends[1]);
    if (connection.Receive() != app::ManualConnection::Progress::Done)
        return 0;
    if (connection.LastRequest())
        return 0; // too long to be whole: answered as a refusal, then closed
    do {
        const size_t headEnd = app::RequestHeadEnd(connection.Pending());
        app::ManualRequestStream stream(connection);
        if (!library.Answer(stream) || stream.Overran() || stream.Taken() > headEnd)
            std::abort();
        connection.Consume(stream.Taken());
    } while (connection.HeadWhole());
    return 0;
}
