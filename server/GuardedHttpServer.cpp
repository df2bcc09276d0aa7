#include "server/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrel::results {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr Milliseconds STOP_CHECK_INTERVAL{100};  // how soon an idle kept-alive connection sees stop()

Milliseconds FromTimeval(time_t seconds, time_t microseconds)
{
    return Milliseconds(seconds * 1000 + microseconds / 1000);
}

// Waits until the socket is ready for events or the time is up; false when it is up or on error.
bool WaitFor(int socket, short events, Milliseconds timeout)
{
    pollfd entry{socket, events, 0};
    int waited;
    do
        waited = poll(&entry, 1, int(std::max<Milliseconds::rep>(timeout.count(), 0)));
    while (waited < 0 && errno == EINTR);
    return waited > 0;
}

void Address(int (*query)(int, sockaddr*, socklen_t*), int socket, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    port = 0;
    ip.clear();
    if (query(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
            NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// One connection's socket as cpp-httplib reads and writes it. A read waits at most the read
// time-out, and never past the deadline of the request being read.
class DeadlineSocketStream final : public httplib::Stream {
public:
    DeadlineSocketStream(int socket, Milliseconds readTimeout, Milliseconds writeTimeout)
        : socket_(socket), readTimeout_(readTimeout), writeTimeout_(writeTimeout)
    {
    }

    void SetReadDeadline(Clock::time_point deadline) { readDeadline_ = deadline; }
    // True once a read found the deadline passed. cpp-httplib answers such a request 400 and
    // would read on; the connection is closed instead.
    bool MissedDeadline() const { return missedDeadline_; }

    bool is_readable() const override
    {
        auto left = std::chrono::duration_cast<Milliseconds>(readDeadline_ - Clock::now());
        if (left.count() > 0 && WaitFor(socket_, POLLIN, std::min(left, readTimeout_)))
            return true;
        missedDeadline_ = missedDeadline_ || Clock::now() >= readDeadline_;  // else the read time-out ran out
        return false;
    }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, writeTimeout_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (!is_readable())
            return -1;
        ssize_t got;
        do
            got = recv(socket_, ptr, size, 0);
        while (got < 0 && errno == EINTR);
        return got;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do
            sent = send(socket_, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, socket_, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, socket_, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    Milliseconds readTimeout_;
    Milliseconds writeTimeout_;
    Clock::time_point readDeadline_;  // the current request must have arrived by then
    mutable bool missedDeadline_ = false;
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(std::chrono::milliseconds requestDeadline) : requestDeadline_(requestDeadline) {}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    DeadlineSocketStream stream(sock, FromTimeval(read_timeout_sec_, read_timeout_usec_),
        FromTimeval(write_timeout_sec_, write_timeout_usec_));
    Milliseconds keepAliveTimeout = FromTimeval(keep_alive_timeout_sec_, 0);
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        // Waits for the next request's first byte in short steps, so that stop() is seen soon.
        bool ready = false;
        for (Milliseconds waited{0}; !ready && waited < keepAliveTimeout && svr_sock_ != INVALID_SOCKET;
             waited += STOP_CHECK_INTERVAL)
            ready = WaitFor(sock, POLLIN, std::min(STOP_CHECK_INTERVAL, keepAliveTimeout - waited));
        if (!ready)
            break;
        stream.SetReadDeadline(Clock::now() + requestDeadline_);
        bool connectionClosed = false;
        served = process_request(stream, /*close_connection=*/left == 1, connectionClosed, nullptr);
        if (!served || connectionClosed || stream.MissedDeadline())
            break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}

}  // namespace kestrel::results
