/*
 * Drives the remote config service through its whole cycle: a source document is fetched,
 * activated, and only then read through GetValue. Sources are files, file addresses and a local
 * HTTP server, and each case checks the values in force, the fetch info and often the captured
 * log. Completions arrive through the fixture's main thread queue, so nothing is observed until a
 * test drains it. Services made in one test share a data directory, which is how activated values
 * pass from one instance to the next.
 */
#include "sdk/remote_config/RemoteConfigService.h"

#include <httplib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/DrainUntil.h"

namespace kestrel::sdk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using kestrel::testing::RefusingPort;

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("kestrel-rc-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // The space in this name is deliberate: the file address test needs a path that has to be
        // percent-encoded.
        fs::create_directories(root / "my sources");
        Log::StartCapture();
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path DataDir() const { return root / "data"; }
    std::string Source() const { return (root / "my sources" / "config.json").string(); }
    void WriteSource(const std::string& text) const { std::ofstream(Source(), std::ios::binary) << text; }

    // Every service gets the same queue, client and data directory. A second one made in the same
    // test therefore starts with whatever the first activated.
    std::unique_ptr<RemoteConfigService> Make(const std::string& source)
    {
        return std::make_unique<RemoteConfigService>(queue, http, DataDir(), source);
    }

    template <class Condition>
    bool DrainUntil(Condition condition)
    {
        return kestrel::testing::DrainUntil(queue, condition);
    }

    // The outcome FetchNow should insist on: a usable document, or a fault with an error text.
    enum class Expect { Fresh, Faulted };

    // Fetches and waits; the callback must be posted, never run inside Fetch. A source that gives no
    // usable document must come back faulted, with a reason.
    void FetchNow(RemoteConfigService& service, int cacheExpirySeconds = 0, Expect expect = Expect::Fresh)
    {
        std::optional<FetchResult> result;
        service.Fetch(cacheExpirySeconds, [&](const FetchResult& r) { result = r; });
        // ASSERT macros return from this helper only, so the calling test goes on after such a
        // failure.
        ASSERT_FALSE(result.has_value()) << "fetch completed inline";
        ASSERT_TRUE(DrainUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->faulted, expect == Expect::Faulted);
        EXPECT_EQ(result->error.empty(), expect == Expect::Fresh) << result->error;
        EXPECT_FALSE(result->cancelled);
    }

    // Returns whether activation changed the values in force. One Drain is enough because the
    // callback is already queued when Activate returns; if it never ran, the result is false and
    // the test has failed.
    bool ActivateNow(RemoteConfigService& service)
    {
        std::optional<bool> changed;
        service.Activate([&](bool c) { changed = c; });
        EXPECT_FALSE(changed.has_value()) << "activation callback ran inline";
        queue.Drain();
        EXPECT_TRUE(changed.has_value());
        return changed.value_or(false);
    }

    fs::path root;
    // The HTTP client is constructed with this queue, so the queue has to be declared first;
    // members are destroyed in reverse order, which lets the client go before it.
    MainThreadQueue queue;
    CurlHttpClient http{queue};
};

TEST_F(RemoteConfigServiceTest, MembersBecomeTextOnlyOnceActivated)
{
    // One member for each JSON kind, plus a negative number, escaped quotes and an empty string.
    WriteSource(R"({"s":"say \"hi\"","i":7,"neg":-3,"b":true,"f":1.5,"o":{"a":1,"b":[true,null]},"n":null,"e":""})");
    auto service = Make(Source());
    FetchNow(*service);
    EXPECT_EQ(service->GetValue("i"), "") << "fetched values are not in force before activation";
    EXPECT_TRUE(ActivateNow(*service));
    EXPECT_EQ(service->GetValue("i"), "7");

    // Strings lose their quotes, while everything else is kept as compact JSON text, so null reads
    // as the word null. An empty string cannot be told from a missing key, since both read as "".
    const std::map<std::string, std::string> expected = {
        {"s", "say \"hi\""}, {"i", "7"}, {"neg", "-3"}, {"b", "true"}, {"f", "1.5"},
        {"o", R"({"a":1,"b":[true,null]})"}, {"n", "null"}, {"e", ""},
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(service->GetValue(key), text) << key;
    EXPECT_FALSE(ActivateNow(*service)) << "nothing new was fetched";
}

TEST_F(RemoteConfigServiceTest, ReadsPathsAndFileAddresses)
{
    WriteSource(R"({"k":"from file"})");
    std::string address = "file://" + Source();
    // Only the first space is encoded, which suits the one in the directory name.
    address.replace(address.find(' '), 1, "%20");
    int64_t now = 1'700'000'000'000;
    for (const std::string& source : {Source(), address, "file://localhost" + Source()}) {
        // Without this, the values activated from the previous source would be loaded again, and
        // the final check could pass even if this source had delivered nothing.
        fs::remove_all(DataDir());
        auto service = Make(source);
        service->SetClock([&] { return now; });
        // A service that has not fetched yet also reports Failure; the reason None sets it apart
        // from a fetch that went wrong, which gives Error.
        EXPECT_EQ(service->Info().status, FetchStatus::Failure);
        EXPECT_EQ(service->Info().reason, FailureReason::None);
        FetchNow(*service);
        EXPECT_EQ(service->Info().status, FetchStatus::Success) << source;
        EXPECT_EQ(service->Info().fetchTimeMs, now);
        ActivateNow(*service);
        EXPECT_EQ(service->GetValue("k"), "from file") << source;
        // Each source gets its own fetch time, so a time kept from an earlier round would not
        // match.
        ++now;
    }
}

TEST_F(RemoteConfigServiceTest, HttpSourceAndHttpErrors)
{
    httplib::Server server;
    server.Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"level":12,"name":"remote"})", "application/json");
    });
    // Binding before the thread starts makes the port known here, and the wait below keeps the
    // first fetch from racing the server's start.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto service = Make(base + "/config");
    FetchNow(*service);
    EXPECT_EQ(service->Info().status, FetchStatus::Success);
    ActivateNow(*service);
    EXPECT_EQ(service->GetValue("level"), "12");
    EXPECT_EQ(service->GetValue("name"), "remote");

    // Discards what was logged so far, so the checks that follow see only messages from the
    // failing fetch.
    Log::TakeCaptured();
    auto missing = Make(base + "/missing");
    FetchNow(*missing, 0, Expect::Faulted);
    EXPECT_EQ(missing->Info().status, FetchStatus::Failure);
    EXPECT_EQ(missing->Info().reason, FailureReason::Error);
    std::string log = Log::TakeCaptured();
    EXPECT_NE(log.find(base + "/missing"), std::string::npos) << log;
    EXPECT_NE(log.find("HTTP 404"), std::string::npos) << log;
    // This instance never fetched anything successfully. The value comes from the data directory,
    // where the first service activated it.
    EXPECT_EQ(missing->GetValue("level"), "12") << "values in force survive a failed fetch";

    // Stopping makes listen_after_bind return, which the join needs; a thread destroyed while
    // still joinable would end the process.
    server.stop();
    listener.join();
}

TEST_F(RemoteConfigServiceTest, RefusedSourcesLeaveValuesInForce)
{
    int64_t now = 5'000;
    WriteSource(R"({"a":"1"})");
    auto service = Make(Source());
    service->SetClock([&] { return now; });
    FetchNow(*service);
    ActivateNow(*service);

    // No document means that the source file is removed, as opposed to one that exists but is
    // empty.
    struct Case { std::optional<std::string> document; std::string reason; };
    const Case cases[] = {
        {"[1,2]", "not a JSON object"}, {"\"text\"", "not a JSON object"}, {"not json", "not valid JSON"},
        {"{\"a\":", "not valid JSON"}, {"", "empty"}, {std::nullopt, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.value_or("<no file>"));
        if (c.document)
            WriteSource(*c.document);
        else
            fs::remove(Source());
        // The clock moves on before every refused fetch, so a fetch time still at 5,000 shows that
        // failures do not touch it.
        now += 1'000;
        Log::TakeCaptured();
        FetchNow(*service, 0, Expect::Faulted);
        EXPECT_EQ(service->Info().status, FetchStatus::Failure);
        EXPECT_EQ(service->Info().reason, FailureReason::Error);
        EXPECT_EQ(service->Info().fetchTimeMs, 5'000) << "time of the last successful fetch";
        std::string log = Log::TakeCaptured();
        EXPECT_NE(log.find(Source()), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // A refused fetch leaves nothing behind to activate.
        EXPECT_FALSE(ActivateNow(*service));
        EXPECT_EQ(service->GetValue("a"), "1");
    }

    RefusingPort refusing;
    auto unreachable = Make(refusing.Url() + "/config");
    FetchNow(*unreachable, 0, Expect::Faulted);
    EXPECT_EQ(unreachable->Info().reason, FailureReason::Error);
    EXPECT_EQ(unreachable->GetValue("a"), "1");
}

// Sources that are no documents: a pipe nobody writes to, an endless device, a file or an answer
// beyond the size limit. Each is refused at once with its reason; the values in force stay, and so
// does the file that holds them.
TEST_F(RemoteConfigServiceTest, SourcesBeyondTheLimitsAreRefusedAndTheActivatedValuesKept)
{
    WriteSource(R"({"a":"1"})");
    auto first = Make(Source());
    FetchNow(*first);
    ActivateNow(*first);
    first.reset();
    // Compared again after all the refusals, to show that none of them rewrote the activated file.
    const std::uintmax_t activatedSize = fs::file_size(DataDir() / "remote-config-active.json");

    const fs::path pipe = root / "my sources" / "pipe";
    // Opening a pipe for reading normally blocks until someone writes, so the file type has to be
    // found out without such an open.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path huge = root / "my sources" / "huge.json";
    std::ofstream(huge) << "{";
    // One byte over the limit, 16,777,217 in all, which tests the boundary itself.
    fs::resize_file(huge, REMOTE_DOCUMENT_MAX_BYTES + 1);  // sparse: costs no disk

    httplib::Server server;
    const std::string big(REMOTE_DOCUMENT_MAX_BYTES + 1, ' ');
    // set_content sends the length in the response headers, so this answer can be refused before
    // its body is read.
    server.Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/json");
    });
    // A chunked answer announces no length, so the limit has to be applied while data arrives. The
    // pieces are 1 MiB each: sixteen reach the limit exactly and the seventeenth passes it. The
    // provider does not finish by itself; it ends when a write to the closed connection fails.
    server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
            static const std::string piece(1 << 20, ' ');
            return sink.write(piece.data(), piece.size());
        });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    struct Case { std::string source; std::string reason; };
    const Case cases[] = {
        {pipe.string(), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {"file://" + huge.string(), "more than the 16777216"},
        {base + "/announced", "larger than 16777216 bytes"},
        {base + "/endless", "larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto service = Make(c.source);
        EXPECT_EQ(service->GetValue("a"), "1");
        Log::TakeCaptured();
        FetchNow(*service, 0, Expect::Faulted);
        std::string log = Log::TakeCaptured();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_FALSE(ActivateNow(*service));
        EXPECT_EQ(service->GetValue("a"), "1");
    }
    EXPECT_EQ(fs::file_size(DataDir() / "remote-config-active.json"), activatedSize);

    // An activated file beyond the limit (left by an older build) is not read at start.
    fs::resize_file(DataDir() / "remote-config-active.json", REMOTE_DOCUMENT_MAX_BYTES + 1);
    Log::TakeCaptured();
    auto restarted = Make(Source());
    // The file still begins with the valid document that was activated, so an empty value shows
    // the whole file was refused for its size.
    EXPECT_EQ(restarted->GetValue("a"), "");
    EXPECT_NE(Log::TakeCaptured().find("more than the 16777216"), std::string::npos);

    server.stop();
    listener.join();
}

TEST_F(RemoteConfigServiceTest, PendingWhileInFlightAndThrottledWithinTheExpiry)
{
    int64_t now = 1'000'000;
    WriteSource(R"({"v":"1"})");
    auto service = Make(Source());
    service->SetClock([&] { return now; });

    int shared = 0;
    service->Fetch(60, [&](const FetchResult&) { ++shared; });
    EXPECT_EQ(service->Info().status, FetchStatus::Pending);
    // Asked for while the first fetch is pending. Both callbacks still have to run, which the
    // count of 2 checks.
    service->Fetch(60, [&](const FetchResult&) { ++shared; });
    ASSERT_TRUE(DrainUntil([&] { return shared == 2; }));
    EXPECT_EQ(service->Info().status, FetchStatus::Success);
    EXPECT_EQ(service->Info().fetchTimeMs, 1'000'000);
    ActivateNow(*service);

    WriteSource(R"({"v":"2"})");
    // 1,059,999 is one millisecond short of the 60 second expiry, so the fetch succeeds without
    // picking up the new document, and there is nothing to activate.
    now += 59'999;
    FetchNow(*service, 60);
    EXPECT_EQ(service->Info().status, FetchStatus::Success);
    EXPECT_EQ(service->Info().fetchTimeMs, 1'000'000) << "served from the earlier fetch";
    EXPECT_FALSE(ActivateNow(*service));
    EXPECT_EQ(service->GetValue("v"), "1");

    // Now the age is exactly 60,000 ms, which already counts as expired, so the source is read
    // again.
    now += 1;
    FetchNow(*service, 60);
    EXPECT_EQ(service->Info().fetchTimeMs, 1'060'000);
    EXPECT_TRUE(ActivateNow(*service));
    EXPECT_EQ(service->GetValue("v"), "2");

    WriteSource(R"({"v":"3"})");
    // An expiry of 0 turns throttling off: the clock has not moved since the last fetch, yet the
    // third document arrives.
    FetchNow(*service, 0);
    EXPECT_TRUE(ActivateNow(*service));
    EXPECT_EQ(service->GetValue("v"), "3");
}

TEST_F(RemoteConfigServiceTest, ActivatedValuesSurviveRestartAndAreReplacedWhole)
{
    WriteSource(R"({"a":"1","b":2})");
    auto first = Make(Source());
    FetchNow(*first);
    ActivateNow(*first);
    // The first service is gone before the second starts, so the values below can only come from
    // disk.
    first.reset();

    auto second = Make(Source());
    EXPECT_EQ(second->GetValue("a"), "1");
    EXPECT_EQ(second->GetValue("b"), "2");
    WriteSource(R"({"a":"3"})");
    FetchNow(*second);
    ActivateNow(*second);
    // Activation replaces the whole set and does not merge, so b is gone rather than still 2.
    EXPECT_EQ(second->GetValue("b"), "") << "a key the newer document does not name";
    second.reset();

    auto third = Make(Source());
    EXPECT_EQ(third->GetValue("a"), "3");
    EXPECT_EQ(third->GetValue("b"), "");
    third.reset();
    // The activated file must be the sole entry, so any helper file used while fetching or saving
    // has to be gone by now.
    for (const auto& entry : fs::directory_iterator(DataDir()))
        EXPECT_EQ(entry.path().filename(), "remote-config-active.json") << "left behind: " << entry.path();

    // A document cut short, a value that is a number and not text, and an array in place of an
    // object. The second would be fine as a source, but the activated file holds its values as
    // text. Each must yield no values and a log message naming the file.
    for (const std::string corrupt : {"{\"a\":", "{\"a\":3}", "[\"a\"]"}) {
        std::ofstream(DataDir() / "remote-config-active.json") << corrupt;
        Log::TakeCaptured();
        auto fresh = Make(Source());
        EXPECT_EQ(fresh->GetValue("a"), "") << corrupt;
        EXPECT_NE(Log::TakeCaptured().find("remote-config-active.json"), std::string::npos) << corrupt;
    }
}

TEST_F(RemoteConfigServiceTest, DefaultsFillKeysWithoutActiveValues)
{
    auto service = Make(Source());
    std::optional<int> status;
    service->CheckAndFixDependencies([&](int s) { status = s; });
    EXPECT_FALSE(status.has_value());
    // The status is delivered through the queue like the other completions, so it is unset until
    // this call.
    queue.Drain();
    EXPECT_EQ(status, 0);

    // GetValue looks for an active value first, then a default, and otherwise gives "". Key a
    // moves from its default to the remote text only at activation, c stays on its default, and z
    // has neither.
    service->SetDefaults({{"a", "default a"}, {"c", "default c"}});
    EXPECT_EQ(service->GetValue("a"), "default a");
    WriteSource(R"({"a":"remote a"})");
    FetchNow(*service);
    EXPECT_EQ(service->GetValue("a"), "default a");
    ActivateNow(*service);
    EXPECT_EQ(service->GetValue("a"), "remote a");
    EXPECT_EQ(service->GetValue("c"), "default c");
    EXPECT_EQ(service->GetValue("z"), "");
}

TEST_F(RemoteConfigServiceTest, DestroyedServiceDropsItsCompletions)
{
    WriteSource(R"({"a":"1"})");
    bool called = false;
    auto service = Make(Source());
    service->Fetch(0, [&](const FetchResult&) { called = true; });
    service->Activate([&](bool) { called = true; });
    // Both completions are still outstanding here. They must be dropped with the service, not run
    // later against an object that no longer exists.
    service.reset();
    // Letting the background work settle before draining matters: a completion posted after the
    // Drain would go unnoticed and the test would pass for the wrong reason.
    EXPECT_TRUE(queue.WaitIdle(5s));
    queue.Drain();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kestrel::sdk
