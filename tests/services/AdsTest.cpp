// The ads facade over the local ad network: the choice of implementation, the banner's size and
// place, interstitial pacing, the one reward listener, the app-open ad's status and expiry, the
// counted clicks, the failure lines, and a full-screen ad taking every touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
#include "sdk/ads/AdNetworkScreen.h"
#include "sdk/ads/LocalAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "services/AdsManager.h"
#include "services/AdsManagerImpl_GoogleAds_Basic.h"
#include "game/scenes/UiFactory.h"
#include "tests/support/GameSceneFixture.h"

namespace TovikKestrel::testing {
namespace {

using TovikSDK::AdsManager;
using TovikSDK::AppOpenAdStatus;
using Strings = std::vector<std::string>;

// The waits in the tests rest on these numbers. A load takes 1 s, so the 1.5 s that StartAds steps
// outlast it, and an ad counts as watched after 5 s, so 5.5 s are enough to earn a reward.
kestrel::sdk::AdNetworkSettings Filling()
{
    kestrel::sdk::AdNetworkSettings s;
    s.fill = 1;
    s.loadSeconds = 1;
    s.watchSeconds = 5;
    return s;
}

// Sets up remote values under which every ad format is enabled and has an id. A test changes the
// values it cares about first and calls StartAds afterwards, because the facade is built and
// initialised there.
class AdsTest : public GameSceneTest {
protected:
    AdsTest()
    {
        for (const char* on : {"ns_ad_banner_enabled", "ns_ad_interstitial_enabled", "ns_ad_rewarded_enabled",
                               "ns_ad_appopenad_enabled"})
            remote.values[on] = "1";
        // The ids only have to be non-empty here; an empty one makes the load fail as an invalid
        // request, which the failure test below uses.
        for (const char* id : {"ns_ad_banner_id", "ns_ad_interstitial_id", "ns_ad_rewarded_id", "ns_ad_appopenad_id"})
            remote.values[id] = std::string("unit-") + id;
        remote.values["ns_ad_admanager_impl"] = "google_basic";
        engine.SetService<kestrel::sdk::Analytics>(&analytics);
        engine.SetService<kestrel::sdk::LocalAdNetwork>(&network);
        kestrel::sdk::AdNetworkScreen::Attach(engine, network);
        kestrel::Log::StartCapture();
    }
    // A facade of its own, started as the splash would start it; then the first loads finish.
    AdsManager& StartAds()
    {
        // StartAds may run several times in one test. The object is kept across scene loads, so
        // the old one has to be destroyed at once, before another of the same name is made. A
        // reference returned by an earlier call is invalid from here on.
        if (kestrel::GameObject* old = engine.Find("AdsManager"))
            engine.DestroyImmediate(old);
        kestrel::GameObject* o = engine.CreateGameObject("AdsManager");
        engine.DontDestroyOnLoad(o);
        AdsManager* ads = o->AddComponent<AdsManager>();
        ads->Init();
        StepSeconds(1.5);
        return *ads;
    }
    // Counts 60 frames to a second. Adding 0.5 rounds to the nearest frame, so a product just
    // below a whole number does not lose one; 1.5 s gives 90 frames.
    void StepSeconds(double s) { StepFrames(int(s * 60 + 0.5)); }
    // Null when the facade holds another implementation or none, which is how the tests tell which
    // one was chosen.
    TovikSDK::AdsManagerImpl_GoogleAds_Basic* Impl(AdsManager& ads)
    {
        return dynamic_cast<TovikSDK::AdsManagerImpl_GoogleAds_Basic*>(ads.adManagerImpl.get());
    }
    // Gives "nothing" in place of a null pointer, so the string comparisons have text on both
    // sides.
    const char* Showing() const
    {
        return network.Showing() ? kestrel::sdk::AdFormatName(network.Showing()->Format()) : "nothing";
    }
    Strings Sent() const
    {
        Strings out;
        for (const auto& e : analytics.events)
            out.push_back(e.Text());
        return out;
    }

    kestrel::sdk::LocalAdNetwork network{Filling(), 5};
    kestrel::sdk::RecordedAnalytics analytics;
};

// A name that matches no network still leaves the facade initialised. The cases differ in the
// implementation's type, in whether a rewarded ad is ready, and in the app-open status, which
// stays Uninitialized without the network.
TEST_F(AdsTest, OnlyTheExactNameChoosesTheAdNetwork)
{
    struct Case { const char* remote; bool network; };
    for (Case c : {Case{"google_basic", true}, Case{"Google_Basic", false}, Case{"", false}, Case{"dummy", false}}) {
        remote.values["ns_ad_admanager_impl"] = c.remote;
        AdsManager& ads = StartAds();
        EXPECT_EQ(Impl(ads) != nullptr, c.network) << '"' << c.remote << '"';
        EXPECT_TRUE(AdsManager::isInitialized()) << '"' << c.remote << '"';
        EXPECT_EQ(ads.IsRewardedAdReady(), c.network) << '"' << c.remote << '"';
        EXPECT_EQ(ads.GetAppOpenAdStatus(), c.network ? AppOpenAdStatus::Ready : AppOpenAdStatus::Uninitialized);
    }
}

// The last case gives the fallbacks: an unknown size becomes Banner and an unknown position
// becomes Bottom. Each pass starts the ads anew after both values are set.
TEST_F(AdsTest, BannerSizeAndPositionIgnoreCapitals)
{
    using kestrel::sdk::BannerPosition;
    using kestrel::sdk::BannerSize;
    struct Case { const char* size; const char* position; BannerSize wantSize; BannerPosition wantPosition; };
    for (Case c : {Case{"SMART_BANNER", "Top", BannerSize::SmartBanner, BannerPosition::Top},
                   Case{"Adaptive_Banner", "bottom", BannerSize::AnchoredAdaptive, BannerPosition::Bottom},
                   Case{"banner", "TOP", BannerSize::Banner, BannerPosition::Top},
                   Case{"huge", "middle", BannerSize::Banner, BannerPosition::Bottom}}) {
        remote.values["ns_ad_banner_size"] = c.size;
        remote.values["ns_ad_banner_position"] = c.position;
        StartAds();
        const kestrel::sdk::BannerView* banner = network.VisibleBanner();
        ASSERT_NE(banner, nullptr) << c.size;
        EXPECT_EQ(banner->Size(), c.wantSize) << c.size;
        EXPECT_EQ(banner->Position(), c.wantPosition) << c.position;
    }
}

TEST_F(AdsTest, InterstitialsWaitTheFirstShowSecondsAndTheNextShowSecondsAfterAReward)
{
    remote.values["ns_ad_interstitial_first_show_sec"] = "60";
    remote.values["ns_ad_interstitial_next_show_sec"] = "15";
    AdsManager& ads = StartAds();   // 1.5 s after the start of the session
    // Together with the 1.5 s in StartAds this makes 30 s, half of the 60 s that the first
    // interstitial has to wait.
    StepSeconds(28.5);
    // Drops the lines of the first loads, so that a request found in the log below could only come
    // from the refused show.
    kestrel::Log::TakeCaptured();
    ads.ShowInterstitial("level");
    StepFrames(1);
    EXPECT_STREQ(Showing(), "nothing");
    EXPECT_EQ(kestrel::Log::TakeCaptured().find(".RequestInterstitial"), std::string::npos);   // and no load
    // 30 s and 31 s make about 61 s, just past the first-show time.
    StepSeconds(31);
    ads.ShowInterstitial("level");
    StepFrames(1);
    EXPECT_STREQ(Showing(), "interstitial");
    network.Close();
    StepSeconds(20);   // the next interstitial loads; the next-show time has passed

    ads.setVideoRewardedListener([] {});
    ads.ShowRewardedAd("win");
    network.Finish();
    StepSeconds(10);   // the reward was earned 10 s ago
    ads.ShowInterstitial("level");
    StepFrames(1);
    EXPECT_STREQ(Showing(), "nothing");
    // 10 s and 6 s make about 16 s, past the 15 s counted from the reward. The refusal at 10 s
    // shows that the reward started the wait again, since more than 15 s had already gone by since
    // the interstitial.
    StepSeconds(6);
    ads.ShowInterstitial("level");
    StepFrames(1);
    EXPECT_STREQ(Showing(), "interstitial");
}

// Pacing seconds as large as a remote value can be keep interstitials away; the sums do not wrap.
TEST_F(AdsTest, TheLargestPacingSecondsShowNoInterstitial)
{
    // 2147483647 is the largest 32-bit int. Adding even 1 in 32 bits would wrap to a negative time
    // that has long passed, and the ad would show. The first case blocks through the first-show
    // time, the second only through the next-show time.
    struct Case { const char* first; const char* next; };
    for (Case c : {Case{"2147483647", "0"}, Case{"0", "2147483647"}}) {
        remote.values["ns_ad_interstitial_first_show_sec"] = c.first;
        remote.values["ns_ad_interstitial_next_show_sec"] = c.next;
        AdsManager& ads = StartAds();
        ads.ShowAppOpenAd();   // a show: the next-show seconds count from now
        StepFrames(1);
        network.Close();
        StepFrames(1);
        // The ad has to be loaded, or "nothing" below could come from a missing ad instead of from
        // the pacing.
        ASSERT_TRUE(Impl(ads)->IsInterstitialReady());
        ads.ShowInterstitial("level");
        StepFrames(1);
        EXPECT_STREQ(Showing(), "nothing") << c.first << " " << c.next;
        network.Close();
    }
}

// Setting a listener replaces the one before it. The second ad is closed after a single frame, far
// short of the 5 s, so neither the listener nor the reward count gets another call from it.
TEST_F(AdsTest, OnlyTheLastRewardListenerIsCalledOnceAndOnlyForAWatchedAd)
{
    AdsManager& ads = StartAds();
    int first = 0, second = 0;
    ads.setVideoRewardedListener([&] { ++first; });
    ads.setVideoRewardedListener([&] { ++second; });
    ads.ShowRewardedAd("win");
    StepSeconds(5.5);   // watched to the end by itself
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ads.rewardCount(), 1);

    StepSeconds(1.5);   // the next rewarded ad has loaded
    ASSERT_TRUE(ads.IsRewardedAdReady());
    ads.ShowRewardedAd("buy_attacker");
    StepFrames(1);
    network.Close();
    StepFrames(1);
    EXPECT_EQ(second, 1);
    // The show event goes out for both ads, the earn event only for the one that was watched.
    EXPECT_EQ(Sent(), (Strings{"ns_ad_show_rewarded item_id=win", "ns_ad_earn_rewarded item_id=win",
                               "ns_ad_show_rewarded item_id=buy_attacker"}));
}

TEST_F(AdsTest, AnAppOpenAdOlderThanFourHoursIsRefused)
{
    AdsManager& ads = StartAds();
    ASSERT_EQ(ads.GetAppOpenAdStatus(), AppOpenAdStatus::Ready);
    // Moves the clock by 14401 s, one second past four hours, without running the frames in
    // between.
    engine.clock().SetMs(engine.clock().NowMs() + (4 * 3600 + 1) * 1000);
    kestrel::Log::TakeCaptured();
    ads.ShowAppOpenAd();
    StepFrames(1);
    EXPECT_STREQ(Showing(), "nothing");
    EXPECT_NE(kestrel::Log::TakeCaptured().find("AppOpenAd is not ready yet."), std::string::npos);
    // The refusal leaves the status at Ready, so the status alone does not tell a caller that the
    // ad is too old.
    EXPECT_EQ(ads.GetAppOpenAdStatus(), AppOpenAdStatus::Ready);
}

TEST_F(AdsTest, AppOpenStatusRunsItsCourseAndItsClicksAreNotCounted)
{
    AdsManager& ads = StartAds();
    ASSERT_EQ(ads.GetAppOpenAdStatus(), AppOpenAdStatus::Ready);
    ads.ShowAppOpenAd();
    StepFrames(1);
    EXPECT_EQ(ads.GetAppOpenAdStatus(), AppOpenAdStatus::Showing);
    network.Click();
    StepFrames(1);
    // The click is still sent as an event; only the stored count, which feeds the click threshold,
    // leaves it out.
    EXPECT_EQ(Sent(), Strings{"ns_ad_click"});
    EXPECT_EQ(ads.clickCount(), 0);
    network.Close();
    StepFrames(1);
    EXPECT_EQ(ads.GetAppOpenAdStatus(), AppOpenAdStatus::Loading);   // closed, and the next one asked for
    network.Click();   // now the banner
    StepFrames(1);
    EXPECT_EQ(ads.clickCount(), 1);
}

// The error lines give the whole error; the handlers' lines give its message only.
TEST_F(AdsTest, FailureLinesGiveTheWholeErrorAndHandlerLinesItsMessage)
{
    // Only the banner and the interstitial lose their ids. The app-open and rewarded ads still
    // load, and the refusal further down needs both.
    remote.values["ns_ad_banner_id"] = "";
    remote.values["ns_ad_interstitial_id"] = "";
    kestrel::Log::TakeCaptured();
    AdsManager& ads = StartAds();
    ASSERT_STREQ(Showing(), "nothing");
    ads.ShowAppOpenAd();
    StepFrames(1);
    ASSERT_STREQ(Showing(), "appopen");
    ads.ShowRewardedAd("win");   // refused: another full-screen ad is up
    StepFrames(1);
    std::vector<std::string> lines;
    std::istringstream log(kestrel::Log::TakeCaptured());
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    // Whole lines are compared, so a handler line that also carried the error code would not pass.
    // The interstitial shows both forms of the same failure: one line with code and message, one
    // with the message only.
    const std::string tag = "AdsManagerImpl_GoogleAds_Basic";
    for (const std::string& want :
         {tag + ".HandleBannerAdFailedToLoad event received with message: Invalid request: the ad unit id is empty.",
          std::string("interstitial ad failed to load an ad with error : Code: 1, Message: Invalid request: the ad "
                      "unit id is empty."),
          tag + ".HandleOnInterstitialAdFailedToLoad event received with message: Invalid request: the ad unit id "
                "is empty.",
          tag + ".HandleRewardedAdFailedToShow event received with message: Another full-screen ad is showing."})
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), want) != lines.end()) << want;
}

TEST_F(AdsTest, AFullScreenAdTakesEveryTouch)
{
    UiFactory ui(engine);
    int clicks = 0;
    kestrel::GameObject* canvas = ui.Canvas("Canvas", 0);
    ui.Button(canvas, "Under", {340, 800, 400, 200}, {1, 1, 1, 1}, "Under", [&] { ++clicks; });
    AdsManager& ads = StartAds();
    // Down and Up go into separate frames, so the held state read between them tells whether the
    // press reached the game.
    auto tap = [&](kestrel::Vector2 at) {
        engine.input().Queue(kestrel::Input::EventKind::Down, at);
        StepFrames(1);
        const bool gameSawIt = engine.input().PointerHeld();
        engine.input().Queue(kestrel::Input::EventKind::Up, at);
        StepFrames(1);
        return gameSawIt;
    };
    // The point is the centre of the button, which spans 340 to 740 across and 800 to 1000 down.
    // Tapping it before any ad is up proves the place is right, so the later misses are due to the
    // ad.
    ASSERT_TRUE(tap({540, 900}));
    ASSERT_EQ(clicks, 1);
    ads.ShowInterstitial("level");
    StepFrames(1);
    ASSERT_STREQ(Showing(), "interstitial");
    EXPECT_FALSE(tap({540, 900}));   // on the card: the game neither sees nor clicks it
    EXPECT_FALSE(tap({40, 40}));     // on the dim around it
    EXPECT_EQ(clicks, 1);
    // The centre of this rectangle is (540, 1685), outside the button, so the tap that closes the
    // ad cannot raise the click count.
    tap(kestrel::Rect{290, 1620, 500, 130}.Center());   // the card's close control
    EXPECT_STREQ(Showing(), "nothing");
    EXPECT_TRUE(tap({540, 900}));
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace TovikKestrel::testing
