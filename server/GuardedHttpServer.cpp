/*
 * Serves each accepted connection over a plain socket and then closes it. process_and_close_socket
 * wraps the socket in a stream with the server's time-outs and hands it to ServeConnection, which
 * calls back into process_request for each request.
 */
#include "server/GuardedHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "server/GuardedConnection.h"

namespace kestrel::results {

namespace {

// A plain socket: a read waits for input within the deadline before it takes what has come.
class DeadlineSocketStream final : public DeadlineStream {
public:
    using DeadlineStream::DeadlineStream;

    ssize_t read(char* ptr, size_t size) override
    {
        // A time-out or missed deadline gives -1, distinct from the 0 that recv returns when the
        // peer has closed.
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
        // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
        // process by default.
        do
            sent = send(socket_, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(std::chrono::milliseconds requestDeadline) : requestDeadline_(requestDeadline) {}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    DeadlineSocketStream stream(sock, FromTimeval(read_timeout_sec_, read_timeout_usec_),
        FromTimeval(write_timeout_sec_, write_timeout_usec_));
    const ConnectionLimits limits{keep_alive_max_count_, FromTimeval(keep_alive_timeout_sec_, 0), requestDeadline_};
    const bool served = ServeConnection(stream, limits, svr_sock_,
        [this](httplib::Stream& s, bool closeConnection, bool& connectionClosed) {
            return process_request(s, closeConnection, connectionClosed, nullptr);
        });
    // ServeConnection leaves the socket open, so it is closed here, whatever the outcome.
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}

}  // namespace kestrel::results
