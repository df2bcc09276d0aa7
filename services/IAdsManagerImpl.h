#pragma once
// What an ad network behind the ads facade offers: a banner, interstitials, rewarded ads that pay
// through one listener, and an app-open ad.
#include <functional>
#include <string>

namespace TovikSDK {

enum class AppOpenAdStatus { Uninitialized = 0, Loading = 1, Ready = 2, LoadFailed = 3, Showing = 4, Closed = 5 };

inline const char* AppOpenAdStatusName(AppOpenAdStatus status)
{
    switch (status) {
    case AppOpenAdStatus::Uninitialized: return "Uninitialized";
    case AppOpenAdStatus::Loading: return "Loading";
    case AppOpenAdStatus::Ready: return "Ready";
    case AppOpenAdStatus::LoadFailed: return "LoadFailed";
    case AppOpenAdStatus::Showing: return "Showing";
    case AppOpenAdStatus::Closed: return "Closed";
    }
    return "";
}

class IAdsManagerImpl {
public:
    virtual ~IAdsManagerImpl() = default;
    virtual void Init() = 0;
    virtual bool isInitialized() = 0;
    virtual void ShowBannerAd() = 0;
    virtual void HideBannerAd() = 0;
    virtual void RemoveBanner() = 0;
    virtual void ShowInterstitial(const std::string& location) = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void ShowRewardedAd(const std::string& location) = 0;
    // Replaces every earlier reward listener; it runs once per reward earned, never for an ad closed
    // without one.
    virtual void setVideoRewardedListener(std::function<void()> call) = 0;
    virtual AppOpenAdStatus GetAppOpenAdStatus() = 0;
    virtual void ShowAppOpenAd() = 0;
};

// Shows nothing: interstitials count as ready and initialised, rewarded ads never are.
class AdsManagerImpl_Dummy : public IAdsManagerImpl {
public:
    static constexpr const char* TAG = "AdsManagerImpl_Dummy";
    void Init() override;
    bool isInitialized() override { return true; }
    void ShowBannerAd() override {}
    void HideBannerAd() override {}
    void RemoveBanner() override {}
    void ShowInterstitial(const std::string&) override {}
    bool IsInterstitialReady() override { return true; }
    bool IsRewardedAdReady() override { return false; }
    void ShowRewardedAd(const std::string&) override {}
    void setVideoRewardedListener(std::function<void()>) override {}
    AppOpenAdStatus GetAppOpenAdStatus() override { return AppOpenAdStatus::Uninitialized; }
    void ShowAppOpenAd() override {}
};

}  // namespace TovikSDK
