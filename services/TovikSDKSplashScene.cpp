/*
 * Runs the loading sequence as one chain of awaited routines: remote configuration, ads manager,
 * app-open ad, a fixed pause, then the scene change. Each wait goes through WaitStep, which takes
 * the bar's present fill as its base, so the steps must run one after the other. A time-out is
 * logged and does not stop the chain; without an initialized ads manager the ad steps are left
 * out.
 */
#include "services/TovikSDKSplashScene.h"

#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/StatManager.h"
#include "services/StatManagerConstants.h"
#include "services/TovikSDK.h"

namespace TovikSDK {

namespace {

// The root object's reference comes first, the class's own instance second; the result can still
// be null, so callers test it.
StatManager* Stats()
{
    if (TovikSDK* root = TovikSDK::Instance(); root && root->statManager)
        return root->statManager.Get();
    return StatManager::Instance();
}

void Outcome(bool held, const char* what)
{
    kestrel::Log::Info(std::string(TovikSDKSplashScene::LOG_PREFIX) + what + (held ? " Success" : " Timeout"));
}

}  // namespace

float TovikSDKSplashScene::Fill() const { return slider ? slider->fillAmount() : 0.0f; }

void TovikSDKSplashScene::SetFill(float amount)
{
    if (kestrel::Image* bar = slider.Get())
        bar->SetFillAmount(amount);
}

void TovikSDKSplashScene::Init()
{
    SetFill(0);
    StartRoutine(StartLoading());
}

// The shares 0.3 + 0.3 + 0.3 + 0.1 add up to a full bar, and the waits last about 10 + 10 + 10 + 2
// = 32 seconds at most.
kestrel::Routine TovikSDKSplashScene::StartLoading()
{
    co_await WaitForFirebase(MAX_STEP_WAIT_TIME, 0.3f);
    AdsManager* ads = AdsManager::Instance();
    ads->Init();
    co_await WaitForAdsManager(MAX_STEP_WAIT_TIME, 0.3f);
    if (AdsManager::isInitialized()) {
        ads->HideBannerAd();
        co_await WaitForAppOpenAds(MAX_STEP_WAIT_TIME, 0.3f);
        // The wait hands no result back, so the status is read again: after a time-out no ad is
        // shown.
        if (ads->GetAppOpenAdStatus() == AppOpenAdStatus::Ready)
            ads->ShowAppOpenAd();
        co_await WaitForTime(2, 0.1f);
        ads->ShowBannerAd();
    }
    engine().scenes().LoadScene(TovikAppInfo::StartSceneName);
}

kestrel::Routine TovikSDKSplashScene::WaitStep(float maxWaitTime, float loadingBarPct, std::function<bool()> condition,
                                               bool* held)
{
    float waitTime = 0;
    const float baseLoadingBarPct = Fill();
    // With base 0.3, share 0.3 and 5 of 10 seconds gone the bar shows 0.45. The last frame can
    // carry waitTime past the limit; the closing SetFill puts the bar right.
    while (!condition() && waitTime < maxWaitTime) {
        waitTime += engine().time().deltaTime;
        SetFill(baseLoadingBarPct + loadingBarPct * (waitTime / maxWaitTime));
        co_await kestrel::WaitForFrame();
    }
    *held = condition();
    SetFill(baseLoadingBarPct + loadingBarPct);
}

kestrel::Routine TovikSDKSplashScene::WaitForFirebase(float maxWaitTime, float loadingBarPct)
{
    bool fetched = false;
    co_await WaitStep(maxWaitTime, loadingBarPct, [] { StatManager* s = Stats(); return s && s->remoteFetched; },
                      &fetched);
    Outcome(fetched, "Firebase Remote Config");
    StatManager::LogSimpleEvent(fetched ? StatManagerConstants::EVENT_NS_CONFIG_SUCCESS
                                        : StatManagerConstants::EVENT_NS_CONFIG_FAILED);
}

kestrel::Routine TovikSDKSplashScene::WaitForAdsManager(float maxWaitTime, float loadingBarPct)
{
    bool ready = false;
    co_await WaitStep(maxWaitTime, loadingBarPct, [] { return AdsManager::isInitialized(); }, &ready);
    Outcome(ready, "Ads Manager");
}

kestrel::Routine TovikSDKSplashScene::WaitForAppOpenAds(float maxWaitTime, float loadingBarPct)
{
    bool ready = false;
    co_await WaitStep(maxWaitTime, loadingBarPct,
                      [] { return AdsManager::Instance()->GetAppOpenAdStatus() == AppOpenAdStatus::Ready; }, &ready);
    Outcome(ready, "App Open Ads");
}

kestrel::Routine TovikSDKSplashScene::WaitForTime(float maxWaitTime, float loadingBarPct)
{
    // The condition never holds, so this step lasts its full time.
    bool never = false;
    co_await WaitStep(maxWaitTime, loadingBarPct, [] { return false; }, &never);
}

void TovikSDKSplashScene::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(slider);
}

}  // namespace TovikSDK
