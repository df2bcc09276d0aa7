// The typed reads of remote values and their parsing rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "services/StatManager.h"
#include "tests/support/DrainUntil.h"

namespace TovikSDK {
namespace {

// Checks how the text of remote values turns into numbers and booleans, and when start-up may
// claim a fetch. The parsing tests call the static functions directly; the read test goes through
// an engine with a fixed set of values. The start-up test puts a real RemoteConfigService on a
// canned HTTP client and a temporary folder, calls MyStart and drains the main-thread queue until
// the log tells the outcome.
struct IntCase {
    const char* text;
    int value;
};

TEST(StatManagerReads, IntegersTakeBlanksAndASignAndNothingElse)
{
    // The whole text must be an integer in range, or the result is 0: 2147483647 is kept, while
    // one more gives 0 and doesn't wrap, and "7.0" isn't cut to 7. A caller can't tell a bad text
    // from a real zero.
    const IntCase cases[] = {{"7", 7},           {"7.0", 0}, {"", 0},          {" -3 ", -3}, {"+12", 12},
                             {"2147483647", INT32_MAX}, {"2147483648", 0}, {"-2147483649", 0}, {"1e3", 0},
                             {"12abc", 0},       {"-", 0},   {"0x10", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StatManager::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StatManagerReads, OnlyTheTextOneIsTrue)
{
    EXPECT_TRUE(StatManager::ParseBoolean("1"));
    // Blanks matter here, unlike for integers: " 1" is false, though " -3 " reads as -3.
    for (const char* text : {"true", "yes", "2", " 1", "", "1 "})
        EXPECT_FALSE(StatManager::ParseBoolean(text)) << '"' << text << '"';
}

TEST(StatManagerReads, FloatsInTheDeviceFormat)
{
    EXPECT_EQ(StatManager::ParseFloat("0.25"), 0.25f);
    // Exponents are accepted for floats, -1.5 times 100 giving -150, although "1e3" as an integer
    // is 0.
    EXPECT_EQ(StatManager::ParseFloat(" -1.5e2 "), -150.0f);
    EXPECT_EQ(StatManager::ParseFloat("1.2"), 1.2f);
    EXPECT_EQ(StatManager::ParseFloat(""), 0.0f);
    EXPECT_EQ(StatManager::ParseFloat("abc"), 0.0f);
    // C's own strtof would read this hexadecimal form as 8; here it must be refused.
    EXPECT_EQ(StatManager::ParseFloat("0x1p3"), 0.0f);
}

TEST(StatManagerReads, ReadsGoToTheEnginesRemoteValues)
{
    kestrel::Engine engine;
    // The static reads take no engine argument, so they depend on this scope to make the engine
    // current.
    kestrel::Engine::Scope scope(engine);
    EXPECT_EQ(StatManager::GetValueStr("anything"), "");   // no service: empty
    kestrel::sdk::FixedRemoteValues values;
    values.values = {{"a", "7"}, {"b", "1"}, {"c", "0.5"}};
    engine.SetService<kestrel::sdk::RemoteValueSource>(&values);
    EXPECT_EQ(StatManager::GetValueInt("a"), 7);
    EXPECT_TRUE(StatManager::GetValueBoolean("b"));
    EXPECT_EQ(StatManager::GetValueFloat("c"), 0.5f);
    EXPECT_EQ(StatManager::GetValueStr("missing"), "");
}

// Answers every GET with one canned response, posted to the main thread as a real client would.
class CannedHttp : public kestrel::HttpClient {
public:
    // The queue is kept by reference and must outlive the client.
    CannedHttp(kestrel::MainThreadQueue& queue, kestrel::HttpResponse answer) : queue(queue), answer(std::move(answer)) {}
    void Get(const std::string&, kestrel::HttpCallback done) override
    {
        // The callback runs in a later Drain, never inside Get. It captures this client, which
        // must therefore still exist when the queue is drained.
        queue.Post([this, done = std::move(done)] { done(answer); });
    }
    void PostForm(const std::string&, const kestrel::FormFields&, kestrel::HttpCallback done) override { Get("", std::move(done)); }
    kestrel::HttpResponse GetBlocking(const std::string&) override { return answer; }
    kestrel::HttpResponse PostFormBlocking(const std::string&, const kestrel::FormFields&) override { return answer; }

private:
    kestrel::MainThreadQueue& queue;
    kestrel::HttpResponse answer;
};

struct FetchCase {
    const char* name;
    std::string source;            // "file" names a document written below, "missing" no file at all
    kestrel::HttpResponse answer;  // for http sources
    bool fetched;
};

// Start-up against sources that give nothing usable must not claim a fetch: the splash waits for
// remoteFetched, and the values of an earlier run stay in force.
TEST(StatManagerStartUp, OnlyAUsableDocumentCountsAsFetched)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("kestrel-stat-" + std::to_string(::getpid()));
    // The garbage case answers with status 200: a successful transfer isn't enough, the body must
    // be usable too.
    const FetchCase cases[] = {
        {"document", "file", {}, true},
        {"missing file", "missing", {}, false},
        {"http ok", "http://config.test/rc.json", {true, 200, R"({"a":"2"})", ""}, true},
        {"http 404", "http://config.test/rc.json", {false, 404, "not here", "HTTP 404"}, false},
        {"garbage", "http://config.test/rc.json", {true, 200, "<html>oops</html>", ""}, false},
        {"refused", "http://config.test/rc.json", {false, 0, "", "couldn't connect"}, false},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiped for every case, or the "2" activated by the first one could still be in force
        // where a later one expects "1".
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // Values activated by an earlier run.
        std::ofstream(root / "data" / "remote-config-active.json") << R"({"a":"1"})";
        std::string source = c.source;
        if (source == "file") {
            source = (root / "rc.json").string();
            std::ofstream(source) << R"({"a":"2"})";
        } else if (source == "missing") {
            // Only a path is made; nothing writes the file, and the folder has just been emptied.
            source = (root / "absent.json").string();
        }

        kestrel::Engine engine;
        kestrel::Engine::Scope scope(engine);
        CannedHttp http(engine.mainThread(), c.answer);
        kestrel::sdk::RemoteConfigService service(engine.mainThread(), http, root / "data", source);
        // Services are registered by type, so the same object goes in twice; the read test above
        // shows that values are found through RemoteValueSource alone.
        engine.SetService<kestrel::sdk::RemoteConfigService>(&service);
        engine.SetService<kestrel::sdk::RemoteValueSource>(&service);
        StatManager* stats = engine.CreateGameObject("StatManager")->AddComponent<StatManager>();

        // Capture begins before MyStart so that no early line is lost.
        kestrel::Log::StartCapture();
        stats->MyStart();
        std::string log;
        ASSERT_TRUE(kestrel::testing::DrainUntil(engine.mainThread(), [&] {
            // The text is gathered over all passes. "Fetch " begins both outcome messages, so the
            // wait ends on success and failure alike.
            log += kestrel::Log::TakeCaptured();
            return log.find("Fetch ") != std::string::npos;
        }));
        engine.mainThread().Drain();   // the activation's completion
        log += kestrel::Log::TakeCaptured();

        EXPECT_EQ(stats->remoteFetched, c.fetched);
        // This check and the next together demand exactly one of the two messages, the one
        // matching the case.
        EXPECT_EQ(log.find("Fetch completed successfully!") != std::string::npos, c.fetched) << log;
        EXPECT_EQ(log.find("Fetch encountered an error.") != std::string::npos, !c.fetched) << log;
        // After the 404, for example, "a" must still be "1" from the earlier run; only a usable
        // document brings "2".
        EXPECT_EQ(StatManager::GetValueStr("a"), c.fetched ? "2" : "1") << "values in force";
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace TovikSDK
