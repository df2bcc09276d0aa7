// The typed reads of remote values and their parsing rules, and start-up against sources that fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DeviceNumberFormat.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "services/StatManager.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/DrainUntil.h"

namespace TovikSDK {
namespace {

TEST(StatManagerReads, ReadsGoToTheEnginesRemoteValues)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    EXPECT_EQ(StatManager::GetValueStr("anything"), "");   // no service: empty
    kestrel::sdk::FixedRemoteValues values;
    values.values = {{"a", "7"}, {"b", "1"}, {"c", "0.5"}};
    engine.SetService<kestrel::sdk::RemoteValueSource>(&values);
    EXPECT_EQ(StatManager::GetValueInt("a"), 7);
    EXPECT_TRUE(StatManager::GetValueBoolean("b"));
    // 0.5 has an exact binary form, so the float can be compared without a tolerance.
    EXPECT_EQ(StatManager::GetValueFloat("c"), 0.5f);
    EXPECT_EQ(StatManager::GetValueStr("missing"), "");
    // Only the exact text "1" reads as true here. Spaces are not trimmed, unlike in the number
    // reads, where " -7 " gives -7.
    for (const char* text : {"true", "yes", "2", " 1", "", "1 "}) {
        values.values["b"] = text;
        EXPECT_FALSE(StatManager::GetValueBoolean("b")) << '"' << text << '"';
    }
}

// Numbers are read as the device writes them; a text that does not parse reads as 0.
TEST(StatManagerReads, NumbersInTheDevicesFormat)
{
    kestrel::Engine engine;
    kestrel::Engine::Scope scope(engine);
    kestrel::sdk::FixedRemoteValues values;
    engine.SetService<kestrel::sdk::RemoteValueSource>(&values);
    kestrel::DeviceNumberFormat format = kestrel::DeviceNumberFormat::Invariant();
    // The engine is handed the address of format, so assigning to format further down changes the
    // device's format without registering it again.
    engine.SetService<kestrel::DeviceNumberFormat>(&format);
    // Reads one text both ways: first is the float, second the int. The two parse independently,
    // so one can succeed while the other falls back to 0.
    auto read = [&](const std::string& text) {
        values.values["k"] = text;
        return std::make_pair(StatManager::GetValueFloat("k"), StatManager::GetValueInt("k"));
    };
    // The integer read does not cut off the fraction; a text with a decimal part fails as a whole
    // and gives 0.
    EXPECT_EQ(read("0.25"), std::make_pair(0.25f, 0));
    // In the invariant format the comma groups thousands, so the float read gives 1000.5.
    EXPECT_EQ(read("1,000.5"), std::make_pair(1000.5f, 0));
    EXPECT_EQ(read(" -7 "), std::make_pair(-7.0f, -7));
    EXPECT_EQ(read("7.0"), std::make_pair(7.0f, 0));
    // The comma is misplaced as a group separator, and the result is 0 rather than 25.
    EXPECT_EQ(read("0,25"), std::make_pair(0.0f, 0));

    KESTREL_REQUIRE_COMMA_LOCALE(locale);
    std::string why;
    std::optional<kestrel::DeviceNumberFormat> comma = kestrel::DeviceNumberFormat::FromLocale(locale.name, &why);
    // The ASSERT ends the test here if no format could be made, so the empty optional is not
    // dereferenced on the next line.
    ASSERT_TRUE(comma) << why;
    format = *comma;
    // The same kinds of text with the separators' roles swapped: the comma now marks decimals and
    // the dot groups thousands, so "0.25" becomes the one that reads as 0.
    EXPECT_EQ(read("0,25"), std::make_pair(0.25f, 0));
    EXPECT_EQ(read("1.000,5"), std::make_pair(1000.5f, 0));
    EXPECT_EQ(read("0.25"), std::make_pair(0.0f, 0));
    EXPECT_EQ(read("7"), std::make_pair(7.0f, 7));
}

// Answers every GET with one canned response, posted to the main thread as a real client would.
class CannedHttp : public kestrel::HttpClient {
public:
    CannedHttp(kestrel::MainThreadQueue& queue, kestrel::HttpResponse answer) : queue(queue), answer(std::move(answer)) {}
    void Get(const std::string&, kestrel::HttpCallback done) override
    {
        // The callback runs when the queue is drained, not inside Get(). The closure keeps this
        // and reads answer at that point, so the client must outlive any drain that still holds
        // its post.
        queue.Post([this, done = std::move(done)] { done(answer); });
    }
    // The address and the form are ignored; going through Get() gives form posts the same delayed
    // delivery.
    void PostForm(const std::string&, const kestrel::FormFields&, kestrel::HttpCallback done) override { Get("", std::move(done)); }
    // The blocking calls return the answer directly and do not touch the queue.
    kestrel::HttpResponse GetBlocking(const std::string&) override { return answer; }
    kestrel::HttpResponse PostFormBlocking(const std::string&, const kestrel::FormFields&) override { return answer; }

private:
    // Held by reference, so the engine that owns the queue has to outlive this client.
    kestrel::MainThreadQueue& queue;
    kestrel::HttpResponse answer;
};

struct FetchCase {
    const char* name;
    std::string source;            // "file" names a document written below, "missing" no file at all
    kestrel::HttpResponse answer;  // for http sources
    // The expected remoteFetched. It also decides which log line must appear and which value of
    // "a" is in force afterwards.
    bool fetched;
};

// Start-up against sources that give nothing usable must not claim a fetch: the splash waits for
// remoteFetched, and the values of an earlier run stay in force.
TEST(StatManagerStartUp, OnlyAUsableDocumentCountsAsFetched)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path root = fs::temp_directory_path() / ("kestrel-stat-" + std::to_string(::getpid()));
    // The garbage case arrives as a successful response with status 200, so it is the content that
    // must be refused. The 404 and refused cases fail in the transport already.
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
        // Clears what the case before left, since a document activated there would otherwise
        // decide the value this case starts from.
        fs::remove_all(root);
        // An ofstream does not create directories, so data has to exist before the file below is
        // opened.
        fs::create_directories(root / "data");
        // Values activated by an earlier run.
        std::ofstream(root / "data" / "remote-config-active.json") << R"({"a":"1"})";
        std::string source = c.source;
        if (source == "file") {
            source = (root / "rc.json").string();
            // The stream is a temporary that closes at the end of the statement, so the whole
            // document is on disk before the service is built.
            std::ofstream(source) << R"({"a":"2"})";
        } else if (source == "missing") {
            // Nothing writes absent.json, and the directory was just emptied, so this path is sure
            // to be missing.
            source = (root / "absent.json").string();
        }

        // Each case gets its own engine, declared ahead of the client and the service so that it
        // is destroyed after them; both use its main-thread queue.
        kestrel::Engine engine;
        kestrel::Engine::Scope scope(engine);
        CannedHttp http(engine.mainThread(), c.answer);
        kestrel::sdk::RemoteConfigService service(engine.mainThread(), http, root / "data", source);
        engine.SetService<kestrel::sdk::RemoteConfigService>(&service);
        // The same object is registered under a second type, the one the static reads of
        // StatManager look values up by.
        engine.SetService<kestrel::sdk::RemoteValueSource>(&service);
        StatManager* stats = engine.CreateGameObject("StatManager")->AddComponent<StatManager>();

        // Capturing has to begin before MyStart(), or lines written during the call would be
        // missed.
        kestrel::Log::StartCapture();
        stats->MyStart();
        std::string log;
        ASSERT_TRUE(kestrel::testing::DrainUntil(engine.mainThread(), [&] {
            // The lines are gathered across calls, because a later take would not return the
            // earlier ones. Both outcome lines contain "Fetch ", so the wait ends on success and
            // on failure alike.
            log += kestrel::Log::TakeCaptured();
            return log.find("Fetch ") != std::string::npos;
        }));
        engine.mainThread().Drain();   // the activation's completion
        log += kestrel::Log::TakeCaptured();

        EXPECT_EQ(stats->remoteFetched, c.fetched);
        EXPECT_EQ(log.find("Fetch completed successfully!") != std::string::npos, c.fetched) << log;
        EXPECT_EQ(log.find("Fetch encountered an error.") != std::string::npos, !c.fetched) << log;
        // A fetched document replaces the earlier "1" with "2"; after a failure the value
        // activated by the earlier run must still be read.
        EXPECT_EQ(StatManager::GetValueStr("a"), c.fetched ? "2" : "1") << "values in force";
    }
    // The loop clears the directory only at the start of a case, so the last case's files are
    // removed here.
    fs::remove_all(root);
}

}  // namespace
}  // namespace TovikSDK
