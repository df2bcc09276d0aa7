#pragma once
// The HTTPS server of kestrel-results: cpp-httplib's TLS server (its certificate, key and TLS
// settings) with the connection loop of GuardedHttpServer. The TLS handshake and every request
// each have the deadline to arrive whole; a client that trickles either is cut off there.
#include <httplib.h>

#include <chrono>
#include <mutex>

namespace kestrel::results {

class GuardedHttpsServer : public httplib::SSLServer {
public:
    // A report is under 2 KB, a handshake a few: a client that needs longer is not a simulator.
    static constexpr std::chrono::milliseconds REQUEST_DEADLINE{10000};

    // The certificate chain and private key as PEM files (is_valid() tells whether they could be used).
    GuardedHttpsServer(const char* certificatePath, const char* keyPath,
        std::chrono::milliseconds requestDeadline = REQUEST_DEADLINE);
    // The certificate and key themselves; the caller keeps its own references.
    GuardedHttpsServer(X509* certificate, EVP_PKEY* key, std::chrono::milliseconds requestDeadline = REQUEST_DEADLINE);

private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds requestDeadline_;
    std::mutex newSessionMutex_;  // guards the shared TLS context while a connection's session is made
};

}  // namespace kestrel::results
