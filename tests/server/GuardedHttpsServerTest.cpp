// The results server over HTTPS under slow clients: a client that trickles its TLS handshake or its
// request inside TLS is cut off at the deadline, and stalled handshakes leave the workers to answer
// a report and an export.
#include "server/GuardedHttpsServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "server/ResultServer.h"
#include "tests/server/SampleForm.h"
#include "tests/support/LoopbackSocket.h"

namespace kestrel::results {
namespace {

namespace fs = std::filesystem;
using kestrel::testing::ConnectLoopback;
using testing::SampleForm;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// A self-signed certificate for 127.0.0.1 with its key, made in memory.
std::unique_ptr<X509, CertificateFree> SelfSigned(EVP_PKEY* key)
{
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    EXPECT_GT(X509_sign(certificate.get(), key, EVP_sha256()), 0);
    return certificate;
}

// Sends one piece every 100 ms (a piece of `pieces` in turn) until the server has closed the
// connection, or the pieces have run out, or a minute has passed. True when the server closed it.
bool TrickleUntilCut(int socket, const std::function<bool(int piece)>& sendPiece, int pieces)
{
    for (int i = 0; i < std::min(pieces, 600); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!sendPiece(i))
            return true;
        char bytes[4096];  // what the server answers is read past; only its end matters
        ssize_t got;
        while ((got = recv(socket, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
        }
        if (got == 0)
            return true;
    }
    return false;
}

class GuardedHttpsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);  // a write to a connection the server cut must fail, not end the test
        std::string pattern = ::testing::TempDir() + "kestrel-https-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        store = std::make_unique<ResultStore>((folder / "results.sqlite").string());
        key.reset(EVP_EC_gen("P-256"));
        ASSERT_TRUE(key);
        certificate = SelfSigned(key.get());
        https = std::make_unique<GuardedHttpsServer>(certificate.get(), key.get(), REQUEST_DEADLINE);
        ASSERT_TRUE(https->is_valid());
        routes = std::make_unique<ResultServer>(*store, [](const std::string&) {});
        routes->Mount(*https);
        port = https->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { https->listen_after_bind(); });
        while (!https->is_running())  // stop() is a no-op until the accept loop runs
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        client->enable_server_certificate_verification(false);
        clientContext.reset(SSL_CTX_new(TLS_client_method()));
    }
    void TearDown() override
    {
        client.reset();
        if (listener.joinable()) {
            https->stop();
            listener.join();
        }
        store.reset();
        fs::remove_all(folder);
    }

    // The first bytes of a TLS handshake as a client sends them.
    std::string ClientHello()
    {
        std::unique_ptr<SSL, SslFree> ssl(SSL_new(clientContext.get()));
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        SSL_set_bio(ssl.get(), in, out);
        SSL_set_connect_state(ssl.get());
        EXPECT_EQ(SSL_get_error(ssl.get(), SSL_do_handshake(ssl.get())), SSL_ERROR_WANT_READ);
        char* data = nullptr;
        long size = BIO_get_mem_data(out, &data);
        return std::string(data, size_t(size));
    }

    // Slow clients are cut off after this long; long enough for any real request on loopback.
    static constexpr std::chrono::milliseconds REQUEST_DEADLINE{1500};

    fs::path folder;
    std::unique_ptr<ResultStore> store;
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertificateFree> certificate;
    std::unique_ptr<GuardedHttpsServer> https;
    std::unique_ptr<ResultServer> routes;
    int port = 0;
    std::thread listener;
    std::unique_ptr<httplib::SSLClient> client;
    std::unique_ptr<SSL_CTX, ContextFree> clientContext;
};

TEST_F(GuardedHttpsServerTest, TricklingClientsAreCutAtTheDeadlineWhileOthersAreAnswered)
{
    // More connections stalled in their handshake than a default pool has workers on most machines.
    std::vector<int> stalled;
    for (int i = 0; i < 24; ++i)
        stalled.push_back(ConnectLoopback(port));
    FormFields form = SampleForm("T1", 1, 1);
    auto posted = client->Post(ResultServer::SAVE_WIN_PATH, httplib::Params(form.begin(), form.end()));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    auto csv = client->Get("/runs.csv");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_NE(csv->body.find("\nT1,"), std::string::npos) << csv->body;

    // A handshake sent a byte at a time is cut before its first message is out.
    const std::string hello = ClientHello();
    ASSERT_GT(hello.size(), 100u);
    int handshaking = stalled.front();
    EXPECT_TRUE(TrickleUntilCut(handshaking,
        [&](int i) { return send(handshaking, &hello[size_t(i)], 1, MSG_NOSIGNAL) == 1; }, int(hello.size())));

    // A request sent a byte at a time inside TLS, each byte well within the read time-out.
    int requesting = ConnectLoopback(port);
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(clientContext.get()));
    SSL_set_fd(ssl.get(), requesting);
    ASSERT_EQ(SSL_connect(ssl.get()), 1);
    const std::string start = "GET /runs.csv HTTP/1.1\r\nHost: 127.0";
    ASSERT_EQ(SSL_write(ssl.get(), start.data(), int(start.size())), int(start.size()));
    EXPECT_TRUE(TrickleUntilCut(requesting, [&](int) { return SSL_write(ssl.get(), "0", 1) == 1; }, 600));

    ssl.reset();
    close(requesting);
    for (int socket : stalled)
        close(socket);
}

}  // namespace
}  // namespace kestrel::results
