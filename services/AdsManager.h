#pragma once
// The one facade through which the game uses advertising. It forwards to the implementation chosen
// at start-up; without one, nothing is shown and no rewarded ad is ever ready.
#include <functional>
#include <memory>
#include <string>

#include "services/IAdsManagerImpl.h"
#include "services/SceneSingleton.h"

namespace TovikSDK {

class AdsManager : public kestrel::Behaviour<AdsManager, SceneSingleton<AdsManager>> {
public:
    static constexpr const char* TYPE_NAME = "AdsManager";

    // The facade of the service layer when there is one; unlike Instance(), never makes one.
    static AdsManager* Existing();

    std::shared_ptr<IAdsManagerImpl> adManagerImpl;   // empty until start-up chose one

    void Awake() override;

    static bool isInitialized();
    void Init();
    void InitAfterATTrack();
    void ShowBannerAd();
    void HideBannerAd();
    void RemoveBanner();
    void ShowInterstitial();
    void ShowInterstitial(const std::string& location);
    void ShowRewardedAd(const std::string& location);
    bool IsRewardedAdReady();
    void setVideoRewardedListener(std::function<void()> call);
    AppOpenAdStatus GetAppOpenAdStatus();
    void ShowAppOpenAd();

    // Stored counters; every write is saved at once. The implementation counts clicks on the
    // banner, interstitial and rewarded ads (not on the app-open ad) and rewards earned.
    int clickCount() const;
    int rewardCount() const;
    static void addClickCount();
    static void addRewardCount();
};

}  // namespace TovikSDK
