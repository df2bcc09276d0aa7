// The analytics events of levels, counters and retention, with the stored markers they leave.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "services/AdsManager.h"
#include "services/StatManager.h"

namespace TovikSDK {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh engine, with remote values it can set by key and an analytics service
// that records events instead of sending them.
class AnalyticsEventsTest : public ::testing::Test {
protected:
    AnalyticsEventsTest()
    {
        engine.SetService<kestrel::sdk::RemoteValueSource>(&remote);
        engine.SetService<kestrel::sdk::Analytics>(&analytics);
        stats = engine.CreateGameObject("StatManager")->AddComponent<StatManager>();
    }
    Strings Sent() const
    {
        Strings out;
        for (const auto& e : analytics.events)
            out.push_back(e.Text());
        return out;
    }
    kestrel::PrefsStore& store() { return engine.prefs(); }

    kestrel::Engine engine;
    // Declared after the engine, so the scope opens on a finished engine and closes before that
    // engine is destroyed.
    kestrel::Engine::Scope scope{engine};
    kestrel::sdk::FixedRemoteValues remote;
    kestrel::sdk::RecordedAnalytics analytics;
    StatManager* stats = nullptr;
};

// The same level is padded to three digits in the start event and to five in the end event. The
// call without a fourth argument sends no value field.
TEST_F(AnalyticsEventsTest, LevelEventsPadTheLevelToThreeAndFiveDigits)
{
    // A threshold above all the levels used here keeps the high-level event out of the expected
    // lists.
    remote.values["ns_iaa_high_level"] = "1000000";
    StatManager::LogSelectLevel("", 7);
    StatManager::LogFinishLevel("", 7, true, 2);
    StatManager::LogFinishLevel("", 7, false);
    EXPECT_EQ(Sent(), (Strings{"ns_game_start_level level=007", "ns_game_end_level level=00007 success=1 value=2",
                               "ns_game_end_level level=00007 success=0"}));

    // At least that many digits after the game id; a sign stands in front of them, not in their place.
    struct Case { const char* gameId; int level; const char* start; const char* end; };
    // Plain zero padding to a width of three would turn -7 into "-07"; "-007" is wanted. A level
    // that is already wide enough is left as it is, so 1234 grows only in the end event.
    for (Case c : {Case{"", 0, "000", "00000"}, Case{"g", 1234, "g1234", "g01234"},
                   Case{"g", 123456, "g123456", "g123456"}, Case{"", -7, "-007", "-00007"}}) {
        analytics.events.clear();
        StatManager::LogSelectLevel(c.gameId, c.level);
        StatManager::LogFinishLevel(c.gameId, c.level, false);
        EXPECT_EQ(Sent(), (Strings{std::string("ns_game_start_level level=") + c.start,
                                   std::string("ns_game_end_level level=") + c.end + " success=0"}))
            << c.level;
    }
}

TEST_F(AnalyticsEventsTest, HighLevelEventIsSentOnceAtTheThreshold)
{
    remote.values["ns_iaa_high_level"] = "10";
    struct Case { int level; bool sent; };
    // The store is not cleared between the cases, so the marker written at level 10 is still there
    // at 11.
    for (Case c : {Case{9, false}, Case{10, true}, Case{11, false}}) {
        analytics.events.clear();
        StatManager::LogSelectLevel("", c.level);
        // The start event comes first, so the high-level event is the second of two.
        const bool sent = Sent().size() == 2 && Sent()[1] == "ns_iaa_high_level";
        EXPECT_EQ(sent, c.sent) << "level " << c.level;
        EXPECT_EQ(store().HasKey("ns_iaa_high_levelSent"), c.level >= 10) << "level " << c.level;
    }
}

TEST_F(AnalyticsEventsTest, AnEmptyGameIdCountsOneGameAtTheFirstBattleAndNeverAgain)
{
    remote.values["ns_iaa_high_level"] = "100000";
    // With a threshold of 1, the first game counted is the one that sends the event.
    remote.values["ns_iaa_high_game"] = "1";
    StatManager::LogSelectLevel("", 1);
    EXPECT_EQ(store().GetInt("ns_iaa_high_game_", 0), 1);
    EXPECT_EQ(stats->gameCount(), 1);
    StatManager::LogSelectLevel("", 2);
    EXPECT_EQ(stats->gameCount(), 1);
    EXPECT_EQ(Sent(), (Strings{"ns_game_start_level level=001", "ns_iaa_high_game", "ns_game_start_level level=002"}));
}

// The counter is raised first and compared afterwards: a stored 6 becomes 7 and meets the
// threshold, while the next call gives 8 and sends nothing.
TEST_F(AnalyticsEventsTest, CountersFireOnEqualityOnly)
{
    remote.values["ns_iaa_high_session"] = "7";
    store().SetInt("sessionCount", 6);
    stats->AddSession();
    EXPECT_EQ(Sent(), Strings{"ns_iaa_high_session"});
    EXPECT_EQ(store().GetInt("ns_iaa_high_sessionSent", 0), 1);
    stats->AddSession();
    EXPECT_EQ(stats->sessionCount(), 8);
    EXPECT_EQ(Sent().size(), 1u);

    // A threshold that was never fetched reads 0 and never fires.
    analytics.events.clear();
    // The count runs 1, 2, 3 and so does not meet a threshold of 0.
    for (int i = 0; i < 3; ++i)
        StatManager::AddToCounter("gameCount", "ns_iaa_high_game", "ns_iaa_high_game");
    EXPECT_TRUE(Sent().empty());
}

// The third click is past the threshold of 2 and sends nothing more. The counting works on a
// facade whose Init was not called.
TEST_F(AnalyticsEventsTest, AdClicksAndRewardsAreCountedWithTheirThresholds)
{
    remote.values["ns_iaa_high_click"] = "2";
    remote.values["ns_iaa_high_reward"] = "1";
    AdsManager* ads = engine.CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    ads->addClickCount();
    ads->addClickCount();
    ads->addClickCount();
    ads->addRewardCount();
    EXPECT_EQ(ads->clickCount(), 3);
    EXPECT_EQ(ads->rewardCount(), 1);
    EXPECT_EQ(Sent(), (Strings{"ns_iaa_high_click", "ns_iaa_high_reward"}));
}

TEST_F(AnalyticsEventsTest, RetentionEventsOnTheirDayOnly)
{
    const int64_t firstOpen = 1766000000;   // the moment of the first check
    struct Case { int days; const char* event; };
    for (Case c : {Case{1, "ns_iaa_ret_1d"}, Case{2, nullptr}, Case{3, "ns_iaa_ret_3d"}, Case{4, nullptr},
                   Case{7, "ns_iaa_ret_7d"}}) {
        // Clears the stored first open and the sent markers, so that each case begins as a first
        // start.
        store().DeleteAll();
        analytics.events.clear();
        engine.clock().SetMs(firstOpen * 1000);
        stats->CheckRetention();
        // The first open is kept as text; parsing it has to give back the same second, or the day
        // count would be off.
        ASSERT_EQ(StatManager::ParseDeviceDateTime(store().GetString("FirstOpen")), firstOpen);
        // A day and a few hours later still counts as one whole day.
        engine.clock().SetMs((firstOpen + c.days * 86400 + 5 * 3600) * 1000);
        // For one day this is 104400 s after the first open, about 1.2 days, which counts as 1.
        // The clock takes milliseconds, hence the factor of 1000.
        stats->CheckRetention();
        // Repeating the check must not send the event again.
        stats->CheckRetention();   // a second start the same day
        EXPECT_EQ(Sent(), c.event ? Strings{c.event} : Strings{}) << c.days << " days";
        if (c.event) {
            EXPECT_EQ(store().GetInt(c.event, 0), 1);
        }
    }
}

// Text that does not parse is neither taken for a first start nor overwritten with the present
// time.
TEST_F(AnalyticsEventsTest, AnUnreadableFirstOpenEndsTheCheckAndIsKept)
{
    store().SetString("FirstOpen", "the day we met");
    engine.clock().SetMs(1766000000000);
    stats->CheckRetention();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(store().GetString("FirstOpen"), "the day we met");
}

// The caller passes the name itemId, but the parameter in the sent event is item_id.
TEST_F(AnalyticsEventsTest, NormalEventsCarryTheValueAsTheItemId)
{
    StatManager::LogNormalEvent("ns_game_unlock_item", "itemId", "252");
    StatManager::LogSimpleEvent("ns_tuto_complete");
    EXPECT_EQ(Sent(), (Strings{"ns_game_unlock_item item_id=252", "ns_tuto_complete"}));
}

}  // namespace
}  // namespace TovikSDK
