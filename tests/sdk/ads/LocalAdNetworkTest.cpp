// The local ad network behaves like a real one: delayed, chance-driven loads; one full-screen ad at
// a time; a reward only for an ad watched to the end; every event delivered from Advance.
#include <gtest/gtest.h>

#include "sdk/ads/LocalAdNetwork.h"

namespace kestrel::sdk {
namespace {

// What one load's callback delivered. The done flag tells a load still waiting from one that has
// been answered, whether the answer was an ad or an error.
struct Loaded {
    std::shared_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
    bool done = false;
};

LocalAdNetwork::LoadDone Into(Loaded& out)
{
    // The callback writes through a reference, so the Loaded must still exist when Advance
    // delivers the result. The callers here keep it in scope until after that call.
    return [&out](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        out = {std::move(ad), std::move(error), true};
    };
}

AdNetworkSettings Settings(float fill, float load = 1, float watch = 5)
{
    AdNetworkSettings s;
    s.fill = fill;
    s.loadSeconds = load;
    s.watchSeconds = watch;
    return s;
}

TEST(LocalAdNetwork, LoadsCompleteAfterTheirDelayAndFillWithTheChance)
{
    // A chance of 1 and a chance of 0 make the outcome certain, so the seed plays no part in this
    // test.
    LocalAdNetwork full(Settings(1), 1), empty(Settings(0), 1);
    Loaded a, b, c;
    full.Load(AdFormat::Interstitial, "unit", Into(a));
    full.Load(AdFormat::Rewarded, "", Into(c));
    empty.Load(AdFormat::Interstitial, "unit", Into(b));
    full.Advance(0.5);
    empty.Advance(0.5);
    EXPECT_FALSE(a.done);
    ASSERT_TRUE(c.done);   // an empty unit id is refused at once
    EXPECT_EQ(c.error->message, "Invalid request: the ad unit id is empty.");
    // The two half seconds add up to the load time of 1, and reaching it exactly is enough to
    // complete the load.
    full.Advance(0.5);
    empty.Advance(0.5);
    ASSERT_TRUE(a.done && a.ad);
    EXPECT_TRUE(a.ad->CanShow());
    ASSERT_TRUE(b.done && b.error);
    EXPECT_EQ(b.error->Text(), "Code: 3, Message: No fill.");
}

TEST(LocalAdNetwork, TheSameSeedFillsTheSameLoads)
{
    // With a load time of 0, one Advance(0) settles each load. The 32 answers become a string of 1
    // for filled and 0 for not.
    auto pattern = [](uint32_t seed) {
        LocalAdNetwork network(Settings(0.5f, 0), seed);
        std::string filled;
        for (int i = 0; i < 32; ++i) {
            Loaded l;
            network.Load(AdFormat::Rewarded, "unit", Into(l));
            network.Advance(0);
            filled += l.ad ? '1' : '0';
        }
        return filled;
    };
    EXPECT_EQ(pattern(9), pattern(9));
    // Two equal strings would prove little if every load had the same outcome, so both digits must
    // occur.
    EXPECT_NE(pattern(9).find('1'), std::string::npos);
    EXPECT_NE(pattern(9).find('0'), std::string::npos);
}

class FullScreenTest : public ::testing::Test {
protected:
    // Advancing 1 second matches the network's load time, and its fill of 1 guarantees an ad. The
    // handlers append to the shared log, so tests compare the order of events as one string.
    std::shared_ptr<FullScreenAd> LoadOne(AdFormat format)
    {
        Loaded l;
        network.Load(format, "unit", Into(l));
        network.Advance(1);
        l.ad->events.opened = [this] { log += "opened "; };
        l.ad->events.closed = [this] { log += "closed "; };
        l.ad->events.clicked = [this] { log += "clicked "; };
        l.ad->events.failedToOpen = [this](const AdError& e) { log += "failed(" + e.message + ") "; };
        return l.ad;
    }
    void ShowRewarded(const std::shared_ptr<FullScreenAd>& ad)
    {
        ad->Show([this](const AdReward& r) { log += "reward(" + r.type + ") "; });
    }
    LocalAdNetwork network{Settings(1, 1, 5), 3};
    std::string log;
};

TEST_F(FullScreenTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd)
{
    // All three are loaded before the first show, because LoadOne moves the clock by a second and
    // that would eat into a running countdown.
    auto watched = LoadOne(AdFormat::Rewarded), skipped = LoadOne(AdFormat::Rewarded),
         finished = LoadOne(AdFormat::Rewarded);
    ShowRewarded(watched);
    // 4.9 of the 5 watch seconds pass, so the ad has opened but paid nothing. The next 0.2 brings
    // the total to 5.1.
    network.Advance(4.9);
    EXPECT_EQ(log, "opened ");
    network.Advance(0.2);   // the countdown ends: the reward, then the close
    EXPECT_EQ(log, "opened reward(coins) closed ");
    EXPECT_EQ(network.Showing(), nullptr);

    log.clear();
    ShowRewarded(skipped);
    network.Advance(1);
    EXPECT_TRUE(network.Click());
    EXPECT_TRUE(network.Close());
    network.Advance(0);
    EXPECT_EQ(log, "opened clicked closed ");

    log.clear();
    ShowRewarded(finished);
    network.Advance(0);
    // Finish counts as watching to the end, so the reward comes although the clock has not moved
    // since the show.
    EXPECT_TRUE(network.Finish());
    network.Advance(0);
    EXPECT_EQ(log, "opened reward(coins) closed ");
    EXPECT_FALSE(network.Finish());
    EXPECT_FALSE(network.Close());
}

TEST_F(FullScreenTest, OneFullScreenAdAtATimeAndEachShowsOnce)
{
    auto first = LoadOne(AdFormat::Interstitial), second = LoadOne(AdFormat::AppOpen);
    first->Show();
    second->Show();
    network.Advance(0);
    EXPECT_EQ(log, "opened failed(Another full-screen ad is showing.) ");
    EXPECT_EQ(network.Showing(), first.get());
    // Being refused does not use up the ad's single show.
    EXPECT_TRUE(second->CanShow());
    network.Close();
    // The first ad is no longer in the way after Close, so this show fails for the other reason:
    // it has had its turn.
    first->Show();
    network.Advance(0);
    EXPECT_EQ(log, "opened failed(Another full-screen ad is showing.) closed failed(The ad has already been shown or was destroyed.) ");
}

TEST(LocalAdNetwork, ABannerShowsOnceLoadedUntilHiddenAndTakesClicks)
{
    LocalAdNetwork network(Settings(1, 1), 1);
    std::string log;
    auto banner = network.CreateBanner("unit", BannerSize::SmartBanner, BannerPosition::Top);
    banner->events.loaded = [&] { log += "loaded "; };
    banner->events.impression = [&] { log += "impression "; };
    banner->events.clicked = [&] { log += "clicked "; };
    EXPECT_FALSE(network.Click());
    banner->LoadAd();
    network.Advance(1);
    EXPECT_EQ(network.VisibleBanner(), banner.get());
    banner->Hide();
    EXPECT_EQ(network.VisibleBanner(), nullptr);
    // A click while hidden is turned away and leaves no event, which is why the final log holds a
    // single clicked.
    EXPECT_FALSE(network.Click());
    banner->Show();
    network.Advance(0);
    EXPECT_TRUE(network.Click());
    network.Advance(0);
    EXPECT_EQ(log, "loaded impression clicked ");
}

TEST(AdNetworkSettings, ReadsTheThreeSettingsAndRefusesOthers)
{
    AdNetworkSettings s;
    // Parse gives a false result when it accepts the text and a true one when it refuses. The load
    // setting is not named here and keeps its default of 1.
    EXPECT_FALSE(s.Parse("watch=15,fill=0.25"));
    EXPECT_EQ(s.fill, 0.25f);
    EXPECT_EQ(s.watchSeconds, 15.0f);
    EXPECT_EQ(s.loadSeconds, 1.0f);
    // The list mixes values out of range, an unknown name, a missing value and a trailing unit.
    // NaN needs its own care, since it compares false against both ends of a range.
    for (const char* bad : {"fill=2", "load=-1", "speed=3", "fill", "watch=5s", "fill=nan"}) {
        AdNetworkSettings t;
        EXPECT_TRUE(t.Parse(bad)) << bad;
        EXPECT_EQ(t.fill, AdNetworkSettings{}.fill) << bad;
    }
}

}  // namespace
}  // namespace kestrel::sdk
