#pragma once
// The splash controller: waits, one step after the other and each with a time-out, for remote
// configuration, for the ads manager and for an app-open ad, fills the loading bar as it goes, shows
// the app-open ad when one is ready, and loads the game scene. Dies with the splash scene.
#include <functional>

#include "engine/core/Engine.h"

namespace kestrel {
class Image;
}

namespace TovikSDK {

class TovikSDKSplashScene : public kestrel::Behaviour<TovikSDKSplashScene> {
public:
    static constexpr float MAX_STEP_WAIT_TIME = 10.0f;   // seconds, the time-out of each waiting step
    static constexpr const char* LOG_PREFIX = "SplashScene: ";

    kestrel::Ref<kestrel::Image> slider;   // the loading bar; its fill runs from 0 to 1

    void Start() override { Init(); }
    void Init();
    kestrel::Routine StartLoading();
    kestrel::Routine WaitForFirebase(float maxWaitTime, float loadingBarPct);
    kestrel::Routine WaitForAdsManager(float maxWaitTime, float loadingBarPct);
    kestrel::Routine WaitForAppOpenAds(float maxWaitTime, float loadingBarPct);
    kestrel::Routine WaitForTime(float maxWaitTime, float loadingBarPct);

    void RemapReferences(const kestrel::CloneMap& map) override;

private:
    // The shape all four steps share: each frame, until the condition holds or maxWaitTime has
    // passed, the bar moves through this step's share; at the end it shows the whole share.
    // Returns through `held` whether the condition held.
    kestrel::Routine WaitStep(float maxWaitTime, float loadingBarPct, std::function<bool()> condition, bool* held);
    float Fill() const;
    void SetFill(float amount);
};

}  // namespace TovikSDK
