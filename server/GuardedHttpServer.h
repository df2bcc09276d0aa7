#pragma once
// The plain-HTTP server of kestrel-results: cpp-httplib's server with a connection loop of our own
// that gives every request a deadline to arrive whole (request line, headers and body). A client
// that trickles its request, a byte now and then, is cut off at the deadline instead of holding a
// worker for as long as it likes; the time-outs alone only bound the silence between two bytes.
// GuardedHttpsServer is its TLS twin.
#include <httplib.h>

#include <chrono>

namespace kestrel::results {

class GuardedHttpServer : public httplib::Server {
public:
    // A report is under 2 KB: a client that needs longer than this to send one is not a simulator.
    static constexpr std::chrono::milliseconds REQUEST_DEADLINE{10000};

    explicit GuardedHttpServer(std::chrono::milliseconds requestDeadline = REQUEST_DEADLINE);

private:
    // Serves requests on one accepted connection while it is kept alive, then closes it. Keeps
    // the server's keep-alive count and time-out and its read and write time-outs.
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds requestDeadline_;
};

}  // namespace kestrel::results
