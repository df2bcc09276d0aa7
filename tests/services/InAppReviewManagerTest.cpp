// When a won level asks the store for a review: the two remote thresholds, the stored time, and
// what a failed request leaves behind.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/remote_config/RemoteValueSource.h"
#include "sdk/review/ReviewService.h"
#include "services/InAppReviewManager.h"

namespace TovikSDK {
namespace {

using kestrel::sdk::ReviewErrorCode;
// T0_MS is a whole number of seconds, so int(T0_MS / 1000) is exactly 1'700'000'000 and still fits
// the 32-bit int the stored time uses.
constexpr int64_t T0_MS = 1'700'000'000'000;
constexpr int DAY = 86400;

class InAppReviewTest : public ::testing::Test {
protected:
    InAppReviewTest()
    {
        // The fakes are registered before the component is added, and the clock is set before the
        // first step, so the manager starts with both in place.
        engine.SetService<kestrel::sdk::RemoteValueSource>(&remote);
        engine.SetService<kestrel::sdk::ReviewService>(&store);
        engine.clock().SetMs(T0_MS);
        manager = engine.CreateGameObject("TovikSDK")->AddComponent<InAppReviewManager>();
        engine.Step(1.0 / 60);   // its start counts one app start
    }
    // A qualifying win: the request, then the frame that delivers the store's answer.
    void Win()
    {
        manager->RequestReview();
        engine.Step(1.0 / 60);
    }
    void SetThresholds(const char* startedNumber, const char* waitSeconds)
    {
        remote.values["ns_rate_app_started_number"] = startedNumber;
        remote.values["ns_rate_next_show_sec"] = waitSeconds;
    }
    // The default of -1 tells a key that was not written apart from a stored 0, which the table
    // test uses for "no request yet".
    int StoredTime() { return engine.prefs().GetInt("toviksdk_review_last_request_time", -1); }

    kestrel::Engine engine;
    // Members are built in declaration order, so engine has to stay above scope and store, which
    // both take it in their initialisers.
    kestrel::Engine::Scope scope{engine};
    kestrel::sdk::FixedRemoteValues remote;
    kestrel::sdk::ReviewService store{engine.mainThread()};
    InAppReviewManager* manager = nullptr;
};

TEST_F(InAppReviewTest, StartCountsAppStartsInTheStore)
{
    EXPECT_EQ(engine.prefs().GetInt("toviksdk_review_counter", 0), 1);
    // The fixture's component has already counted one start. This second one adds to the same
    // stored key, so the count does not belong to a component.
    engine.CreateGameObject("later")->AddComponent<InAppReviewManager>();
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.prefs().GetInt("toviksdk_review_counter", 0), 2);
}

TEST_F(InAppReviewTest, ThresholdsDecideWhetherAWinAsks)
{
    struct Case {
        const char* name;
        const char* startedThreshold;
        const char* waitSeconds;
        int startsCounted;
        int lastRequest;        // stored before the win, seconds relative to now (0: never)
        bool asks;
    } cases[] = {
        {"thresholds missing: every win asks", "", "", 1, 0, true},
        {"4 starts under a threshold of 5", "5", "0", 4, 0, false},
        {"5 starts reach a threshold of 5", "5", "0", 5, 0, true},
        {"one day's wait, last request an hour ago", "0", "86400", 9, -3600, false},
        {"one day's wait, last request a day ago", "0", "86400", 9, -DAY, true},
        {"clock set back before the last request", "0", "60", 9, +100, false},
    };
    // The cases share one manager, one store and one set of prefs. Each therefore overwrites the
    // counter and the stored time, and compares the flow totals as differences.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetThresholds(c.startedThreshold, c.waitSeconds);
        InAppReviewManager::SetAppStartedNumber(c.startsCounted);
        const int now = InAppReviewManager::GetCurrentTimestamp();
        // A 0 goes in as it is, and other values are offsets from now: -DAY gives 1'699'913'600.
        // The +100 case puts the last request in the future, so the elapsed time is -100 s, which
        // is below the wait of 60.
        const int before = c.lastRequest == 0 ? 0 : now + c.lastRequest;
        InAppReviewManager::SetLastReviewRequestTime(before);
        const int requested = store.FlowsRequested(), launched = store.FlowsLaunched();
        Win();
        EXPECT_EQ(store.FlowsRequested() - requested, c.asks ? 1 : 0);
        EXPECT_EQ(store.FlowsLaunched() - launched, c.asks ? 1 : 0);
        // A win that asks stores the current time. A win that is turned down must leave the old
        // time alone, or frequent wins would keep pushing the next request away.
        EXPECT_EQ(StoredTime(), c.asks ? now : before);
    }
}

TEST_F(InAppReviewTest, ASecondWinAnHourLaterWaitsForTheDayToPass)
{
    SetThresholds("0", "86400");
    Win();
    EXPECT_EQ(store.FlowsRequested(), 1);
    // 3600 of the 86400 seconds have passed, so this win asks for nothing and the stored time
    // stays at the first request.
    engine.clock().SetMs(T0_MS + 3600'000);
    Win();
    EXPECT_EQ(store.FlowsRequested(), 1);
    EXPECT_EQ(StoredTime(), int(T0_MS / 1000));
    // Exactly 86400 s after the first request. Reaching the wait is enough; it need not be
    // exceeded.
    engine.clock().SetMs(T0_MS + int64_t(DAY) * 1000);
    Win();
    EXPECT_EQ(store.FlowsRequested(), 2);
}

TEST_F(InAppReviewTest, AFailedRequestIsLoggedByNameAndStillStartsTheWait)
{
    SetThresholds("0", "600");
    store.SetFailure(ReviewErrorCode::ErrorRequestingFlow);
    kestrel::Log::StartCapture();
    Win();
    EXPECT_NE(kestrel::Log::TakeCaptured().find("RequestReview fail with ErrorRequestingFlow"), std::string::npos);
    EXPECT_EQ(store.FlowsLaunched(), 0);
    EXPECT_EQ(StoredTime(), int(T0_MS / 1000));
    // With the failure cleared, a new request would succeed, so the unchanged count below can come
    // only from the 600 s wait that the failed request started.
    store.SetFailure(std::nullopt);
    Win();   // within the wait: nothing is retried
    EXPECT_EQ(store.FlowsRequested(), 1);
}

TEST(ReviewServiceSetting, OkOrAFailureCodeByName)
{
    std::optional<ReviewErrorCode> failure;
    // ParseSetting returns an empty string when it accepts the text and a message otherwise; the
    // code itself comes back through the second argument.
    EXPECT_EQ(kestrel::sdk::ReviewService::ParseSetting("fail=StoreNotFound", failure), "");
    EXPECT_EQ(failure, ReviewErrorCode::StoreNotFound);
    // failure still holds StoreNotFound from the parse above, so this also shows that "ok" clears
    // an earlier code.
    EXPECT_EQ(kestrel::sdk::ReviewService::ParseSetting("ok", failure), "");
    EXPECT_FALSE(failure);
    // Names must match in case, as "storenotfound" shows, and NoError is refused as a failure
    // although "ok" is accepted.
    for (const char* bad : {"fail=NoError", "fail=", "fail=storenotfound", "yes", ""})
        EXPECT_NE(kestrel::sdk::ReviewService::ParseSetting(bad, failure), "") << bad;
}

}  // namespace
}  // namespace TovikSDK
