#pragma once
// What the guarded HTTP and HTTPS servers share: a connection's stream that gives the request
// being read a deadline to arrive whole, and the loop that serves the requests of one kept-alive
// connection through it. cpp-httplib's own loop bounds only the silence between two bytes, so a
// client that sends a byte now and then holds a worker for as long as it likes.
#include <httplib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace kestrel::results {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Waits until the socket is ready for the events or the time is up; false when it is up or on error.
bool WaitFor(int socket, short events, Milliseconds timeout);

Milliseconds FromTimeval(time_t seconds, time_t microseconds);

// One connection as cpp-httplib reads and writes it. A wait for input lasts at most the read
// time-out, and never past the deadline of the request being read.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int socket, Milliseconds readTimeout, Milliseconds writeTimeout)
        : socket_(socket), readTimeout_(readTimeout), writeTimeout_(writeTimeout)
    {
    }

    void SetReadDeadline(Clock::time_point deadline) { readDeadline_ = deadline; }
    Clock::time_point ReadDeadline() const { return readDeadline_; }
    // True once a wait found the deadline passed. cpp-httplib answers such a request 400 and
    // would read on; the connection is closed instead.
    bool MissedDeadline() const { return missedDeadline_; }
    // Input already read from the socket but not yet handed out (a TLS record's rest).
    virtual bool HasBufferedInput() const { return false; }

    bool is_readable() const override { return HasBufferedInput() || WaitReadable(); }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, writeTimeout_); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

protected:
    // Waits for the socket to have input, within the read time-out and the deadline.
    bool WaitReadable() const;

    int socket_;
    Milliseconds readTimeout_;
    Milliseconds writeTimeout_;

private:
    Clock::time_point readDeadline_ = Clock::time_point::max();  // the current request must have arrived by then
    mutable bool missedDeadline_ = false;
};

struct ConnectionLimits {
    std::size_t keepAliveMaxCount;
    Milliseconds keepAliveTimeout;
    Milliseconds requestDeadline;
};

// Reads one request from the stream and answers it: cpp-httplib's Server::process_request.
using ProcessRequest = std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;

// Serves requests on the stream while the connection is kept alive, each with its deadline, and
// stops early once `listening` is no longer a socket (the server is stopping). Does not close the
// socket. True when the last request was served.
bool ServeConnection(DeadlineStream& stream, const ConnectionLimits& limits, const std::atomic<socket_t>& listening,
    const ProcessRequest& processRequest);

}  // namespace kestrel::results
