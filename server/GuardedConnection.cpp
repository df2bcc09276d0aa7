/*
 * Limits how long one client can occupy a connection. ServeConnection waits for a request to
 * begin, sets the stream's deadline and calls processRequest; WaitReadable then cuts each wait for
 * input to the time left and notes a missed deadline, which ends the loop.
 */
#include "server/GuardedConnection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace kestrel::results {

namespace {

constexpr Milliseconds STOP_CHECK_INTERVAL{100};  // how soon an idle kept-alive connection sees stop()

// The query is getpeername or getsockname, which share a signature. On failure the ip stays empty
// and the port 0. The numeric flags avoid a name lookup.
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

}  // namespace

bool WaitFor(int socket, short events, Milliseconds timeout)
{
    pollfd entry{socket, events, 0};
    int waited;
    // A negative time-out would make poll wait without limit, so it is raised to 0.
    do
        waited = poll(&entry, 1, int(std::max<Milliseconds::rep>(timeout.count(), 0)));
    while (waited < 0 && errno == EINTR);
    return waited > 0;
}

Milliseconds FromTimeval(time_t seconds, time_t microseconds) { return Milliseconds(seconds * 1000 + microseconds / 1000); }

bool DeadlineStream::WaitReadable() const
{
    auto left = std::chrono::duration_cast<Milliseconds>(readDeadline_ - Clock::now());
    // With 3000 ms left and a read time-out of 5000 ms, the wait is at most 3000 ms.
    if (left.count() > 0 && WaitFor(socket_, POLLIN, std::min(left, readTimeout_)))
        return true;
    missedDeadline_ = missedDeadline_ || Clock::now() >= readDeadline_;  // else the read time-out ran out
    return false;
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const { Address(getpeername, socket_, ip, port); }
void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const { Address(getsockname, socket_, ip, port); }

bool ServeConnection(DeadlineStream& stream, const ConnectionLimits& limits, const std::atomic<socket_t>& listening,
    const ProcessRequest& processRequest)
{
    bool served = false;
    for (std::size_t left = limits.keepAliveMaxCount; left > 0; --left) {
        // Waits for the next request's first byte in short steps, so that stop() is seen soon.
        bool ready = stream.HasBufferedInput();
        // The last step is shortened to fit: a keep-alive time-out of 250 ms is waited as 100, 100
        // and 50.
        for (Milliseconds waited{0}; !ready && waited < limits.keepAliveTimeout && listening != INVALID_SOCKET;
             waited += STOP_CHECK_INTERVAL)
            ready = WaitFor(stream.socket(), POLLIN, std::min(STOP_CHECK_INTERVAL, limits.keepAliveTimeout - waited));
        if (!ready)
            break;
        // Set only once input is there, so idle time between requests does not count against the
        // next one.
        stream.SetReadDeadline(Clock::now() + limits.requestDeadline);
        bool connectionClosed = false;
        served = processRequest(stream, /*closeConnection=*/left == 1, connectionClosed);
        if (!served || connectionClosed || stream.MissedDeadline())
            break;
    }
    return served;
}

}  // namespace kestrel::results
