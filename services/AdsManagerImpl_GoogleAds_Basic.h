#pragma once
// The ads implementation over the advertising SDK (here the local ad network): requests each
// format by its remote unit id and switch, paces interstitials, pays rewarded ads through one
// listener, and keeps the app-open ad's status. A plain object owned by the ads facade; the SDK's
// completions hold it weakly, so one that arrives after it is gone does nothing. Single steps are
// overridable for a refined implementation.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/LocalAdNetwork.h"
#include "services/IAdsManagerImpl.h"

namespace kestrel {
class Engine;
}

namespace TovikSDK {

class AdsManagerImpl_GoogleAds_Basic : public IAdsManagerImpl,
                                       public std::enable_shared_from_this<AdsManagerImpl_GoogleAds_Basic> {
public:
    using Callbacks = std::vector<std::function<void()>>;

    const std::string TAG = "AdsManagerImpl_GoogleAds_Basic";
    static constexpr int64_t APP_OPEN_AD_TIMEOUT = 4 * 60 * 60;   // seconds a loaded app-open ad may wait

    std::string bannerUnitId, interstitialAdUnitId, rewardedAdUnitId, appopenAdUnitId;
    std::shared_ptr<kestrel::sdk::BannerView> bannerView;
    std::shared_ptr<kestrel::sdk::FullScreenAd> interstitialAd;
    std::shared_ptr<kestrel::sdk::FullScreenAd> rewardedAd;
    std::shared_ptr<kestrel::sdk::FullScreenAd> appOpenAd;
    int64_t appOpenAdExpireTime = 0;   // seconds since 1970; after it the loaded app-open ad is not shown
    AppOpenAdStatus appOpenAdStatus = AppOpenAdStatus::Uninitialized;
    std::string currentInterstitialLocation, currentRewardedLocation;
    // Seconds since 1970, held per implementation (one per app start) rather than per process, so
    // that engines side by side keep their own pacing.
    int32_t session_start_time = 0;
    int32_t last_inter_show_time = 0;   // the last interstitial, rewarded or app-open show
    // Made at the first rewarded request. videoRewarded holds the game's one reward listener.
    std::optional<Callbacks> videoRewarded, videoRewardLoaded, videoRewardFailToLoad;
    bool initFinised = false;

    // The network comes from the engine's services; without one nothing ever loads.
    explicit AdsManagerImpl_GoogleAds_Basic(kestrel::Engine& engine);

    void Init() override;
    bool isInitialized() override { return initFinised; }
    void ShowBannerAd() override;
    void HideBannerAd() override;
    void RemoveBanner() override;
    void ShowInterstitial(const std::string& location) override;
    bool IsInterstitialReady() override;
    bool IsRewardedAdReady() override;
    void ShowRewardedAd(const std::string& location) override;
    void setVideoRewardedListener(std::function<void()> call) override;
    AppOpenAdStatus GetAppOpenAdStatus() override { return appOpenAdStatus; }
    void ShowAppOpenAd() override;

    virtual void setAdUnitId();
    virtual void RequestBanner();
    virtual void RequestInterstitial();
    virtual void RequestRewarded();

    virtual void HandleBannerAdLoaded();
    virtual void HandleBannerAdImpressionRecorded();
    virtual void HandleBannerAdFailedToLoad(const kestrel::sdk::AdError& error);
    virtual void HandleBannerAdOpened();
    virtual void HandleBannerAdClosed();
    virtual void HandleBannerAdClicked();
    virtual void HandleOnInterstitialAdLoaded();
    virtual void HandleOnInterstitialAdFailedToLoad(const std::string& message);
    virtual void HandleOnInterstitialAdOpened();
    virtual void HandleOnInterstitialAdClosed();
    virtual void HandleOnInterstitialAdClicked();
    virtual void HandleRewardedAdLoaded();
    virtual void HandleRewardedAdOpening();
    virtual void HandleRewardedAdClosed();
    virtual void HandleRewardedAdFailedToShow(const kestrel::sdk::AdError& error);
    virtual void HandleRewardedAdClicked();

private:
    void RequestAppOpenAd();
    void HandleUserEarnedReward();
    int32_t Now() const;          // whole seconds since 1970 on the engine's clock
    // A callback that runs f on this object while it lives.
    template <class... Args>
    std::function<void(Args...)> Bound(void (AdsManagerImpl_GoogleAds_Basic::*f)(Args...));

    kestrel::Engine& engine;
    kestrel::sdk::LocalAdNetwork* network;
};

}  // namespace TovikSDK
