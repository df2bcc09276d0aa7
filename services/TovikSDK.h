#pragma once
// The service layer's root object: made in the splash scene, it survives every scene load and holds
// the analytics and remote configuration gateway, the ads facade and the review prompt for the whole run (a later copy
// destroys itself). When the splash starts it starts remote configuration.
#include "engine/core/Engine.h"
#include "services/SceneSingleton.h"

namespace TovikSDK {

class AdsManager;
class InAppReviewManager;
class StatManager;

class TovikSDK : public kestrel::Behaviour<TovikSDK, PersistentSceneSingleton<TovikSDK>> {
public:
    static constexpr const char* VERSION = "1.0.0";

    kestrel::Ref<AdsManager> adsManager;     // set in the scene
    kestrel::Ref<StatManager> statManager;   // set in the scene
    kestrel::Ref<InAppReviewManager> inAppReviewManager;   // set in the scene

    void Start() override;
    void RemapReferences(const kestrel::CloneMap& map) override;
};

}  // namespace TovikSDK
