/*
 * Chooses the advertising implementation from a setting and passes the game's calls on to it.
 * Until Init has stored one, the show calls do nothing and the questions answer no or
 * Uninitialized. The click and reward counters stand apart: they are read from the stored
 * preferences and need no implementation.
 */
#include "services/AdsManager.h"

#include "services/AdsManagerImpl_GoogleAds_Basic.h"

#include "engine/core/Log.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"

namespace TovikSDK {

void AdsManagerImpl_Dummy::Init() { kestrel::Log::Info(std::string(TAG) + ".Init"); }

// The facade makes itself the held instance when it wakes, so this is a lookup, not a scene walk
// (the shop asks on every purchase).
AdsManager* AdsManager::Existing() { return kestrel::Engine::Current().Instance<AdsManager>(); }

void AdsManager::Awake() { CheckInstance(); }

bool AdsManager::isInitialized()
{
    // Asks the facade the engine holds, so callers need no instance; false when there is no
    // facade, before Init, and while the implementation says it is not ready.
    AdsManager* ads = Existing();
    return ads && ads->adManagerImpl && ads->adManagerImpl->isInitialized();
}

void AdsManager::Init() { InitAfterATTrack(); }

void AdsManager::InitAfterATTrack()
{
    const std::string choice = StatManager::GetValueStr(StatManagerConstants::RCKEY_NS_AD_ADMANAGER_IMPL);
    kestrel::Log::Info("AdsManager.Init() StatManagerConstants.RCKEY_NS_AD_ADMANAGER_IMPL=" + choice);
    // Exactly "google_basic": any other spelling, or no value, shows nothing.
    if (choice == "google_basic")
        adManagerImpl = std::make_shared<AdsManagerImpl_GoogleAds_Basic>(engine());
    else
        adManagerImpl = std::make_shared<AdsManagerImpl_Dummy>();
    // Stored first and started second, so a call through the facade during start-up reaches the
    // new implementation. It has to be owned by a shared_ptr by now, since the Google one takes
    // weak pointers to itself in Init.
    adManagerImpl->Init();
}

void AdsManager::ShowBannerAd()
{
    if (adManagerImpl)
        adManagerImpl->ShowBannerAd();
}

void AdsManager::HideBannerAd()
{
    if (adManagerImpl)
        adManagerImpl->HideBannerAd();
}

void AdsManager::RemoveBanner()
{
    if (adManagerImpl)
        adManagerImpl->RemoveBanner();
}

void AdsManager::ShowInterstitial() { ShowInterstitial(""); }

void AdsManager::ShowInterstitial(const std::string& location)
{
    kestrel::Log::Info("ShowInterstitial " + location);
    if (adManagerImpl)
        adManagerImpl->ShowInterstitial(location);
}

void AdsManager::ShowRewardedAd(const std::string& location)
{
    if (adManagerImpl)
        adManagerImpl->ShowRewardedAd(location);
}

bool AdsManager::IsRewardedAdReady() { return adManagerImpl && adManagerImpl->IsRewardedAdReady(); }

void AdsManager::setVideoRewardedListener(std::function<void()> call)
{
    // The facade keeps no copy: a listener given before Init is dropped.
    if (adManagerImpl)
        adManagerImpl->setVideoRewardedListener(std::move(call));
}

AppOpenAdStatus AdsManager::GetAppOpenAdStatus()
{
    return adManagerImpl ? adManagerImpl->GetAppOpenAdStatus() : AppOpenAdStatus::Uninitialized;
}

void AdsManager::ShowAppOpenAd()
{
    // isInitialized() looks at the facade the engine holds, which need not be this object, so this
    // one's own pointer is tested too.
    if (isInitialized() && adManagerImpl)
        adManagerImpl->ShowAppOpenAd();
}

int AdsManager::clickCount() const { return kestrel::Engine::Current().prefs().GetInt("clickCount", 0); }
int AdsManager::rewardCount() const { return kestrel::Engine::Current().prefs().GetInt("rewardCount", 0); }

void AdsManager::addClickCount()
{
    // The first key must stay the one clickCount() reads.
    StatManager::AddToCounter("clickCount", StatManagerConstants::RCKEY_NS_IAA_HIGH_CLICK,
                              StatManagerConstants::EVENT_NS_IAA_HIGH_CLICK);
}

void AdsManager::addRewardCount()
{
    StatManager::AddToCounter("rewardCount", StatManagerConstants::RCKEY_NS_IAA_HIGH_REWARD,
                              StatManagerConstants::EVENT_NS_IAA_HIGH_REWARD);
}

}  // namespace TovikSDK
