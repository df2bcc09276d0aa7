#pragma once
// An ad network for tests: a rewarded video is ready when the test says so, and showing one records
// the location; the test then grants the reward (or closes the ad without one).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "services/AdsManager.h"

namespace TovikKestrel::testing {

class FakeAds : public TovikSDK::IAdsManagerImpl {
public:
    bool rewardedReady = true;
    std::vector<std::string> rewardedShown;       // locations, in order
    std::vector<std::string> interstitialsShown;
    std::function<void()> listener;

    // The user watched to the end: the registered listener runs once.
    void GrantReward()
    {
        if (listener)
            listener();
    }

    void Init() override {}
    bool isInitialized() override { return true; }
    void ShowBannerAd() override {}
    void HideBannerAd() override {}
    void RemoveBanner() override {}
    void ShowInterstitial(const std::string& location) override { interstitialsShown.push_back(location); }
    bool IsInterstitialReady() override { return true; }
    bool IsRewardedAdReady() override { return rewardedReady; }
    void ShowRewardedAd(const std::string& location) override { rewardedShown.push_back(location); }
    void setVideoRewardedListener(std::function<void()> call) override { listener = std::move(call); }
    TovikSDK::AppOpenAdStatus GetAppOpenAdStatus() override { return TovikSDK::AppOpenAdStatus::Uninitialized; }
    void ShowAppOpenAd() override {}
};

// Puts an ads facade that survives scene loads into the engine, backed by a FakeAds.
inline std::shared_ptr<FakeAds> InstallFakeAds(kestrel::Engine& engine)
{
    auto ads = std::make_shared<FakeAds>();
    kestrel::GameObject* o = engine.CreateGameObject("AdsManager");
    engine.DontDestroyOnLoad(o);
    o->AddComponent<TovikSDK::AdsManager>()->adManagerImpl = ads;
    return ads;
}

}  // namespace TovikKestrel::testing
