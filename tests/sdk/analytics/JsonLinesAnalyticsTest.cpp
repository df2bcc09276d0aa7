// The event file: one whole JSON line per event, parameters in the order given, written off the
// calling thread and complete once the service is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/analytics/JsonLinesAnalytics.h"

namespace kestrel::sdk {
namespace {

// Gives each test its own directory, named after the process and the test, so that runs side by
// side do not share an event file.
class JsonLinesAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("kestrel-analytics-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::vector<nlohmann::ordered_json> Lines() const
    {
        std::vector<nlohmann::ordered_json> lines;
        std::ifstream in(dir / JsonLinesAnalytics::FILE_NAME);
        // A torn or merged line makes parse throw and the test fail. The ordered type keeps
        // members as written, so dump can check their order.
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::ordered_json::parse(line));
        return lines;
    }
    std::filesystem::path dir;
    // Milliseconds; the file shows them as seconds with a fraction, so this start value is written
    // as 1700000000.123.
    int64_t now = 1700000000123;
};

TEST_F(JsonLinesAnalyticsTest, EveryEventSentIsOnDiskWhenTheServiceEnds)
{
    {
        // The inner scope destroys the service before the file is read. Nothing calls Flush, so
        // the destructor alone must get the queued events written.
        JsonLinesAnalytics analytics(dir / JsonLinesAnalytics::FILE_NAME, [this] { return now; });
        analytics.LogEvent("ns_config_success");
        now += 1500;
        analytics.LogEvent("ns_game_end_level", {{Analytics::PARAMETER_LEVEL, "00007"},
                                                 {Analytics::PARAMETER_SUCCESS, "1"},
                                                 {Analytics::PARAMETER_VALUE, "2"}});
        analytics.SetAnalyticsCollectionEnabled(false);
        analytics.LogEvent("dropped");
        analytics.SetAnalyticsCollectionEnabled(true);
        for (int i = 0; i < 500; ++i)
            analytics.LogEvent("ns_ad_click");
    }
    const auto lines = Lines();
    // 1 + 1 + 500 events; the one sent while collection was disabled is absent.
    ASSERT_EQ(lines.size(), 502u);
    EXPECT_EQ(lines[0].dump(), R"({"time":1700000000.123,"event":"ns_config_success","params":{}})");
    EXPECT_EQ(lines[1].dump(),
              R"({"time":1700000001.623,"event":"ns_game_end_level","params":{"level":"00007","success":"1","value":"2"}})");
    EXPECT_EQ(lines[501]["event"], "ns_ad_click");
}

TEST_F(JsonLinesAnalyticsTest, AWriteFailureIsLoggedOnceAndSendingGoesOn)
{
    // A directory stands where the file should be, so opening it for writing fails.
    const std::filesystem::path notAFile = dir / "taken";
    std::filesystem::create_directories(notAFile);
    Log::StartCapture();
    {
        JsonLinesAnalytics analytics(notAFile, [this] { return now; });
        for (int i = 0; i < 3; ++i) {
            analytics.LogEvent("ns_ad_click");
            // Flushing after each event forces three separate write attempts; a single batch could
            // log only once anyway. Flush returns true even though the write fails.
            EXPECT_TRUE(analytics.Flush(std::chrono::seconds(20)));
        }
    }
    const std::string log = Log::TakeCaptured();
    const size_t first = log.find("Analytics: cannot write events to");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Analytics: cannot write events to", first + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrel::sdk
