/*
 * Runs the HTTP client against real servers on the loopback address and checks both what the
 * server received and what the caller gets back. Asynchronous requests report through a
 * MainThreadQueue: the transfer happens elsewhere, and the callback runs when the test drains the
 * queue. Blocking requests return their response directly and need no drain. Queue and server are
 * declared before the client in each test, so they outlive it, and anything a callback writes to
 * must stay in place until the drain.
 */
#include "engine/net/curl/CurlHttpClient.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/RefusingPort.h"
#include "tests/support/DrainUntil.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A cpp-httplib server on an ephemeral 127.0.0.1 port, listening on its own thread.
class TestServer {
public:
    // Takes ownership of the server. Plain HTTP by default; the HTTPS test passes an SSLServer
    // instead.
    explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server(std::move(server)) {}
    ~TestServer()
    {
        // Not joinable if Start was never called. Otherwise stop() makes the listening call return
        // so that join can finish; destroying a thread that is still joinable would end the
        // process.
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
    }
    httplib::Server& operator*() { return *server; }
    httplib::Server* operator->() { return server.get(); }

    // Handlers must be registered before this.
    int Start()
    {
        // Bound on the calling thread, so the port is known before the listener starts and Url is
        // right as soon as Start returns. Before that the port is 0.
        port = server->bind_to_any_port("127.0.0.1");
        // The thread keeps this pointer, so the object must not move. It cannot be copied or
        // moved, which is why the HTTPS test hands servers around by unique_ptr.
        thread = std::thread([this] { server->listen_after_bind(); });
        // stop() is a no-op until the accept loop runs.
        while (!server->is_running())
            std::this_thread::sleep_for(1ms);
        return port;
    }
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
};

using kestrel::testing::RefusingPort;

using kestrel::testing::DrainUntil;

// Records one callback. The response stays empty until the callback has run, which lets a test
// tell not yet called from called with a failure.
struct Completion {
    std::optional<HttpResponse> response;
    std::thread::id thread;
    HttpCallback Callback()
    {
        // Captures this, so the Completion must outlive the request. The response is copied
        // because the reference need not be valid after the call.
        return [this](const HttpResponse& r) {
            response = r;
            thread = std::this_thread::get_id();
        };
    }
};

TEST(CurlHttpClient, GetAndFormPostArriveIntactAndCompleteOnTheDrainingThread)
{
    // The handler writes these on a server thread while the test reads them, hence the mutex. They
    // are declared before the server so that they outlive its handlers.
    std::mutex mutex;
    std::multimap<std::string, std::string> received;
    std::string contentType;
    TestServer server;
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    server->Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        received = req.params;
        contentType = req.get_header_value("Content-Type");
        res.set_content("posted", "text/plain");
    });
    server.Start();

    MainThreadQueue queue;
    CurlHttpClient client(queue);
    Completion get, post;
    client.Get(server.Url("/hello"), get.Callback());
    // Covers what form encoding can damage: spaces, the separators & and =, a plus sign (sent
    // bare, 1+1 would be decoded as "1 1"), a percent sign, non-ASCII text, an empty value and a
    // repeated key.
    const FormFields fields = {
        {"name with space", "a b  c"}, {"amp&eq=", "x&y=z"}, {"plus", "1+1"}, {"comma", "1,2,3"},
        {"ключ", "héllo ✓"}, {"empty", ""}, {"dup", "1"}, {"dup", "2"}, {"pct%", "100%"},
    };
    client.PostForm(server.Url("/form"), fields, post.Callback());

    // Waits for the transfers to finish without running callbacks, which the next check relies on.
    ASSERT_TRUE(queue.WaitIdle(20s));
    EXPECT_FALSE(get.response.has_value()) << "completion ran before the queue was drained";
    queue.Drain();
    // An assertion, not an expectation, because the lines below dereference both responses.
    ASSERT_TRUE(get.response.has_value() && post.response.has_value());
    EXPECT_EQ(get.thread, std::this_thread::get_id());
    EXPECT_EQ(post.thread, std::this_thread::get_id());
    EXPECT_TRUE(get.response->success);
    EXPECT_EQ(get.response->status, 200);
    EXPECT_EQ(get.response->body, "hi there");
    EXPECT_TRUE(post.response->success) << post.response->error;
    EXPECT_EQ(post.response->body, "posted");

    {
        std::lock_guard lock(mutex);
        // A multimap keeps equal keys in insertion order and compares in sequence, so the two
        // "dup" values must also arrive as 1, then 2.
        EXPECT_EQ(received, (std::multimap<std::string, std::string>(fields.begin(), fields.end())));
        EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    }

    // The block above has released the mutex by now. Holding it across the blocking post would
    // stall the form handler, which takes the same lock, and the reply would not come.
    EXPECT_EQ(client.GetBlocking(server.Url("/hello")).body, "hi there");
    EXPECT_EQ(client.PostFormBlocking(server.Url("/form"), {{"k", "v w"}}).body, "posted");
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, (std::multimap<std::string, std::string>{{"k", "v w"}}));
}

TEST(CurlHttpClient, FailuresSayWhy)
{
    TestServer server;
    server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    server.Start();
    MainThreadQueue queue;
    CurlHttpClient client(queue);

    Completion notFound, unreachable;
    client.Get(server.Url("/missing"), notFound.Callback());
    RefusingPort refusing;
    client.Get(refusing.Url() + "/", unreachable.Callback());
    ASSERT_TRUE(DrainUntil(queue, [&] { return notFound.response.has_value() && unreachable.response.has_value(); }));

    // A 404 is a completed exchange: success is false, yet the status and the server's body are
    // still delivered.
    EXPECT_FALSE(notFound.response->success);
    EXPECT_EQ(notFound.response->status, 404);
    EXPECT_EQ(notFound.response->error, "HTTP 404");
    EXPECT_EQ(notFound.response->body, "no such page");

    EXPECT_FALSE(unreachable.response->success);
    // Status 0 means that no HTTP reply came at all, so the error text is the only explanation.
    EXPECT_EQ(unreachable.response->status, 0);
    EXPECT_FALSE(unreachable.response->error.empty());
    EXPECT_EQ(queue.WorkInFlight(), 0);
}

class ScratchDir {
public:
    ScratchDir()
        : path(fs::temp_directory_path() / ("kestrel-http-" + std::to_string(::getpid())))
    {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
    const fs::path path;
};

// A CA, a server certificate for 127.0.0.1/localhost and one for another name, both signed by it.
bool MakeCertificates(const fs::path& dir)
{
    const std::string d = dir.string();
    std::ofstream(dir / "good.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n";
    std::ofstream(dir / "other.ext") << "subjectAltName=DNS:elsewhere.invalid\nbasicConstraints=CA:FALSE\n"
                                        "extendedKeyUsage=serverAuth\n";
    // A new P-256 key for each certificate; -nodes leaves it unencrypted, so nothing asks for a
    // passphrase.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string quiet = " >/dev/null 2>&1";
    std::string ca = "openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
                     "/ca.pem -days 2 -subj /CN=KestrelTestCA -addext basicConstraints=critical,CA:TRUE"
                     " -addext keyUsage=critical,keyCertSign,cRLSign" + quiet;
    if (std::system(ca.c_str()) != 0)
        return false;
    for (const std::string name : {"good", "other"}) {
        std::string request = "openssl req -new" + key + " -keyout " + d + "/" + name + ".key -out " + d + "/" +
                              name + ".csr -subj /CN=" + name + quiet;
        std::string sign = "openssl x509 -req -in " + d + "/" + name + ".csr -CA " + d + "/ca.pem -CAkey " + d +
                           "/ca.key -CAcreateserial -days 2 -out " + d + "/" + name + ".pem -extfile " + d + "/" +
                           name + ".ext" + quiet;
        // The request runs first because it writes the .csr that signing reads; if it fails,
        // signing is skipped.
        if (std::system(request.c_str()) != 0 || std::system(sign.c_str()) != 0)
            return false;
    }
    return true;
}

TEST(CurlHttpClient, HttpsTrustsOnlyTheGivenCaAndChecksTheHostName)
{
    ScratchDir scratch;
    ASSERT_TRUE(MakeCertificates(scratch.path));
    const std::string ca = (scratch.path / "ca.pem").string();
    auto serve = [&](const std::string& name) {
        auto server = std::make_unique<TestServer>(std::make_unique<httplib::SSLServer>(
            (scratch.path / (name + ".pem")).c_str(), (scratch.path / (name + ".key")).c_str()));
        // False if the certificate or key could not be loaded, which would otherwise look like a
        // client failure later.
        EXPECT_TRUE((*server)->is_valid());
        (*server)->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        server->Start();
        return server;
    };
    auto good = serve("good");
    auto wrongName = serve("other");

    ::unsetenv("KESTREL_CA_FILE");
    MainThreadQueue queue;
    // Built with the variable cleared, so a CA file set in the surrounding environment cannot make
    // the first request succeed.
    CurlHttpClient client(queue);
    HttpResponse untrusted = client.GetBlocking(good->Url("/", "https"));
    EXPECT_FALSE(untrusted.success);
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_FALSE(untrusted.error.empty());

    client.SetCaFile(ca);
    HttpResponse trusted = client.GetBlocking(good->Url("/", "https"));
    EXPECT_TRUE(trusted.success) << trusted.error;
    EXPECT_EQ(trusted.body, "secure");
    // The blocking call and the queued one are both tried, so the CA file must reach either path.
    Completion viaWorker;
    client.Get(good->Url("/", "https"), viaWorker.Callback());
    ASSERT_TRUE(DrainUntil(queue, [&] { return viaWorker.response.has_value(); }));
    EXPECT_TRUE(viaWorker.response->success) << viaWorker.response->error;

    // The CA is trusted by now and signed this certificate too, so only the host name can cause
    // the refusal.
    HttpResponse mismatch = client.GetBlocking(wrongName->Url("/", "https"));
    EXPECT_FALSE(mismatch.success) << "certificate for another host name was accepted";

    ::setenv("KESTREL_CA_FILE", ca.c_str(), 1);
    // The variable is removed again before the request, so this passes only if the constructor has
    // already picked it up.
    CurlHttpClient fromEnvironment(queue);
    ::unsetenv("KESTREL_CA_FILE");
    HttpResponse viaEnvironment = fromEnvironment.GetBlocking(good->Url("/", "https"));
    EXPECT_TRUE(viaEnvironment.success) << viaEnvironment.error;
}

TEST(CurlHttpClient, DestructionAbortsTransfersAndDropsQueuedWork)
{
    TestServer server;
    server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1500ms);
        res.set_content("late", "text/plain");
    });
    server.Start();

    MainThreadQueue queue;
    // A plain int is enough: callbacks run on the thread that drains, which is this one.
    int completions = 0;
    auto client = std::make_unique<CurlHttpClient>(queue);
    for (int i = 0; i < 8; ++i)
        client->Get(server.Url("/slow"), [&](const HttpResponse&) { ++completions; });
    std::this_thread::sleep_for(200ms);
    // Counts running and waiting requests alike; none can have finished, as each reply takes 1.5
    // s.
    EXPECT_EQ(queue.WorkInFlight(), 8);

    auto start = std::chrono::steady_clock::now();
    client.reset();
    // Served one after another, the queue would take 6 s; abandoning it takes at most a second or so.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    // The destructor has to settle the count for aborted and queued requests before it returns;
    // otherwise a later WaitIdle would wait for work that nobody does.
    EXPECT_EQ(queue.WorkInFlight(), 0);
    // Drained to show that the callbacks were dropped and not merely left in the queue, where they
    // would run after their client is gone.
    queue.Drain();
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace kestrel
