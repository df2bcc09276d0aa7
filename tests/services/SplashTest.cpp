// The start-up splash: its four waiting steps with their time-outs, the loading bar's shares, the
// outcome lines and events, and the service layer's root that outlives the splash.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/ads/AdNetworkScreen.h"
#include "sdk/ads/LocalAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "services/AdsManager.h"
#include "services/StatManager.h"
#include "services/TovikSDK.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {
namespace {

class SplashTest : public GameSceneTest {
protected:
    SplashTest()
    {
        engine.SetService<kestrel::sdk::Analytics>(&analytics);
        kestrel::Log::StartCapture();
    }
    // Builds the splash as the first scene of an app start; the fetch outcome is the test's to set.
    void StartSplash(bool fetched)
    {
        GameScenes::BuildSplashScene(engine);
        TovikSDK::TovikSDK::Instance()->statManager->remoteFetched = fetched;
    }
    float Bar() { return engine.Find("SplashLoadingBar")->GetComponent<kestrel::Image>()->fillAmount(); }
    bool InGameScene()
    {
        return engine.scenes().ActiveSceneName() == GameScenes::GameSceneName() && !engine.scenes().PendingLoad();
    }
    // Steps until the game scene runs; returns the seconds that took.
    double SecondsUntilGameScene()
    {
        const double start = engine.time().time;
        StepUntil([&] { return InGameScene(); }, 60 * 60);
        return engine.time().time - start;
    }
    kestrel::sdk::RecordedAnalytics analytics;
};

TEST_F(SplashTest, WithTheDummyAdsTheAppOpenStepWaitsItsFullTimeOut)
{
    remote.values["ns_ad_admanager_impl"] = "dummy";
    StartSplash(/*fetched=*/true);
    StepFrames(1);
    // Remote values and ads were there at once: two whole shares, then the app-open step begins.
    EXPECT_NEAR(Bar(), 0.6f, 0.001f);
    StepFrames(5 * 60);
    EXPECT_NEAR(Bar(), 0.75f, 0.002f);
    StepUntil([&] { return Bar() >= 0.9f; });
    EXPECT_NEAR(engine.time().time, 10.0, 0.05);
    const double total = engine.time().time + SecondsUntilGameScene();
    EXPECT_NEAR(total, 12.0, 0.1);
    const std::string log = kestrel::Log::TakeCaptured();
    for (const char* line : {"SplashScene: Firebase Remote Config Success", "SplashScene: Ads Manager Success",
                             "SplashScene: App Open Ads Timeout"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(analytics.Names(), std::vector<std::string>{"ns_config_success"});
}

TEST_F(SplashTest, RemoteValuesThatNeverArriveTimeOutAfterTenSeconds)
{
    remote.values["ns_ad_admanager_impl"] = "dummy";
    StartSplash(/*fetched=*/false);
    StepUntil([&] { return !analytics.events.empty(); });
    EXPECT_NEAR(engine.time().time, 10.0, 0.05);
    EXPECT_NEAR(Bar(), 0.6f, 0.001f);   // the whole first share, and the ads step at once
    EXPECT_EQ(analytics.Names(), std::vector<std::string>{"ns_config_failed"});
    EXPECT_NE(kestrel::Log::TakeCaptured().find("SplashScene: Firebase Remote Config Timeout"), std::string::npos);
    SecondsUntilGameScene();
}

TEST_F(SplashTest, AdsThatNeverStartSkipTheAppOpenStepAndThePause)
{
    remote.values["ns_ad_admanager_impl"] = "google_basic";   // and no ad network in this build
    StartSplash(/*fetched=*/true);
    EXPECT_NEAR(SecondsUntilGameScene(), 10.0, 0.1);
    const std::string log = kestrel::Log::TakeCaptured();
    EXPECT_NE(log.find("SplashScene: Ads Manager Timeout"), std::string::npos);
    EXPECT_EQ(log.find("SplashScene: App Open Ads"), std::string::npos);
}

TEST_F(SplashTest, TheServiceRootLivesOnInTheGameSceneAndASecondCopyGoes)
{
    remote.values["ns_ad_admanager_impl"] = "dummy";
    StartSplash(/*fetched=*/true);
    TovikSDK::TovikSDK* root = TovikSDK::TovikSDK::Instance();
    SecondsUntilGameScene();
    ASSERT_EQ(TovikSDK::TovikSDK::Instance(), root);
    EXPECT_EQ(TovikSDK::StatManager::Instance(), root->statManager.Get());
    EXPECT_EQ(TovikSDK::AdsManager::Existing(), root->adsManager.Get());
    EXPECT_TRUE(TovikSDK::AdsManager::isInitialized());
    EXPECT_EQ(engine.Find("SplashLoadingBar"), nullptr);

    GameScenes::BuildSplashScene(engine);
    StepFrames(1);
    int roots = 0;
    engine.ForEachObject([&](kestrel::GameObject* o) { roots += o->name == "TovikSDK"; });
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(TovikSDK::TovikSDK::Instance(), root);
    EXPECT_EQ(TovikSDK::AdsManager::Existing(), root->adsManager.Get());
}

TEST_F(SplashTest, AnAppOpenAdReadyAfterFourSecondsIsShownAndTheGameFollowsTwoSecondsLater)
{
    kestrel::sdk::AdNetworkSettings settings;
    settings.fill = 1;
    settings.loadSeconds = 4;
    settings.watchSeconds = 5;
    kestrel::sdk::LocalAdNetwork network(settings, 3);
    engine.SetService<kestrel::sdk::LocalAdNetwork>(&network);
    kestrel::sdk::AdNetworkScreen::Attach(engine, network);
    remote.values["ns_ad_admanager_impl"] = "google_basic";
    remote.values["ns_ad_appopenad_enabled"] = "1";
    remote.values["ns_ad_appopenad_id"] = "unit";
    StartSplash(/*fetched=*/true);
    StepUntil([&] { return network.Showing() != nullptr; });
    const double shownAt = engine.time().time;
    EXPECT_NEAR(shownAt, 4.0, 0.1);
    EXPECT_EQ(network.Showing()->Format(), kestrel::sdk::AdFormat::AppOpen);
    EXPECT_NEAR(Bar(), 0.9f, 0.001f);
    StepFrames(60);
    EXPECT_NEAR(Bar(), 0.95f, 0.005f);
    EXPECT_NEAR(SecondsUntilGameScene(), 1.0, 0.05);
    EXPECT_NE(kestrel::Log::TakeCaptured().find("SplashScene: App Open Ads Success"), std::string::npos);
    EXPECT_NE(network.Showing(), nullptr);   // the game scene came while the ad is still up
}

}  // namespace
}  // namespace TovikKestrel::testing
