#include "server/GuardedHttpsServer.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "server/GuardedConnection.h"

namespace kestrel::results {

namespace {

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslSession = std::unique_ptr<SSL, SslFree>;

// A TLS session over a non-blocking socket, so that no read can block inside OpenSSL on a record
// that arrives a byte at a time: whenever OpenSSL wants more input, the wait is the stream's own,
// within the read time-out and the deadline; when it wants to send, within the write time-out.
class DeadlineTlsStream final : public DeadlineStream {
public:
    DeadlineTlsStream(SSL* ssl, int socket, Milliseconds readTimeout, Milliseconds writeTimeout)
        : DeadlineStream(socket, readTimeout, writeTimeout), ssl_(ssl)
    {
    }

    bool HasBufferedInput() const override { return SSL_pending(ssl_) > 0; }

    // The server's side of the handshake. False when it failed or missed the deadline.
    bool Accept()
    {
        accepted_ = Retry([this] { return SSL_accept(ssl_); }) == 1;
        return accepted_;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        const int got = Retry([&] { return SSL_read(ssl_, ptr, int(std::min<size_t>(size, INT_MAX))); });
        return got > 0 ? got : got == 0 || SSL_get_error(ssl_, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (size == 0)
            return 0;  // OpenSSL reports a write of nothing as a failure
        // A write that must wait is retried with the same bytes, as OpenSSL asks.
        const int sent = Retry([&] { return SSL_write(ssl_, ptr, int(std::min<size_t>(size, INT_MAX))); });
        return sent > 0 ? sent : -1;
    }

    // Sends the closing alert if the socket takes it now; the connection ends either way. Not
    // after a failed handshake or a fatal error, where OpenSSL forbids it.
    void Shutdown()
    {
        if (accepted_ && !failed_)
            SSL_shutdown(ssl_);
    }

private:
    // Runs the OpenSSL call until it succeeds or fails for a reason other than waiting for the
    // socket. Returns its last result.
    template <class Call>
    int Retry(Call call)
    {
        for (;;) {
            ERR_clear_error();
            const int result = call();
            if (result > 0)
                return result;
            const int error = SSL_get_error(ssl_, result);
            if (error == SSL_ERROR_WANT_READ ? WaitReadable() : error == SSL_ERROR_WANT_WRITE && is_writable())
                continue;
            failed_ = failed_ || error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL;
            return result;
        }
    }

    SSL* ssl_;
    bool accepted_ = false;
    bool failed_ = false;
};

}  // namespace

GuardedHttpsServer::GuardedHttpsServer(const char* certificatePath, const char* keyPath,
    std::chrono::milliseconds requestDeadline)
    : SSLServer(certificatePath, keyPath), requestDeadline_(requestDeadline)
{
}

GuardedHttpsServer::GuardedHttpsServer(X509* certificate, EVP_PKEY* key, std::chrono::milliseconds requestDeadline)
    : SSLServer(certificate, key), requestDeadline_(requestDeadline)
{
}

bool GuardedHttpsServer::process_and_close_socket(socket_t sock)
{
    SslSession ssl;
    {
        std::lock_guard lock(newSessionMutex_);
        ssl.reset(SSL_new(ssl_context()));
    }
    bool served = false;
    if (ssl && SSL_set_fd(ssl.get(), sock) == 1 && fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK) == 0) {
        DeadlineTlsStream stream(ssl.get(), sock, FromTimeval(read_timeout_sec_, read_timeout_usec_),
            FromTimeval(write_timeout_sec_, write_timeout_usec_));
        stream.SetReadDeadline(Clock::now() + requestDeadline_);
        if (stream.Accept()) {
            const ConnectionLimits limits{keep_alive_max_count_, FromTimeval(keep_alive_timeout_sec_, 0), requestDeadline_};
            served = ServeConnection(stream, limits, svr_sock_,
                [this](httplib::Stream& s, bool closeConnection, bool& connectionClosed) {
                    return process_request(s, closeConnection, connectionClosed, nullptr);
                });
        }
        stream.Shutdown();
    }
    ssl.reset();
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}

}  // namespace kestrel::results
